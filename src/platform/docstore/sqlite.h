#pragma once
// A thin RAII layer over the SQLite C API for the embedded store and the cloud store's
// cache: a connection with a cache of prepared statements, statements that reset
// themselves after use, and SQLite result codes turned into StoreError codes. Values
// always travel as bound parameters.

#include "docstore/storeerror.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <string_view>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

namespace zuvek::docstore::sqlite {

class Statement {
public:
    Statement(sqlite3 *db, const char *sql, const QString &context);
    ~Statement();
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    Statement &bind(int index, qint64 value);
    Statement &bind(int index, const QString &text);
    Statement &bind(int index, const QByteArray &utf8);
    // true while there is a row; false when done; throws StoreError on failure.
    bool step();
    void reset();

    qint64 int64(int column) const;
    QString text(int column) const;
    // Valid until the next step or reset.
    std::string_view textView(int column) const;
    QByteArray bytes(int column) const;
    bool isNull(int column) const;

private:
    sqlite3 *db_;
    sqlite3_stmt *stmt_ = nullptr;
    QString context_;
};

// Borrows a cached statement and resets it (clearing its bindings) at the end of scope.
class Use {
public:
    explicit Use(Statement &s) : s_(s) {}
    ~Use() { s_.reset(); }
    Statement *operator->() { return &s_; }
    Statement &operator*() { return s_; }

private:
    Statement &s_;
};

class Database {
public:
    Database() = default;
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // `flags` are sqlite3_open_v2 flags; `context` (the file path) starts every error message.
    void open(const QString &file, int flags);
    void close();
    bool isOpen() const { return db_ != nullptr; }
    sqlite3 *handle() const { return db_; }
    const QString &file() const { return file_; }

    void exec(const char *sql);
    // One integer from a single-row statement (a PRAGMA, a count).
    qint64 scalar(const char *sql);
    // A statement prepared once and kept; `sql` must be a string literal.
    Statement &cached(const char *sql);

    StoreError error(int rc) const;

private:
    sqlite3 *db_ = nullptr;
    QString file_;
    std::unordered_map<const char *, std::unique_ptr<Statement>> cache_;
};

// The StoreError code for an SQLite result code.
QString codeFor(int rc);
StoreError errorFor(sqlite3 *db, int rc, const QString &context);

// A transaction: ROLLBACK unless committed.
class Transaction {
public:
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;
    void commit()
    {
        db_.exec("COMMIT");
        done_ = true;
    }

protected:
    Transaction(Database &db, const char *begin) : db_(db) { db_.exec(begin); }

private:
    Database &db_;
    bool done_ = false;
};

// BEGIN IMMEDIATE takes the write lock up front (waiting out other writers up to the busy
// timeout), so a transaction never fails half-way for lack of a lock.
class ImmediateTransaction : public Transaction {
public:
    explicit ImmediateTransaction(Database &db) : Transaction(db, "BEGIN IMMEDIATE") {}
};

// Statements that only read, and see one state of the file; no write lock is taken.
class ReadTransaction : public Transaction {
public:
    explicit ReadTransaction(Database &db) : Transaction(db, "BEGIN") {}
};

} // namespace zuvek::docstore::sqlite
