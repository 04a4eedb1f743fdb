/*
 * Chooses the data folder and makes it private to the effective user by checking and correcting
 * its owner and mode with POSIX calls. makePrivateDataDir reports failure as a message rather than
 * an exception, and an empty string means success.
 */
#include "datadir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace zuvek {

QString resolveDataDir(const QString &explicitDir)
{
    if (!explicitDir.isEmpty())
        return explicitDir;
    const QString env = qEnvironmentVariable("ZUVEK_DATA_DIR");
    if (!env.isEmpty())
        return env;
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

namespace {

QString userName(uid_t uid)
{
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd *found = nullptr;
    // The buffer holds the passwd strings; a uid with no entry, or a failed lookup, is shown as
    // its number.
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name)
        return QString::fromLocal8Bit(found->pw_name);
    return QString::number(uid);
}

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

QString makePrivateDataDir(const QString &dir)
{
    const QString path = QDir::cleanPath(QDir(dir).absolutePath());
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    if (::stat(native.constData(), &st) != 0) {
        if (errno != ENOENT)
            return path + QStringLiteral(": ") + systemError(errno);
        const QString parent = QFileInfo(path).path();
        // Parents get the default mode; only the data folder itself is made with 0700. EEXIST
        // covers a folder made by another process between stat and mkdir, and the stat after it
        // reads that folder.
        if (!QDir().mkpath(parent))
            return parent + QStringLiteral(": cannot create the folder");
        if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
            return path + QStringLiteral(": cannot create the data folder: ") + systemError(errno);
        if (::stat(native.constData(), &st) != 0)
            return path + QStringLiteral(": ") + systemError(errno);
    }
    if (!S_ISDIR(st.st_mode))
        return path + QStringLiteral(": not a folder");
    // The owner is compared with the effective uid, the user that creates and opens the files.
    if (st.st_uid != ::geteuid()) {
        return QStringLiteral("%1: the data folder belongs to user %2; the embedded backend keeps one user's data "
                              "private; use --data-dir with a folder of your own")
            .arg(path, userName(st.st_uid));
    }
    // The mask includes the setuid, setgid and sticky bits, so 0755 and 01700 both become 0700.
    if ((st.st_mode & 07777) != 0700 && ::chmod(native.constData(), 0700) != 0)
        return path + QStringLiteral(": cannot make the data folder private: ") + systemError(errno);

    // The folder alone closes them to others; the files follow so that they stay private
    // should the folder be opened up again.
    for (const char *name : {"zuvek.db", "zuvek.db.notify", "zuvek.db-journal", "accounts.db", "accounts.db-journal"}) {
        const QByteArray file = native + '/' + name;
        struct stat fst {};
        // lstat leaves symbolic links alone; only this user's regular files with any group or
        // other bit lose those bits, so 0644 becomes 0600. A failed chmod here is ignored.
        if (::lstat(file.constData(), &fst) == 0 && S_ISREG(fst.st_mode) && fst.st_uid == ::geteuid()
            && (fst.st_mode & 077) != 0)
            ::chmod(file.constData(), fst.st_mode & 0700);
    }
    return {};
}

} // namespace zuvek
