#pragma once
// Taking the embedded store's file for a read or a write among several processes: SQLite's
// own locks, waited for with short naps (not SQLite's long ones), behind a turnstile that
// makes processes take turns. Used on the store's worker thread only.

#include "sqlite.h"

#include "docstore/storeerror.h"

#include <QString>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <optional>
#include <thread>
#ifdef Q_OS_UNIX
#include <cerrno>
#include <sys/file.h>
#endif

namespace zuvek::docstore::local {

inline constexpr int kBusyTimeoutMs = 10000;

// Waits for a lock with short sleeps until kBusyTimeoutMs have passed, or until the store is
// closing (`cancelled`). SQLite's own busy handler backs off to 100 ms naps, which lets a
// writer that commits back to back take the lock again and again while another process
// sleeps; short naps keep hand-overs quick. Runs on the store's worker thread only.
class Backoff {
public:
    explicit Backoff(const std::atomic<bool> *cancelled = nullptr) : cancelled_(cancelled) {}
    // false once the time is up or the store is closing
    bool wait()
    {
        if (cancelled_ && *cancelled_)
            return false;
        if (std::chrono::steady_clock::now() - start_ > std::chrono::milliseconds(kBusyTimeoutMs))
            return false;
        std::this_thread::sleep_for(std::chrono::microseconds(std::min(50 << std::min(rounds_++, 5), 1000)));
        return true;
    }
    bool cancelled() const { return cancelled_ && *cancelled_; }

private:
    const std::atomic<bool> *cancelled_;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    int rounds_ = 0;
};

// The state of a connection's busy handler.
struct BusyWait {
    const std::atomic<bool> *cancelled = nullptr;
    std::optional<Backoff> backoff;
};

// SQLite's busy handler for a connection whose handler state is the BusyWait in `context`.
int busyHandler(void *context, int count);

// The failure of an operation that gave up because the store is closing.
StoreError closedError();

// Every connection queues for SQLite's locks through a turnstile: an exclusive lock on a
// side file (the notify file), held from before a transaction starts until its SQLite lock
// is taken, never while waiting with an SQLite lock held. A writer that just committed
// finds the turnstile held by whoever waits and has to let them in first, so processes that
// write back to back take turns instead of starving other writers and readers (with a
// rollback journal, readers are shut out while a commit is written).
class Turnstile {
public:
    Turnstile(int fd, const QString &file, const std::atomic<bool> *cancelled) : fd_(fd)
    {
#ifdef Q_OS_UNIX
        if (fd_ < 0)
            return;
        Backoff backoff(cancelled);
        while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
            if (errno != EWOULDBLOCK && errno != EINTR) {
                fd_ = -1; // no such lock here: SQLite's locking alone still keeps writes safe
                return;
            }
            if (!backoff.wait()) {
                if (backoff.cancelled())
                    throw closedError();
                throw StoreError(QStringLiteral("unavailable"), file + QStringLiteral(": another process keeps the database busy"));
            }
        }
#else
        Q_UNUSED(file);
        Q_UNUSED(cancelled);
        fd_ = -1;
#endif
    }
    ~Turnstile()
    {
#ifdef Q_OS_UNIX
        if (fd_ >= 0)
            ::flock(fd_, LOCK_UN);
#endif
    }
    Turnstile(const Turnstile &) = delete;
    Turnstile &operator=(const Turnstile &) = delete;

private:
    int fd_;
};

// The write lock, taken during our turn at the turnstile (see sqlite::ImmediateTransaction):
// the turnstile is held until the end of the full expression that begins the transaction.
class WriteTransaction {
public:
    WriteTransaction(sqlite::Database &db, int turnstileFd, const std::atomic<bool> *cancelled)
        : tx_((Turnstile(turnstileFd, db.file(), cancelled), db))
    {
    }
    void commit() { tx_.commit(); }

private:
    sqlite::ImmediateTransaction tx_;
};

// Reads see one committed state; the shared lock is taken during our turn at the turnstile.
class ReadTransaction {
public:
    ReadTransaction(sqlite::Database &db, int turnstileFd, const std::atomic<bool> *cancelled) : db_(db)
    {
        Turnstile turn(turnstileFd, db.file(), cancelled);
        db_.exec("BEGIN");
        try {
            db_.scalar("SELECT 1 FROM sqlite_master LIMIT 1");
        } catch (...) {
            sqlite3_exec(db_.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
    }
    ~ReadTransaction()
    {
        if (sqlite3_exec(db_.handle(), "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
            sqlite3_exec(db_.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
    }
    ReadTransaction(const ReadTransaction &) = delete;
    ReadTransaction &operator=(const ReadTransaction &) = delete;

private:
    sqlite::Database &db_;
};

} // namespace zuvek::docstore::local
