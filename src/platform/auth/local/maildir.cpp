/*
 * Writes, lists and reads the mail that the embedded accounts send, as RFC 5322 files in a
 * Maildir. composeMessage builds the bytes and deliver stores them under a unique name, first in
 * tmp/ and then renamed into new/, so a reader never sees a half-written file. list reads only
 * each file's header section, decoding encoded words with decodeHeaderValue, and read returns a
 * whole message after checking that the id is a bare file name. Maildir keeps no state besides its
 * root path; the counter that keeps names unique is shared by every instance in the process.
 */
#include "maildir.h"

#include "auth/autherror.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QSysInfo>
#include <QTimeZone>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zuvek::auth::local {

namespace {

// Only this many bytes of a file are read for list(); a header that starts after them is not seen.
constexpr qsizetype kMaxHeaderBytes = 64 * 1024;
// Bytes of UTF-8 per encoded word: 39 bytes make 52 base64 characters, which with the
// "=?UTF-8?B?...?=" frame keeps every folded header line under 78 characters.
constexpr qsizetype kEncodedWordBytes = 39;

// Two hex characters per byte, so randomHex(8) gives 16 characters and randomHex(16) gives 32;
// libsodium must already be initialised when this runs.
QString randomHex(int bytes)
{
    QByteArray buf(bytes, Qt::Uninitialized);
    randombytes_buf(buf.data(), size_t(buf.size()));
    return QString::fromLatin1(buf.toHex());
}

bool isPlainAscii(const QString &s)
{
    // Tab and every non-ASCII or control character send the text down the encoded path.
    return std::all_of(s.begin(), s.end(), [](QChar c) { return c.unicode() >= 0x20 && c.unicode() < 0x7f; });
}

QByteArray encodeHeaderText(const QString &text)
{
    if (isPlainAscii(text))
        return text.toLatin1();
    QByteArray out;
    QByteArray chunk;
    auto flush = [&] {
        if (chunk.isEmpty())
            return;
        if (!out.isEmpty())
            out += "\r\n ";
        out += "=?UTF-8?B?" + chunk.toBase64() + "?=";
        chunk.clear();
    };
    // Split on whole code points so that every encoded word is valid UTF-8 on its own.
    const auto ucs4 = text.toUcs4();
    for (char32_t cp : ucs4) {
        // A line break in the subject would end the header early, so it becomes a space.
        if (cp == U'\r' || cp == U'\n')
            cp = U' ';
        const QByteArray bytes = QString::fromUcs4(&cp, 1).toUtf8();
        // A chunk is flushed before a code point that would overflow it: with 38 bytes held, a
        // 3-byte character makes 41 > 39, so it starts the next word.
        if (chunk.size() + bytes.size() > kEncodedWordBytes)
            flush();
        chunk += bytes;
    }
    flush();
    return out;
}

QByteArray rfc2822Date(const QDateTime &date)
{
    // Always English names and a numeric zone, whatever the user's locale.
    const QDateTime utc = date.toUTC();
    return QLocale::c().toString(utc, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss")).toLatin1() + " +0000";
}

QString hostPart()
{
    QString host = QSysInfo::machineHostName();
    if (host.isEmpty())
        host = QStringLiteral("localhost");
    // A Maildir host part may hold neither '/' nor ':', so they are written as octal escapes.
    host.replace(QLatin1Char('/'), QLatin1String("\\057"));
    host.replace(QLatin1Char(':'), QLatin1String("\\072"));
    return host;
}

// A Maildir file name: seconds.MmicrosecondsPpidQcounterRrandom.host. The first two
// parts sort by delivery time; pid, counter and random part keep names unique.
QString uniqueName()
{
    static std::atomic<quint64> counter{0};
    using namespace std::chrono;
    // Example: us = 5000042 gives seconds "5" and microseconds "M000042", padded to six digits so
    // names sort correctly within one second.
    const auto us = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
    return QStringLiteral("%1.M%2P%3Q%4R%5.%6")
        .arg(us / 1000000)
        .arg(us % 1000000, 6, 10, QLatin1Char('0'))
        .arg(QCoreApplication::applicationPid())
        .arg(++counter)
        .arg(randomHex(8))
        .arg(hostPart());
}

void syncDirectory(const QString &dir)
{
    // Makes the rename into new/ durable; a failure to open or sync is ignored because the message
    // itself is already on disk.
    const int fd = ::open(QFile::encodeName(dir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

bool isPlainName(const QString &id)
{
    // Rejects anything that could reach outside new/ or cur/: separators, "..", hidden names and
    // NUL.
    return !id.isEmpty() && !id.startsWith(QLatin1Char('.')) && !id.contains(QLatin1Char('/'))
        && !id.contains(QLatin1Char('\\')) && !id.contains(QLatin1String("..")) && !id.contains(QChar(0));
}

// The header section of a message as lower-cased name -> raw value (folded lines joined).
QHash<QByteArray, QByteArray> parseHeaders(const QByteArray &message)
{
    QHash<QByteArray, QByteArray> headers;
    QByteArray name, value;
    auto store = [&] {
        // Only the first occurrence of a header is kept; a continuation line seen before any name
        // is dropped because name is still empty.
        if (!name.isEmpty() && !headers.contains(name))
            headers.insert(name, value.trimmed());
        name.clear();
        value.clear();
    };
    for (QByteArray line : message.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty())
            break;
        if (line.startsWith(' ') || line.startsWith('\t')) {
            value += ' ' + line.trimmed();
            continue;
        }
        store();
        const qsizetype colon = line.indexOf(':');
        // A line with no colon, or starting with one, is not a header and is skipped.
        if (colon > 0) {
            name = line.left(colon).trimmed().toLower();
            value = line.mid(colon + 1);
        }
    }
    store();
    return headers;
}

QByteArray readHead(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // parseHeaders() stops at the blank line; the body is not needed.
    return f.read(kMaxHeaderBytes);
}

QString decodeWord(const QByteArray &charset, char encoding, const QByteArray &text)
{
    QByteArray bytes;
    if (encoding == 'b' || encoding == 'B') {
        bytes = QByteArray::fromBase64(text);
    } else {
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char c = text[i];
            if (c == '_') {
                bytes += ' ';
            } else if (c == '=' && i + 2 < text.size()) {
                bytes += QByteArray::fromHex(text.mid(i + 1, 2));
                i += 2;
            } else {
                bytes += c;
            }
        }
    }
    // Drops an RFC 2231 language suffix, so "UTF-8*en" becomes "UTF-8".
    const QByteArray name = charset.left(charset.indexOf('*') >= 0 ? charset.indexOf('*') : charset.size());
    QStringDecoder decoder(name.constData());
    // An unknown charset falls back to Latin-1 so the text still shows.
    if (!decoder.isValid())
        return QString::fromLatin1(bytes);
    return decoder.decode(bytes);
}

} // namespace

QByteArray composeMessage(const OutgoingMail &mail)
{
    QString to = mail.to;
    // Removing CR and LF keeps the address from ending the To line and starting another header.
    to.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
    QByteArray out;
    out += "From: Zuvek Smart Home <noreply@zuvek.local>\r\n";
    out += "To: " + to.toUtf8() + "\r\n";
    out += "Subject: " + encodeHeaderText(mail.subject) + "\r\n";
    out += "Date: " + rfc2822Date(mail.date) + "\r\n";
    out += "Message-ID: <" + randomHex(16).toLatin1() + "@zuvek.local>\r\n";
    out += "MIME-Version: 1.0\r\n";
    out += "Content-Type: text/plain; charset=UTF-8\r\n";
    out += "Content-Transfer-Encoding: 8bit\r\n";
    out += "\r\n";
    QByteArray body = mail.body.toUtf8();
    // Normalising to '\n' first stops an existing CRLF from becoming CR CR LF: "a\r\nb" becomes
    // "a\nb", then "a\nb\n", then "a\r\nb\r\n".
    body.replace("\r\n", "\n");
    if (!body.endsWith('\n'))
        body += '\n';
    body.replace("\n", "\r\n");
    out += body;
    return out;
}

QString decodeHeaderValue(const QByteArray &raw)
{
    static const QRegularExpression word(QStringLiteral(R"(=\?([^?\s]+)\?([bBqQ])\?([^?\s]*)\?=)"));
    const QString text = QString::fromUtf8(raw);
    QString out;
    qsizetype last = 0;
    bool previousEncoded = false;
    for (auto it = word.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        const QString gap = text.mid(last, m.capturedStart() - last);
        // White space between two encoded words belongs to neither (RFC 2047, 6.2).
        if (!(previousEncoded && gap.trimmed().isEmpty()))
            out += gap;
        out += decodeWord(m.captured(1).toLatin1(), m.captured(2).at(0).toLatin1(), m.captured(3).toLatin1());
        last = m.capturedEnd();
        previousEncoded = true;
    }
    out += text.mid(last);
    // Collapses folding and runs of spaces into one line; two adjacent words decoding to "a" and
    // "b" give "ab".
    return out.simplified();
}

QString Maildir::deliver(const QByteArray &message) const
{
    const QDir root(root_);
    // The folders are for their owner only, like the messages in them.
    for (const char *sub : {".", "tmp", "new", "cur"}) {
        const QString folder = QDir::cleanPath(root.filePath(QLatin1String(sub)));
        // An existing folder is accepted as it is; its mode is not changed.
        if (::mkdir(QFile::encodeName(folder).constData(), 0700) != 0 && errno != EEXIST)
            throw AuthError(QStringLiteral("internal"), folder + QStringLiteral(": cannot create the folder"));
    }
    const QString name = uniqueName();
    const QString tmpPath = root.filePath(QStringLiteral("tmp/") + name);
    const QString newPath = root.filePath(QStringLiteral("new/") + name);
    QFile file(tmpPath);
    // The message carries a one-time code: readable by its owner only.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFile::ReadOwner | QFile::WriteOwner))
        throw AuthError(QStringLiteral("internal"), tmpPath + QStringLiteral(": ") + file.errorString());
    // The data is flushed and fsynced before the rename, so new/ never holds a partial file; on
    // any failure the temporary file is removed.
    const bool written = file.write(message) == message.size() && file.flush() && ::fsync(file.handle()) == 0;
    file.close();
    if (!written || !QFile::rename(tmpPath, newPath)) {
        QFile::remove(tmpPath);
        throw AuthError(QStringLiteral("internal"), newPath + QStringLiteral(": cannot write the message"));
    }
    syncDirectory(root.filePath(QStringLiteral("new")));
    return name;
}

QList<MailInfo> Maildir::list() const
{
    struct Entry {
        MailInfo info;
        QDateTime sortDate;
    };
    QList<Entry> entries;
    for (const char *sub : {"new", "cur"}) {
        const QDir dir(QDir(root_).filePath(QLatin1String(sub)));
        const auto files = dir.entryInfoList(QDir::Files | QDir::NoDotAndDotDot);
        for (const QFileInfo &fi : files) {
            if (fi.isSymLink())
                continue;
            const auto headers = parseHeaders(readHead(fi.filePath()));
            MailInfo info;
            info.id = fi.fileName();
            info.to = decodeHeaderValue(headers.value("to"));
            info.subject = decodeHeaderValue(headers.value("subject"));
            info.date = QDateTime::fromString(QString::fromLatin1(headers.value("date")).simplified(), Qt::RFC2822Date);
            // A missing or unparsable Date header falls back to the file's modification time.
            entries.append({info, info.date.isValid() ? info.date : fi.lastModified()});
        }
    }
    // Newest first; equal dates are ordered by id, descending, so the order is stable between
    // calls.
    std::sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) {
        if (a.sortDate != b.sortDate)
            return a.sortDate > b.sortDate;
        return a.info.id > b.info.id;
    });
    QList<MailInfo> out;
    out.reserve(entries.size());
    for (auto &e : entries)
        out.append(std::move(e.info));
    return out;
}

QByteArray Maildir::read(const QString &id) const
{
    if (!isPlainName(id))
        return {};
    for (const char *sub : {"new", "cur"}) {
        const QFileInfo fi(QDir(root_).filePath(QLatin1String(sub) + QLatin1Char('/') + id));
        // new/ is searched before cur/; symlinks and non-files are refused, like in list().
        if (!fi.exists() || fi.isSymLink() || !fi.isFile())
            continue;
        QFile f(fi.filePath());
        if (f.open(QIODevice::ReadOnly))
            return f.readAll();
    }
    return {};
}

} // namespace zuvek::auth::local
