/*
 * Wraps the SQLite C API and turns its failures into StoreError. Database owns the connection and
 * caches prepared Statements under the SQL they were made from. Statement binds, steps and reads
 * the columns of one prepared statement. Transaction rolls back in its destructor unless it was
 * marked done.
 */
#include "sqlite.h"

#include <sqlite3.h>

namespace zuvek::docstore::sqlite {

QString codeFor(int rc)
{
    // Keeping the low byte maps an extended result code, which open() turns on, to its primary
    // code; for example SQLITE_BUSY_SNAPSHOT becomes SQLITE_BUSY.
    switch (rc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QStringLiteral("unavailable");
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return QStringLiteral("data-loss");
    case SQLITE_FULL:
        return QStringLiteral("resource-exhausted");
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
    case SQLITE_CANTOPEN:
        return QStringLiteral("permission-denied");
    default:
        return QStringLiteral("internal");
    }
}

StoreError errorFor(sqlite3 *db, int rc, const QString &context)
{
    // Without a connection handle, only the generic text for the code is available.
    const QString text = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
    return StoreError(codeFor(rc), context + QStringLiteral(": ") + text);
}

Statement::Statement(sqlite3 *db, const char *sql, const QString &context) : db_(db), context_(context)
{
    // SQLITE_PREPARE_PERSISTENT tells SQLite the statement is kept for long, as Database's cache
    // keeps it.
    const int rc = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
        throw errorFor(db, rc, context_);
    }
}

Statement::~Statement()
{
    sqlite3_finalize(stmt_);
}

Statement &Statement::bind(int index, qint64 value)
{
    sqlite3_bind_int64(stmt_, index, value);
    return *this;
}

Statement &Statement::bind(int index, const QString &text)
{
    return bind(index, text.toUtf8());
}

Statement &Statement::bind(int index, const QByteArray &utf8)
{
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the temporary UTF-8 made by the QString
    // overload may go away once bind returns.
    sqlite3_bind_text(stmt_, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    return *this;
}

bool Statement::step()
{
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // The message is read before the reset so that it still describes this failure; the reset lets
    // the statement run again.
    const StoreError e = errorFor(db_, rc, context_);
    sqlite3_reset(stmt_);
    throw e;
}

void Statement::reset()
{
    sqlite3_reset(stmt_);
    // Clearing the bindings keeps a reused cached statement from carrying over the values of its
    // last use.
    sqlite3_clear_bindings(stmt_);
}

qint64 Statement::int64(int column) const
{
    return sqlite3_column_int64(stmt_, column);
}

QString Statement::text(int column) const
{
    const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(stmt_, column));
    return QString::fromUtf8(p, sqlite3_column_bytes(stmt_, column));
}

std::string_view Statement::textView(int column) const
{
    const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(stmt_, column));
    // A NULL column gives a null pointer, which becomes an empty view. The view is valid only
    // until the next step or reset.
    return std::string_view(p ? p : "", size_t(sqlite3_column_bytes(stmt_, column)));
}

QByteArray Statement::bytes(int column) const
{
    const auto *p = static_cast<const char *>(sqlite3_column_blob(stmt_, column));
    return QByteArray(p, sqlite3_column_bytes(stmt_, column));
}

bool Statement::isNull(int column) const
{
    return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

Database::~Database()
{
    close();
}

void Database::open(const QString &file, int flags)
{
    // Opening again first closes the earlier connection and drops its cached statements.
    close();
    file_ = file;
    const int rc = sqlite3_open_v2(file.toUtf8().constData(), &db_, flags, nullptr);
    if (rc != SQLITE_OK) {
        const StoreError e = errorFor(db_, rc, file_);
        // Even a failed open may leave a handle, which close releases.
        close();
        throw e;
    }
    sqlite3_extended_result_codes(db_, 1);
}

void Database::close()
{
    // The cached statements are finalized first, because sqlite3_close_v2 defers the close while
    // statements are still open.
    cache_.clear();
    if (db_) {
        sqlite3_close_v2(db_);
        db_ = nullptr;
    }
}

void Database::exec(const char *sql)
{
    const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        throw error(rc);
}

qint64 Database::scalar(const char *sql)
{
    Use s(cached(sql));
    // A query that returns no row gives 0.
    return s->step() ? s->int64(0) : 0;
}

Statement &Database::cached(const char *sql)
{
    auto &slot = cache_[sql];
    // Each statement is prepared at its first use and reused after that; it lives until close()
    // clears the cache.
    if (!slot)
        slot = std::make_unique<Statement>(db_, sql, file_);
    return *slot;
}

StoreError Database::error(int rc) const
{
    return errorFor(db_, rc, file_);
}

Transaction::~Transaction()
{
    // The result of the rollback is ignored, as a destructor cannot report it.
    if (!done_)
        sqlite3_exec(db_.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

} // namespace zuvek::docstore::sqlite
