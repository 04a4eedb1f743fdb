#include "inspection.h"

#include "filelock.h"
#include "sqlite.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

namespace zuvek::docstore::local {

StoreError refused(const QString &file, const QString &reason)
{
    return StoreError(QStringLiteral("failed-precondition"), file + QStringLiteral(": ") + reason);
}

QString foreignReason()
{
    return QStringLiteral("not a Zuvek data file (it is an SQLite database of another program); it was left unchanged");
}

QString quickCheck(sqlite3 *db)
{
    sqlite3_stmt *st = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &st, nullptr);
    QStringList problems;
    if (rc == SQLITE_OK) {
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            const QString line = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
            // A sound file answers one row, ok; at most three complaints are kept and joined with
            // semicolons.
            if (line != QLatin1String("ok") && problems.size() < 3)
                problems.append(line);
        }
    }
    sqlite3_finalize(st);
    // A prepare error or a failing step ends here as CheckFailed with the extended code, which
    // inspect sorts.
    if (rc != SQLITE_DONE && rc != SQLITE_OK)
        throw CheckFailed{sqlite3_extended_errcode(db), QString::fromUtf8(sqlite3_errmsg(db))};
    return problems.join(QStringLiteral("; "));
}

qint64 pragmaInt(sqlite3 *db, const char *sql)
{
    sqlite3_stmt *st = nullptr;
    qint64 value = 0;
    int rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    // Only the first column of the first row counts; a query with no rows gives 0.
    if (rc == SQLITE_OK && (rc = sqlite3_step(st)) == SQLITE_ROW)
        value = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        throw CheckFailed{sqlite3_extended_errcode(db), QString::fromUtf8(sqlite3_errmsg(db))};
    return value;
}

Inspection inspect(const QString &file, const QString &lockPath, const std::atomic<bool> *cancelled)
{
    const QFileInfo info(file);
    if (!info.exists())
        return Inspection::Absent;
    if (!info.isFile())
        throw refused(file, QStringLiteral("is not a regular file"));
    if (info.size() == 0)
        return Inspection::Blank; // SQLite treats an empty file as a new database

    QFile raw(file);
    if (!raw.open(QIODevice::ReadOnly))
        throw StoreError(QStringLiteral("permission-denied"), file + QStringLiteral(": cannot be read (") + raw.errorString() + QLatin1Char(')'));
    const QByteArray header = raw.read(100);
    raw.close();
    static const QByteArray magic("SQLite format 3\0", 16);
    // A file shorter than the 100-byte header, or without the SQLite signature, is refused without
    // being opened by SQLite.
    if (header.size() < 100 || !header.startsWith(magic))
        throw refused(file, QStringLiteral("not a database file (damaged or of another kind); it was left unchanged"));
    // The application id sits big-endian at offset 68 of the header.
    const qint32 applicationId = qFromBigEndian<qint32>(header.constData() + 68);

    QFile lockFile(lockPath); // only when it exists: nothing is created before the file is accepted
    // Without an existing lock file the descriptor is -1 and Turnstile does not queue.
    const int lockFd = lockFile.open(QIODevice::ReadOnly) ? lockFile.handle() : -1;
    sqlite::Database ro;
    ro.open(file, SQLITE_OPEN_READONLY);
    BusyWait busy{cancelled, {}};
    sqlite3_busy_handler(ro.handle(), busyHandler, &busy);
    try {
        qint64 tables = 0;
        {
            // Leaving this block releases the turnstile but keeps the read transaction, so the
            // checks below all see the snapshot taken here.
            Turnstile turn(lockFd, file, cancelled);
            // BEGIN alone takes no lock; the first read does.
            ro.exec("BEGIN");
            tables = pragmaInt(ro.handle(), "SELECT count(*) FROM sqlite_master"); // takes the shared lock
        }
        const QString problems = quickCheck(ro.handle());
        if (!problems.isEmpty())
            throw refused(file, QStringLiteral("the database is damaged (%1); it was left unchanged").arg(problems));
        if (applicationId != kApplicationId) {
            // Another id with no tables, such as a fresh database, counts as blank.
            if (tables > 0)
                throw refused(file, foreignReason());
            return Inspection::Blank;
        }
        const qint64 version = pragmaInt(ro.handle(), "PRAGMA user_version");
        // Example: with kSchemaVersion 1, layouts 0 and 1 pass and 2 is refused.
        if (version > kSchemaVersion)
            throw refused(file, QStringLiteral("written by a newer version of this program (data layout %1, this one reads up to %2)")
                                    .arg(version).arg(kSchemaVersion));
        return Inspection::Ours;
    } catch (const CheckFailed &e) {
        if (e.rc == SQLITE_READONLY_ROLLBACK) {
            // A writer died inside a transaction. Rolling its journal back is the normal
            // recovery for our own file; a file of another program is left alone.
            if (applicationId == kApplicationId)
                return Inspection::OursWithHotJournal;
            throw refused(file, foreignReason());
        }
        // Masking to the low byte folds extended busy codes into SQLITE_BUSY.
        if ((e.rc & 0xff) == SQLITE_BUSY)
            throw StoreError(QStringLiteral("unavailable"), file + QStringLiteral(": is locked by another process (") + e.message + QLatin1Char(')'));
        // Any other SQLite failure is reported as damage.
        throw refused(file, QStringLiteral("the database is damaged (%1); it was left unchanged").arg(e.message));
    }
}

} // namespace zuvek::docstore::local
