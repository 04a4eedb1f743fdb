#pragma once
// The accounts file: a small SQLite database with a fixed application id, opened in
// rollback-journal mode with full syncs so that several processes (the app, zuvekctl)
// can share it safely. Every statement binds its values; nothing from outside is
// ever spliced into SQL text.

#include <QByteArray>
#include <QString>

struct sqlite3;
struct sqlite3_stmt;

namespace zuvek::auth::local {

class Database;

// One prepared statement; values are bound in order with bind(), rows read with next().
class Statement {
public:
    Statement(Database &db, const char *sql);
    ~Statement();
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    Statement &bind(const QString &value);
    Statement &bind(const QByteArray &value); // as text (UTF-8 bytes)
    Statement &bind(qint64 value);
    Statement &bind(int value) { return bind(qint64(value)); }
    Statement &bind(bool value) { return bind(qint64(value ? 1 : 0)); }

    // Steps once: true when a row is available, false when done. Throws AuthError("internal").
    bool next();
    QString text(int column) const;
    QByteArray bytes(int column) const;
    qint64 integer(int column) const;

private:
    Database &db_;
    sqlite3_stmt *stmt_ = nullptr;
    int index_ = 0;
};

class Database {
public:
    // Opens (creating when absent) and checks the accounts file. A file that is not ours,
    // is damaged or comes from a newer version is refused with AuthError("internal",
    // "<path>: <reason>") and left as it was.
    explicit Database(const QString &path);
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    const QString &path() const { return path_; }

    // Runs a statement that returns no rows; returns the number of rows it changed.
    template<typename... Args>
    int exec(const char *sql, const Args &...args)
    {
        Statement st(*this, sql);
        (st.bind(args), ...);
        while (st.next()) {}
        return changes();
    }

    int changes() const;
    [[noreturn]] void fail(const QString &reason) const;
    [[noreturn]] void failSqlite(int rc) const;
    sqlite3 *handle() const { return db_; }

private:
    void check();
    void createSchema();

    QString path_;
    sqlite3 *db_ = nullptr;
};

// A write transaction (BEGIN IMMEDIATE, so that concurrent writers queue on the busy
// timeout instead of failing half way); rolled back unless committed.
class Transaction {
public:
    explicit Transaction(Database &db);
    ~Transaction();
    void commit();

private:
    Database &db_;
    bool done_ = false;
};

} // namespace zuvek::auth::local
