// A message file in the outbox of the embedded accounts, as `zuvekctl local mail list` and
// `local mail show` read it: the headers (folded lines, encoded words in any character set,
// the date) and the raw message. Any file gives a listing entry and reads back unchanged.
// The first input byte also chooses a message composed as the accounts write them (the rest
// of the input gives its subject and address): its headers read back as written.

#include "fuzzsupport.h"

#include "auth/local/maildir.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace zuvek;
using namespace zuvek::auth;

namespace {

QString outbox()
{
    static QTemporaryDir dir;
    static bool made = QDir().mkpath(dir.filePath(QStringLiteral("mail/new"))) && QDir().mkpath(dir.filePath(QStringLiteral("mail/cur")))
        && QDir().mkpath(dir.filePath(QStringLiteral("mail/tmp")));
    FUZZ_CHECK(made, dir.path());
    return dir.filePath(QStringLiteral("mail"));
}

const QString kId = QStringLiteral("1760000000.M000001P1Q1Rabcdef0123456789.fuzz");

// The one message in the outbox, as listed and as read.
MailInfo listOne(const local::Maildir &maildir, const QByteArray &message)
{
    const QList<MailInfo> list = maildir.list();
    FUZZ_CHECK(list.size() == 1, QString::number(list.size()));
    FUZZ_CHECK(list.first().id == kId, list.first().id);
    FUZZ_CHECK(maildir.read(kId) == message, QStringLiteral("the message read back differs"));
    return list.first();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::initApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString root = outbox();
    const local::Maildir maildir(root);
    const QString file = root + QStringLiteral("/new/") + kId;
    auto put = [&](const QByteArray &bytes) {
        QFile f(file);
        FUZZ_CHECK(f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size(), f.errorString());
    };

    const QByteArray input = fuzz::bytesOf(data, size);
    put(input);
    (void)listOne(maildir, input);

    // A composed message: subject and address from the input (split at the first newline).
    if (size > 0 && data[0] % 2 == 1) {
        const QString text = QString::fromUtf8(input.mid(1));
        local::OutgoingMail mail;
        mail.subject = text.section(QLatin1Char('\n'), 0, 0);
        mail.to = text.section(QLatin1Char('\n'), 1, 1).trimmed();
        mail.date = QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5), Qt::UTC);
        mail.body = text;
        const QByteArray message = local::composeMessage(mail);
        put(message);
        const MailInfo info = listOne(maildir, message);
        FUZZ_CHECK(info.date == mail.date, info.date.toString(Qt::ISODate));
        // Text that looks like an encoded word is read as one: not what the accounts write.
        if (!mail.subject.contains(QLatin1String("=?")))
            FUZZ_CHECK(info.subject == mail.subject.simplified(), info.subject + QStringLiteral(" != ") + mail.subject);
        const QString to = QString(mail.to).remove(QLatin1Char('\r')).remove(QLatin1Char('\n')); // as composed
        if (!to.contains(QLatin1String("=?")))
            FUZZ_CHECK(info.to == to.simplified(), info.to + QStringLiteral(" != ") + to);
    }
    QFile::remove(file);
    return 0;
}
