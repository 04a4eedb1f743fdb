#pragma once
// The outbox of the embedded accounts: messages are complete RFC 5322 files in a Maildir
// (written to tmp/, then renamed into new/), readable by any mail program.

#include "auth/local/localauth.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

namespace zuvek::auth::local {

struct OutgoingMail {
    QString to;      // a checked address
    QString subject; // any text; encoded (RFC 2047) when not plain ASCII
    QDateTime date;
    QString body;    // plain text, lines separated by '\n'
};

// The message bytes: headers and body with CRLF line ends, UTF-8 body in 8bit encoding.
QByteArray composeMessage(const OutgoingMail &mail);

// A header value as a single line with encoded words (RFC 2047) decoded.
QString decodeHeaderValue(const QByteArray &raw);

class Maildir {
public:
    explicit Maildir(QString root) : root_(std::move(root)) {}

    // Stores the message and returns its id (the file name). Throws AuthError("internal").
    QString deliver(const QByteArray &message) const;
    // The messages in new/ and cur/, newest first.
    QList<MailInfo> list() const;
    // The raw message, or empty when there is no such message or the id is not a plain name.
    QByteArray read(const QString &id) const;

private:
    QString root_;
};

} // namespace zuvek::auth::local
