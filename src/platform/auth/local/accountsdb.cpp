/*
 * Wraps the SQLite C API for the accounts file. Statement owns one prepared statement with
 * positional parameters, Database owns the connection and validates the file before any write, and
 * Transaction wraps writes in BEGIN IMMEDIATE with a rollback on destruction. Every SQLite error
 * becomes AuthError("internal") carrying the path through Database::fail. Statements and
 * transactions hold a reference to their Database and must not outlive it.
 */
#include "accountsdb.h"

#include "auth/autherror.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <sqlite3.h>

namespace zuvek::auth::local {

namespace {

// "ZVKA": marks a SQLite file as this program's accounts file.
constexpr qint64 kApplicationId = 0x5A564B41;
// Stored in user_version; check() refuses a file with a higher number and accepts a lower or equal
// one.
constexpr qint64 kSchemaVersion = 1;

// Deleting an account cascades to its sessions and action codes only because check() turns
// foreign_keys on for each connection; the UNIQUE email_key is the last guard against two accounts
// sharing one address.
constexpr const char *kSchema = R"sql(
CREATE TABLE accounts(
    uid TEXT PRIMARY KEY,
    email TEXT NOT NULL,
    email_key TEXT NOT NULL UNIQUE,
    password_hash TEXT NOT NULL,
    display_name TEXT NOT NULL DEFAULT '',
    photo_url TEXT NOT NULL DEFAULT '',
    verified INTEGER NOT NULL DEFAULT 0,
    created_ms INTEGER NOT NULL
);
CREATE TABLE sessions(
    client TEXT PRIMARY KEY,
    uid TEXT NOT NULL REFERENCES accounts(uid) ON DELETE CASCADE,
    signed_in_ms INTEGER NOT NULL
);
CREATE TABLE action_codes(
    code_hash TEXT PRIMARY KEY,
    uid TEXT NOT NULL REFERENCES accounts(uid) ON DELETE CASCADE,
    kind TEXT NOT NULL CHECK (kind IN ('verify', 'reset')),
    created_ms INTEGER NOT NULL,
    used INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX action_codes_by_uid ON action_codes(uid);
CREATE INDEX sessions_by_uid ON sessions(uid);
)sql";

// The tables check() requires in an existing file; each must appear exactly once in sqlite_schema.
const char *const kTables[] = {"accounts", "sessions", "action_codes"};

} // namespace

Statement::Statement(Database &db, const char *sql) : db_(db)
{
    // With a length of -1, SQLite reads the text up to its NUL; only the first statement of the
    // text is prepared.
    const int rc = sqlite3_prepare_v2(db.handle(), sql, -1, &stmt_, nullptr);
    if (rc != SQLITE_OK)
        db.failSqlite(rc);
}

Statement::~Statement()
{
    sqlite3_finalize(stmt_);
}

Statement &Statement::bind(const QString &value)
{
    return bind(value.toUtf8());
}

Statement &Statement::bind(const QByteArray &value)
{
    // Parameters are numbered from 1, so the pre-increment makes the first bind() fill ?1. A null
    // QByteArray is bound as empty text, not SQL NULL. SQLITE_TRANSIENT makes SQLite copy the
    // bytes, because the temporary UTF-8 array from bind(QString) dies on return.
    const int rc = sqlite3_bind_text(stmt_, ++index_, value.isNull() ? "" : value.constData(), int(value.size()),
                                     SQLITE_TRANSIENT);
    if (rc != SQLITE_OK)
        db_.failSqlite(rc);
    return *this;
}

Statement &Statement::bind(qint64 value)
{
    const int rc = sqlite3_bind_int64(stmt_, ++index_, value);
    if (rc != SQLITE_OK)
        db_.failSqlite(rc);
    return *this;
}

bool Statement::next()
{
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    db_.failSqlite(rc);
}

QString Statement::text(int column) const
{
    return QString::fromUtf8(bytes(column));
}

QByteArray Statement::bytes(int column) const
{
    const auto *data = reinterpret_cast<const char *>(sqlite3_column_text(stmt_, column));
    // A NULL column gives a null pointer and so a null QByteArray; the byte count is read after
    // the text pointer, so it matches the converted text.
    return data ? QByteArray(data, sqlite3_column_bytes(stmt_, column)) : QByteArray();
}

qint64 Statement::integer(int column) const
{
    return sqlite3_column_int64(stmt_, column);
}

Database::Database(const QString &path) : path_(path)
{
    // The file's existence is tested before opening, because SQLITE_OPEN_CREATE makes it; only a
    // file created here gets narrowed permissions.
    const bool existed = QFileInfo::exists(path);
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db_,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        // A failed open may still return a handle; its message is more specific than the generic
        // text for the code, and the handle must still be closed.
        const QString reason = db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close(db_);
        db_ = nullptr;
        fail(reason);
    }
    try {
        sqlite3_extended_result_codes(db_, 1);
        sqlite3_busy_timeout(db_, 10000);
        check();
        if (!existed)
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    } catch (...) {
        // A throwing constructor does not run the destructor, so the connection is closed here
        // before the exception passes on.
        sqlite3_close(db_);
        db_ = nullptr;
        throw;
    }
}

Database::~Database()
{
    sqlite3_close(db_);
}

// Reads first and writes only once the file is known to be ours (or empty), so that a
// foreign or damaged file is never touched.
void Database::check()
{
    auto facts = [this] {
        Statement id(*this, "PRAGMA application_id");
        id.next();
        Statement version(*this, "PRAGMA user_version");
        version.next();
        Statement count(*this, "SELECT count(*) FROM sqlite_schema");
        count.next();
        return std::tuple{id.integer(0), version.integer(0), count.integer(0)};
    };
    auto [appId, version, objects] = facts();
    // Fresh requires both an id of 0 and no schema objects, so another program's SQLite file with
    // tables but no id is not fresh and is refused below.
    const bool fresh = appId == 0 && objects == 0;
    if (!fresh) {
        if (appId != kApplicationId)
            fail(QStringLiteral("not an accounts file of this program"));
        if (version > kSchemaVersion)
            fail(QStringLiteral("made by a newer version of this program (schema %1)").arg(version));
        // Reports at most 3 problems; a sound file gives the single row "ok".
        Statement quick(*this, "PRAGMA quick_check(3)");
        QStringList problems;
        while (quick.next()) {
            const QString line = quick.text(0);
            if (line != QLatin1String("ok"))
                problems << line.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        }
        if (!problems.isEmpty()) {
            // When there are several problems, the header line naming the database is dropped so
            // only the problems are listed.
            if (problems.size() > 1)
                problems.removeAll(QStringLiteral("*** in database main ***"));
            fail(QStringLiteral("the file is damaged (%1)").arg(problems.join(QStringLiteral("; "))));
        }
        for (const char *table : kTables) {
            Statement st(*this, "SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name = ?");
            st.bind(QByteArray(table));
            st.next();
            if (st.integer(0) != 1)
                fail(QStringLiteral("the file is damaged (table %1 is missing)").arg(QLatin1String(table)));
        }
    }

    // A rollback journal rather than WAL: the shared-memory WAL index has a rare reset race
    // in the SQLite of our platform. Full syncs keep committed accounts across power loss.
    exec("PRAGMA journal_mode = DELETE");
    exec("PRAGMA synchronous = FULL");
    // foreign_keys is a per-connection setting, so it is set on every open for the ON DELETE
    // CASCADE clauses to take effect.
    exec("PRAGMA foreign_keys = ON");

    if (fresh) {
        // BEGIN IMMEDIATE takes the write lock, so two processes creating the file at once are
        // serialised and only one writes the schema.
        Transaction tx(*this);
        // Another process may have set the file up between our check and the lock.
        auto [appId2, version2, objects2] = facts();
        if (appId2 == 0 && objects2 == 0) {
            // sqlite3_exec runs every statement in kSchema, while a Statement would prepare only
            // the first.
            const int rc = sqlite3_exec(db_, kSchema, nullptr, nullptr, nullptr);
            if (rc != SQLITE_OK)
                failSqlite(rc);
            // PRAGMA arguments cannot be bound; these are our own constants.
            exec(QByteArray("PRAGMA application_id = " + QByteArray::number(kApplicationId)).constData());
            exec(QByteArray("PRAGMA user_version = " + QByteArray::number(kSchemaVersion)).constData());
        } else if (appId2 != kApplicationId || version2 > kSchemaVersion) {
            // A file set up meanwhile in our own format is accepted, and the commit then ends an
            // empty transaction.
            fail(QStringLiteral("not an accounts file of this program"));
        }
        tx.commit();
    }
}

int Database::changes() const
{
    return sqlite3_changes(db_);
}

void Database::fail(const QString &reason) const
{
    throw AuthError(QStringLiteral("internal"), path_ + QStringLiteral(": ") + reason);
}

void Database::failSqlite(int rc) const
{
    fail(db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QString::fromUtf8(sqlite3_errstr(rc)));
}

Transaction::Transaction(Database &db) : db_(db)
{
    // Throws when the write lock is not obtained within the busy timeout, so no transaction is
    // left open.
    db_.exec("BEGIN IMMEDIATE");
}

Transaction::~Transaction()
{
    if (!done_)
        sqlite3_exec(db_.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void Transaction::commit()
{
    db_.exec("COMMIT");
    // done_ is set only after COMMIT succeeds; if COMMIT throws, the destructor still rolls back.
    done_ = true;
}

} // namespace zuvek::auth::local
