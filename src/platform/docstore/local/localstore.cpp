#include "localstore.h"

#include "docstore/listeners.h"
#include "mutations.h"
#include "sqlite.h"
#include "storedform.h"

#include <QCoro/QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QFuture>
#include <QHash>
#include <QLoggingCategory>
#include <QPromise>
#include <QSet>
#include <QTimer>
#include <QtEndian>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <thread>
#include <type_traits>
#include <variant>
#ifdef Q_OS_LINUX
#include <pthread.h>
#endif
#ifdef Q_OS_UNIX
#include <cerrno>
#include <sys/file.h>
#endif
#include <map>
#include <mutex>
#include <vector>

Q_LOGGING_CATEGORY(lcLocalStore, "zuvek.docstore.local")

namespace zuvek::docstore {

namespace {

// Marks a file as ours (PRAGMA application_id, "ZUVK") and the layout of its tables.
constexpr qint32 kApplicationId = 0x5A55564B;
constexpr int kSchemaVersion = 1;
constexpr int kBusyTimeoutMs = 10000;
// The change log keeps this many recent entries; a process that falls further behind
// re-reads every listener. Pruning runs every kPruneEvery commits.
constexpr qint64 kKeepChanges = 4096;
constexpr qint64 kPruneEvery = 256;
// Fallback for missed file notifications (another folder type, a deleted notify file).
constexpr int kPollIntervalMs = 200;
// Parsed documents kept in memory (checked against the stored versions before use).
constexpr size_t kCacheLimit = 100000;

const char kSchema[] = R"(
CREATE TABLE IF NOT EXISTS documents (
  path TEXT PRIMARY KEY NOT NULL,
  collection TEXT NOT NULL,
  version INTEGER NOT NULL,
  create_time INTEGER NOT NULL,
  update_time INTEGER NOT NULL,
  data TEXT NOT NULL
);
CREATE INDEX IF NOT EXISTS documents_by_collection ON documents (collection, path, version);
CREATE TABLE IF NOT EXISTS changes (
  seq INTEGER PRIMARY KEY AUTOINCREMENT,
  path TEXT NOT NULL,
  collection TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS collections (
  path TEXT PRIMARY KEY NOT NULL,
  version INTEGER NOT NULL
);
)";

StoreError refused(const QString &file, const QString &reason)
{
    return StoreError(QStringLiteral("failed-precondition"), file + QStringLiteral(": ") + reason);
}

QString foreignReason()
{
    return QStringLiteral("not a Zuvek data file (it is an SQLite database of another program); it was left unchanged");
}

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

int busyHandler(void *context, int count)
{
    auto &busy = *static_cast<BusyWait *>(context);
    if (count == 0)
        busy.backoff.emplace(busy.cancelled);
    return busy.backoff->wait() ? 1 : 0;
}

StoreError closedError()
{
    return StoreError(QStringLiteral("cancelled"), QStringLiteral("the store was closed"));
}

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

// Runs PRAGMA quick_check; returns its first complaint, or an empty string when the file is sound.
// Throws with the SQLite result code when the check cannot run.
struct CheckFailed {
    int rc;
    QString message;
};

QString quickCheck(sqlite3 *db)
{
    sqlite3_stmt *st = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &st, nullptr);
    QStringList problems;
    if (rc == SQLITE_OK) {
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            const QString line = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
            if (line != QLatin1String("ok") && problems.size() < 3)
                problems.append(line);
        }
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE && rc != SQLITE_OK)
        throw CheckFailed{sqlite3_extended_errcode(db), QString::fromUtf8(sqlite3_errmsg(db))};
    return problems.join(QStringLiteral("; "));
}

qint64 pragmaInt(sqlite3 *db, const char *sql)
{
    sqlite3_stmt *st = nullptr;
    qint64 value = 0;
    int rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    if (rc == SQLITE_OK && (rc = sqlite3_step(st)) == SQLITE_ROW)
        value = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        throw CheckFailed{sqlite3_extended_errcode(db), QString::fromUtf8(sqlite3_errmsg(db))};
    return value;
}

enum class Inspection { Absent, Blank, Ours, OursWithHotJournal };

// Looks at an existing file before anything writes to it: the raw header first, then a
// read-only connection. Refuses damaged files and files of other programs.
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
    if (header.size() < 100 || !header.startsWith(magic))
        throw refused(file, QStringLiteral("not a database file (damaged or of another kind); it was left unchanged"));
    const qint32 applicationId = qFromBigEndian<qint32>(header.constData() + 68);

    QFile lockFile(lockPath); // only when it exists: nothing is created before the file is accepted
    const int lockFd = lockFile.open(QIODevice::ReadOnly) ? lockFile.handle() : -1;
    sqlite::Database ro;
    ro.open(file, SQLITE_OPEN_READONLY);
    BusyWait busy{cancelled, {}};
    sqlite3_busy_handler(ro.handle(), busyHandler, &busy);
    try {
        qint64 tables = 0;
        {
            Turnstile turn(lockFd, file, cancelled);
            ro.exec("BEGIN");
            tables = pragmaInt(ro.handle(), "SELECT count(*) FROM sqlite_master"); // takes the shared lock
        }
        const QString problems = quickCheck(ro.handle());
        if (!problems.isEmpty())
            throw refused(file, QStringLiteral("the database is damaged (%1); it was left unchanged").arg(problems));
        if (applicationId != kApplicationId) {
            if (tables > 0)
                throw refused(file, foreignReason());
            return Inspection::Blank;
        }
        const qint64 version = pragmaInt(ro.handle(), "PRAGMA user_version");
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
        if ((e.rc & 0xff) == SQLITE_BUSY)
            throw StoreError(QStringLiteral("unavailable"), file + QStringLiteral(": is locked by another process (") + e.message + QLatin1Char(')'));
        throw refused(file, QStringLiteral("the database is damaged (%1); it was left unchanged").arg(e.message));
    }
}

// BEGIN IMMEDIATE takes the write lock up front (waiting out other writers), so a
// transaction never fails half-way for lack of a lock; ROLLBACK unless committed.
class WriteTransaction {
public:
    WriteTransaction(sqlite::Database &db, int turnstileFd, const std::atomic<bool> *cancelled) : db_(db)
    {
        Turnstile turn(turnstileFd, db.file(), cancelled);
        db_.exec("BEGIN IMMEDIATE");
    }
    ~WriteTransaction()
    {
        if (!done_)
            sqlite3_exec(db_.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
    }
    void commit()
    {
        db_.exec("COMMIT");
        done_ = true;
    }

private:
    sqlite::Database &db_;
    bool done_ = false;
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

// Runs jobs one after another on a thread of its own: all of the store's SQLite work and
// every wait for another process's lock happen there, never on the thread that owns the
// store.
class SerialWorker {
public:
    SerialWorker() : thread_([this] { loop(); }) {}
    ~SerialWorker() { finish(); }
    SerialWorker(const SerialWorker &) = delete;
    SerialWorker &operator=(const SerialWorker &) = delete;

    void post(std::function<void()> job)
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
        wake_.notify_one();
    }

    // Runs what is queued (and what those jobs queue in turn), then ends the thread.
    void finish()
    {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
            wake_.notify_one();
        }
        if (thread_.joinable())
            thread_.join();
    }

private:
    void loop()
    {
#ifdef Q_OS_LINUX
        pthread_setname_np(pthread_self(), "zuvek-store");
#endif
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
                if (jobs_.empty())
                    return;
                job = std::move(jobs_.front());
                jobs_.pop_front();
            }
            job();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    bool stopping_ = false;
    std::thread thread_; // last: starts once the rest is in place
};

// What a job on the worker gave: its value or its exception, taken on the caller's thread.
template<typename T>
struct JobResult {
    std::optional<T> value;
    std::exception_ptr error;

    T take()
    {
        if (error)
            std::rethrow_exception(error);
        return std::move(*value);
    }
};

// The store's SQLite side: the connection, its caches and the position in the change log.
// Used on the worker thread only.
struct Engine {
    struct CachedDocument {
        qint64 version = 0;
        Map data;
    };
    // The documents of a collection in path order, as of the collection's version (the
    // change number of its last write).
    struct CachedRow {
        QByteArray path; // UTF-8, the order SQLite sorts in
        QString id;
        qint64 version = 0;
        Map data;
    };
    struct CachedCollection {
        qint64 version = -1;
        std::vector<CachedRow> rows;
    };
    // What the change log says happened since the last look.
    struct Changes {
        bool everything = false; // the log cannot tell: every listener is read again
        QSet<QString> documents, collections;
        bool any() const { return everything || !documents.isEmpty() || !collections.isEmpty(); }
    };

    QString file;
    QString notifyPath;
    sqlite::Database db;
    QHash<QString, CachedDocument> cache;
    QHash<QString, CachedCollection> collectionCache;
    QHash<QString, qint64> unreadable; // stored rows (path -> version) that cannot be read back
    qint64 lastSeq = 0;
    qint64 dataVersion = -1;
    QFile notifyFile;
    // Set when the store is closing: waits for other processes' locks give up at once.
    std::atomic<bool> closing{false};
    BusyWait busy{&closing, {}}; // state of the connection's busy handler

    void openFile(const QString &dataDir);

    // The parsed fields of a stored row; the text column is read only when the cache misses.
    Map decoded(const QString &path, qint64 version, sqlite::Statement &row, int textColumn);
    const std::vector<CachedRow> &collectionRows(const QString &collection);
    DocumentSnapshot readDocument(const DocumentPath &path);
    QuerySnapshot runQuery(const Query &query);

    using Apply = std::function<std::optional<Map>(const Map *current, Timestamp now)>;
    void commit(const DocumentPath &path, bool readCurrent, const Apply &apply);
    void commitOnce(const DocumentPath &path, bool readCurrent, const Apply &apply);

    // Follows the change log from its current end.
    void startFollowing();
    // Reads the change log past the last look; with `onlyIfDataChanged`, only when another
    // connection committed since then. Throws StoreError when the file cannot be read now.
    Changes readChanges(bool onlyIfDataChanged);

    int turnstileFd() const { return notifyFile.isOpen() ? notifyFile.handle() : -1; }
    qint64 currentSeq() { return db.scalar("SELECT seq FROM sqlite_sequence WHERE name = 'changes'"); }
};

} // namespace

struct LocalStore::Impl {
    using Listener = ListenerRegistry::Listener;
    using ListenerPtr = ListenerRegistry::ListenerPtr;
    using Outcome = ListenerRegistry::Outcome;

    LocalStore *q = nullptr;
    Engine engine;
    std::shared_ptr<ListenerRegistry> registry = ListenerRegistry::create();
    std::unique_ptr<QFileSystemWatcher> watcher;
    std::unique_ptr<QTimer> poll;
    std::atomic<bool> checkQueued{false};
    std::atomic<bool> fullCheckWanted{false};
    SerialWorker worker; // last: its jobs use everything above

    ~Impl()
    {
        // Listeners end first; lock waits give up; the jobs still queued run (and fail fast if
        // they would wait) before the connection closes. Their results posted to the store
        // object are discarded with it.
        registry->close();
        engine.closing = true;
        poll.reset();
        watcher.reset();
        worker.finish();
    }

    // Runs `job` on the worker; the future holds its value or its exception.
    template<typename F>
    auto submit(F job)
    {
        using R = std::invoke_result_t<F &>;
        using T = std::conditional_t<std::is_void_v<R>, std::monostate, R>;
        auto promise = std::make_shared<QPromise<JobResult<T>>>();
        QFuture<JobResult<T>> future = promise->future();
        promise->start();
        worker.post([promise, job = std::move(job)]() mutable {
            JobResult<T> result;
            try {
                if constexpr (std::is_void_v<R>) {
                    job();
                    result.value.emplace();
                } else {
                    result.value.emplace(job());
                }
            } catch (...) {
                result.error = std::current_exception();
            }
            promise->addResult(std::move(result));
            promise->finish();
        });
        return future;
    }

    void attach(LocalStore *store);
    void watchNotifyFile();

    // On the worker: a commit, then a look at the change log for this store's listeners.
    void commit(const DocumentPath &path, bool readCurrent, const Engine::Apply &apply);

    Subscription addListener(const ListenerPtr &listener);
    // Queues a look at the change log on the worker (from any thread); `full` also reads the
    // log when no other connection committed (after a commit of this store).
    void scheduleCheck(bool full);
    // On the worker: reads the log, reads the state of every listener it concerns and posts
    // the results to the store's thread.
    void runCheck(bool onlyIfDataChanged);
    Outcome evaluate(const Listener &l);
    // On the store's thread.
    void deliverResults(const std::vector<ListenerPtr> &listeners, const std::vector<Outcome> &outcomes, bool initial);
};

void Engine::openFile(const QString &dataDir)
{
    const QString dir = QDir::cleanPath(QDir(dataDir).absolutePath());
    if (!QDir().mkpath(dir))
        throw StoreError(QStringLiteral("permission-denied"), dir + QStringLiteral(": cannot create the data folder"));
    file = dir + QStringLiteral("/zuvek.db");
    notifyPath = file + QStringLiteral(".notify");

    const Inspection found = inspect(file, notifyPath, &closing);
    notifyFile.setFileName(notifyPath);
    if (!notifyFile.open(QIODevice::ReadWrite | QIODevice::Unbuffered))
        qCWarning(lcLocalStore) << "cannot open" << notifyPath << notifyFile.errorString() << "- relying on polling";
    db.open(file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    sqlite3_busy_handler(db.handle(), busyHandler, &busy);
    {
        // A rollback journal rather than WAL: concurrent writers from several processes stay
        // safe without the WAL-index shared memory. FULL sync makes each commit durable.
        Turnstile turn(turnstileFd(), file, &closing);
        db.exec("PRAGMA journal_mode = DELETE");
        db.exec("PRAGMA synchronous = FULL");
    }

    bool blank = false;
    try {
        ReadTransaction read(db, turnstileFd(), &closing); // a hot journal of a dead writer is rolled back here
        if (found == Inspection::OursWithHotJournal) {
            const QString problems = quickCheck(db.handle());
            if (!problems.isEmpty())
                throw refused(file, QStringLiteral("the database is damaged (%1)").arg(problems));
        }
        blank = db.scalar("PRAGMA application_id") != kApplicationId;
    } catch (const CheckFailed &e) {
        throw refused(file, QStringLiteral("the database is damaged (%1)").arg(e.message));
    }
    if (blank) {
        WriteTransaction tx(db, turnstileFd(), &closing);
        const qint64 id = db.scalar("PRAGMA application_id"); // another process may have set it up meanwhile
        if (id != kApplicationId) {
            if (id != 0 || db.scalar("SELECT count(*) FROM sqlite_master") > 0)
                throw refused(file, foreignReason());
            db.exec(kSchema);
            // Constants of this program, not outside input.
            db.exec(QStringLiteral("PRAGMA application_id = %1; PRAGMA user_version = %2")
                        .arg(kApplicationId).arg(kSchemaVersion).toUtf8().constData());
        }
        tx.commit();
    }
    ReadTransaction read(db, turnstileFd(), &closing);
    lastSeq = currentSeq();
}

void LocalStore::Impl::attach(LocalStore *store)
{
    q = store;
    watcher = std::make_unique<QFileSystemWatcher>();
    QObject::connect(watcher.get(), &QFileSystemWatcher::fileChanged, q, [this] { scheduleCheck(true); });
    watchNotifyFile();
    poll = std::make_unique<QTimer>();
    poll->setInterval(kPollIntervalMs);
    QObject::connect(poll.get(), &QTimer::timeout, q, [this] {
        if (registry->empty()) {
            poll->stop();
            return;
        }
        watchNotifyFile();
        scheduleCheck(false);
    });
}

void LocalStore::Impl::watchNotifyFile()
{
    if (watcher->files().isEmpty() && QFileInfo::exists(engine.notifyPath))
        watcher->addPath(engine.notifyPath);
}

Map Engine::decoded(const QString &path, qint64 version, sqlite::Statement &row, int textColumn)
{
    auto it = cache.constFind(path);
    if (it != cache.cend() && it->version == version)
        return it->data;
    Map data = local::parseStored(path, row.bytes(textColumn));
    if (size_t(cache.size()) >= kCacheLimit)
        cache.clear();
    cache.insert(path, CachedDocument{version, data});
    return data;
}

DocumentSnapshot Engine::readDocument(const DocumentPath &path)
{
    ReadTransaction read(db, turnstileFd(), &closing);
    DocumentSnapshot snapshot;
    snapshot.path = path;
    const QString key = path.toString();
    sqlite::Use s(db.cached("SELECT version, data FROM documents WHERE path = ?1"));
    s->bind(1, key);
    if (s->step()) {
        snapshot.exists = true;
        snapshot.data = decoded(key, s->int64(0), *s, 1);
    }
    return snapshot;
}

const std::vector<Engine::CachedRow> &Engine::collectionRows(const QString &collection)
{
    qint64 version = 0;
    {
        sqlite::Use s(db.cached("SELECT version FROM collections WHERE path = ?1"));
        s->bind(1, collection);
        if (s->step())
            version = s->int64(0);
    }
    auto found = collectionCache.find(collection);
    if (found != collectionCache.end() && found->version == version)
        return found->rows;

    // List (path, version) from the index alone, in path order, and walk the cached rows
    // alongside: unchanged documents are kept, only new or changed ones are read and parsed.
    std::vector<CachedRow> old;
    if (found != collectionCache.end())
        old = std::move(found->rows);
    std::vector<CachedRow> fresh;
    fresh.reserve(old.size() + 1);
    size_t j = 0;
    auto view = [](const QByteArray &b) { return std::string_view(b.constData(), size_t(b.size())); };
    sqlite::Use s(db.cached("SELECT path, version FROM documents WHERE collection = ?1 ORDER BY path"));
    s->bind(1, collection);
    while (s->step()) {
        const std::string_view path = s->textView(0); // byte order, as SQLite's BINARY collation
        const qint64 rowVersion = s->int64(1);
        while (j < old.size() && view(old[j].path) < path)
            ++j;
        if (j < old.size() && view(old[j].path) == path && old[j].version == rowVersion) {
            fresh.push_back(std::move(old[j++]));
            continue;
        }
        const QByteArray utf8(path.data(), qsizetype(path.size()));
        const QString key = QString::fromUtf8(utf8);
        if (unreadable.value(key, -1) == rowVersion)
            continue; // known to be unreadable, and not written since
        sqlite::Use one(db.cached("SELECT version, data FROM documents WHERE path = ?1"));
        one->bind(1, utf8);
        if (!one->step())
            continue;
        try {
            fresh.push_back(CachedRow{utf8, key.mid(key.lastIndexOf(QLatin1Char('/')) + 1), rowVersion,
                                      decoded(key, one->int64(0), *one, 1)});
            unreadable.remove(key);
        } catch (const StoreError &e) {
            if (e.code() != QLatin1String("data-loss"))
                throw;
            // One damaged document does not take its collection down: queries and listeners
            // go on without it (reading it alone still fails). Its contents stay out of the log.
            qCWarning(lcLocalStore).noquote() << "left out of query results:" << key << "cannot be read back";
            unreadable.insert(key, rowVersion);
        }
    }

    size_t total = fresh.size();
    for (auto it = collectionCache.cbegin(); it != collectionCache.cend(); ++it)
        total += it->rows.size();
    if (total > kCacheLimit)
        collectionCache.clear();
    CachedCollection &slot = collectionCache[collection];
    slot.rows = std::move(fresh);
    slot.version = version;
    return slot.rows;
}

QuerySnapshot Engine::runQuery(const Query &query)
{
    validateQuery(query);
    std::vector<const CachedRow *> picked;
    {
        ReadTransaction read(db, turnstileFd(), &closing);
        // The direct children only, already in document id order (SQLite sorts the paths by
        // their UTF-8 bytes, as the ids are compared).
        picked = selectDocuments(
            query, collectionRows(query.collection.toString()), [](const CachedRow &r) -> const QString & { return r.id; },
            [](const CachedRow &r) -> const Map & { return r.data; });
    }
    QuerySnapshot result;
    result.documents.reserve(qsizetype(picked.size()));
    for (const CachedRow *row : picked)
        result.documents.append(DocumentSnapshot{DocumentPath(QString::fromUtf8(row->path)), true, row->data, false});
    return result;
}

void Engine::commit(const DocumentPath &path, bool readCurrent, const Apply &apply)
{
    // The busy handler waits for other processes' locks. SQLite reports "busy" without
    // waiting where waiting could deadlock (or while another process rolls back a dead
    // writer's journal): such a write is tried again from the start.
    for (int attempt = 1;; ++attempt) {
        const auto started = std::chrono::steady_clock::now();
        try {
            commitOnce(path, readCurrent, apply);
            break;
        } catch (const StoreError &e) {
            if (closing && e.code() == QLatin1String("unavailable"))
                throw closedError(); // the busy handler gave up because the store is closing
            const bool quick = std::chrono::steady_clock::now() - started < std::chrono::seconds(1);
            if (e.code() != QLatin1String("unavailable") || !quick || attempt == 5)
                throw;
            qCWarning(lcLocalStore) << "retrying a write after" << e.message();
            std::this_thread::sleep_for(std::chrono::milliseconds(attempt));
        }
    }
}

void Engine::commitOnce(const DocumentPath &path, bool readCurrent, const Apply &apply)
{
    static const Map noFields;
    const QString key = path.toString();
    WriteTransaction tx(db, turnstileFd(), &closing);
    const Timestamp now = Timestamp::now();

    bool exists = false;
    Map current;
    {
        sqlite::Use s(db.cached("SELECT version, data FROM documents WHERE path = ?1"));
        s->bind(1, key);
        if (s->step()) {
            exists = true;
            if (readCurrent)
                current = decoded(key, s->int64(0), *s, 1);
        }
    }
    const std::optional<Map> next = apply(exists ? (readCurrent ? &current : &noFields) : nullptr, now);
    if (!next && !exists)
        return; // deleting a missing document changes nothing
    if (next)
        mutation::checkLimits(*next, true);
    QByteArray text;
    if (next)
        text = local::storedForm(*next);

    const QString collection = path.parent().toString();
    {
        sqlite::Use s(db.cached("INSERT INTO changes (path, collection) VALUES (?1, ?2)"));
        s->bind(1, key).bind(2, collection).step();
    }
    const qint64 seq = sqlite3_last_insert_rowid(db.handle());
    {
        sqlite::Use s(db.cached("INSERT INTO collections (path, version) VALUES (?1, ?2) "
                                "ON CONFLICT (path) DO UPDATE SET version = excluded.version"));
        s->bind(1, collection).bind(2, seq).step();
    }
    if (next) {
        sqlite::Use s(db.cached(
            "INSERT INTO documents (path, collection, version, create_time, update_time, data) "
            "VALUES (?1, ?2, ?3, ?4, ?4, ?5) ON CONFLICT (path) DO UPDATE SET "
            "version = excluded.version, update_time = excluded.update_time, data = excluded.data"));
        s->bind(1, key).bind(2, collection).bind(3, seq).bind(4, now.micros).bind(5, text).step();
    } else {
        sqlite::Use s(db.cached("DELETE FROM documents WHERE path = ?1"));
        s->bind(1, key).step();
    }
    if (seq % kPruneEvery == 0) {
        sqlite::Use s(db.cached("DELETE FROM changes WHERE seq <= ?1"));
        s->bind(1, seq - kKeepChanges).step();
    }
    tx.commit();
    if (notifyFile.isOpen()) {
        // Wakes the file watchers of other processes now that the commit is visible.
        notifyFile.seek(0);
        notifyFile.write("1", 1);
    }

    if (next)
        cache.insert(key, CachedDocument{seq, *next});
    else
        cache.remove(key);
}

void Engine::startFollowing()
{
    // Changes before now are in the listeners' first snapshots; follow the log from here on.
    ReadTransaction read(db, turnstileFd(), &closing);
    lastSeq = currentSeq();
    dataVersion = db.scalar("PRAGMA data_version");
}

Engine::Changes Engine::readChanges(bool onlyIfDataChanged)
{
    Changes changes;
    ReadTransaction read(db, turnstileFd(), &closing);
    // Changes only when another connection committed since the last look.
    const qint64 version = db.scalar("PRAGMA data_version");
    if (onlyIfDataChanged && version == dataVersion)
        return changes;
    const qint64 newest = currentSeq();
    if (newest == lastSeq) {
        dataVersion = version;
        return changes;
    }
    if (newest < lastSeq)
        changes.everything = true; // the log started over (the file was replaced)
    qint64 expected = lastSeq + 1;
    qint64 seen = lastSeq;
    sqlite::Use s(db.cached("SELECT seq, path, collection FROM changes WHERE seq > ?1 ORDER BY seq"));
    s->bind(1, lastSeq);
    while (s->step()) {
        seen = s->int64(0);
        if (seen != expected)
            changes.everything = true; // entries were pruned before this process read them
        expected = seen + 1;
        changes.documents.insert(s->text(1));
        changes.collections.insert(s->text(2));
    }
    if (seen < newest)
        changes.everything = true;
    lastSeq = std::max(seen, newest);
    dataVersion = version; // only once the log was read: a failed look is repeated by the poll
    return changes;
}

void LocalStore::Impl::commit(const DocumentPath &path, bool readCurrent, const Engine::Apply &apply)
{
    engine.commit(path, readCurrent, apply);
    scheduleCheck(true);
}

Subscription LocalStore::Impl::addListener(const ListenerPtr &listener)
{
    const bool first = registry->empty();
    Subscription handle = registry->add(listener);
    if (first) {
        worker.post([this] {
            try {
                engine.startFollowing();
            } catch (const StoreError &e) {
                qCWarning(lcLocalStore) << e.what();
            }
        });
        poll->start();
    }
    // The first snapshot is read on the worker and always delivered from the event loop.
    worker.post([this, listener] {
        if (!listener->active)
            return;
        std::vector<Outcome> outcome{evaluate(*listener)};
        QMetaObject::invokeMethod(q, [this, listener, outcome = std::move(outcome)] {
            deliverResults({listener}, outcome, true);
        }, Qt::QueuedConnection);
    });
    return handle;
}

void LocalStore::Impl::scheduleCheck(bool full)
{
    if (full)
        fullCheckWanted = true;
    if (checkQueued.exchange(true))
        return;
    worker.post([this] {
        checkQueued = false;
        runCheck(!fullCheckWanted.exchange(false));
    });
}

void LocalStore::Impl::runCheck(bool onlyIfDataChanged)
{
    if (engine.closing || registry->empty())
        return;
    Engine::Changes changes;
    try {
        changes = engine.readChanges(onlyIfDataChanged);
    } catch (const StoreError &e) {
        // Busy or a passing I/O problem: the next notification or poll tries again.
        qCWarning(lcLocalStore) << "reading the change log failed:" << e.what();
        return;
    }
    if (!changes.any())
        return;
    std::vector<ListenerPtr> affected;
    std::vector<Outcome> outcomes;
    for (const ListenerPtr &l : registry->listeners()) {
        const bool hit = changes.everything
            || (l->document && changes.documents.contains(l->document->toString()))
            || (l->query && changes.collections.contains(l->query->collection.toString()));
        if (!hit || !l->active)
            continue;
        affected.push_back(l);
        outcomes.push_back(evaluate(*l));
    }
    if (affected.empty())
        return;
    QMetaObject::invokeMethod(q, [this, affected = std::move(affected), outcomes = std::move(outcomes)] {
        deliverResults(affected, outcomes, false);
    }, Qt::QueuedConnection);
}

ListenerRegistry::Outcome LocalStore::Impl::evaluate(const Listener &l)
{
    try {
        if (l.document)
            return engine.readDocument(*l.document);
        return engine.runQuery(*l.query);
    } catch (const StoreError &e) {
        return e;
    }
}

void LocalStore::Impl::deliverResults(const std::vector<ListenerPtr> &listeners, const std::vector<Outcome> &outcomes, bool initial)
{
    // A callback may destroy the store: the registry (held by deliver) stops telling anyone,
    // and nothing of the store is touched afterwards.
    std::shared_ptr<ListenerRegistry> keep = registry;
    keep->deliver(listeners, [&](Listener &l) -> Outcome {
        if (!initial && !l.delivered)
            return {}; // its first snapshot is still on its way and will be at least as new
        for (size_t i = 0; i < listeners.size(); ++i)
            if (listeners[i].get() == &l)
                return outcomes[i];
        return {};
    });
}

// ---- LocalStore ----

std::unique_ptr<LocalStore> LocalStore::open(const QString &dataDir, QObject *parent)
{
    auto impl = std::make_unique<Impl>();
    // Opening waits for the result: a file that cannot be used is refused right here. The
    // connection is made and set up on the worker, as all later SQLite work is.
    Engine *engine = &impl->engine;
    QFuture<JobResult<std::monostate>> opened = impl->submit([engine, dataDir] { engine->openFile(dataDir); });
    opened.waitForFinished();
    opened.result().take();
    return std::unique_ptr<LocalStore>(new LocalStore(std::move(impl), parent));
}

LocalStore::LocalStore(std::unique_ptr<Impl> impl, QObject *parent) : DocumentStore(parent), d(std::move(impl))
{
    d->attach(this);
}

LocalStore::~LocalStore() = default;

QString LocalStore::filePath() const
{
    return d->engine.file;
}

// The coroutines below hand their work to the worker and touch nothing of the store once
// they resume: the store may have been destroyed meanwhile.

QCoro::Task<DocumentSnapshot> LocalStore::get(DocumentPath path)
{
    Engine *engine = &d->engine;
    QFuture<JobResult<DocumentSnapshot>> job = d->submit([engine, path] { return engine->readDocument(path); });
    JobResult<DocumentSnapshot> result = co_await job;
    co_return result.take();
}

QCoro::Task<QuerySnapshot> LocalStore::query(Query query)
{
    validateQuery(query);
    Engine *engine = &d->engine;
    QFuture<JobResult<QuerySnapshot>> job = d->submit([engine, query] { return engine->runQuery(query); });
    JobResult<QuerySnapshot> result = co_await job;
    co_return result.take();
}

QCoro::Task<> LocalStore::set(DocumentPath path, Map data)
{
    mutation::checkLimits(mutation::applySet(data, {}), true); // refuses bad input before taking the write lock
    Impl *impl = d.get();
    QFuture<JobResult<std::monostate>> job = d->submit([impl, path, data] {
        impl->commit(path, false, [&](const Map *, Timestamp now) { return mutation::applySet(data, now); });
    });
    JobResult<std::monostate> result = co_await job;
    result.take();
}

QCoro::Task<> LocalStore::setMerge(DocumentPath path, Map data)
{
    mutation::applyMerge({}, data, {});
    Impl *impl = d.get();
    QFuture<JobResult<std::monostate>> job = d->submit([impl, path, data] {
        impl->commit(path, true, [&](const Map *current, Timestamp now) {
            return mutation::applyMerge(current ? *current : Map(), data, now);
        });
    });
    JobResult<std::monostate> result = co_await job;
    result.take();
}

QCoro::Task<> LocalStore::update(DocumentPath path, FieldUpdates updates)
{
    mutation::applyUpdate({}, updates, {});
    Impl *impl = d.get();
    QFuture<JobResult<std::monostate>> job = d->submit([impl, path, updates] {
        impl->commit(path, true, [&](const Map *current, Timestamp now) -> std::optional<Map> {
            if (!current)
                throw StoreError(QStringLiteral("not-found"), QStringLiteral("No document to update: ") + path.toString());
            return mutation::applyUpdate(*current, updates, now);
        });
    });
    JobResult<std::monostate> result = co_await job;
    result.take();
}

QCoro::Task<DocumentPath> LocalStore::add(CollectionPath collection, Map data)
{
    mutation::checkLimits(mutation::applySet(data, {}), true);
    Impl *impl = d.get();
    QFuture<JobResult<DocumentPath>> job = d->submit([impl, collection, data] {
        struct IdTaken {};
        for (int attempt = 1;; ++attempt) {
            const DocumentPath path = collection.document(generateId());
            try {
                impl->commit(path, false, [&](const Map *current, Timestamp now) -> std::optional<Map> {
                    if (current)
                        throw IdTaken{}; // rolls back; another id is drawn
                    return mutation::applySet(data, now);
                });
                return path;
            } catch (const IdTaken &) {
                if (attempt == 5)
                    throw StoreError(QStringLiteral("internal"), QStringLiteral("could not find an unused document id"));
            }
        }
    });
    JobResult<DocumentPath> result = co_await job;
    co_return result.take();
}

QCoro::Task<> LocalStore::remove(DocumentPath path)
{
    Impl *impl = d.get();
    QFuture<JobResult<std::monostate>> job = d->submit([impl, path] {
        impl->commit(path, false, [](const Map *, Timestamp) { return std::optional<Map>(); });
    });
    JobResult<std::monostate> result = co_await job;
    result.take();
}

Subscription LocalStore::listen(DocumentPath path, DocumentCallback onSnapshot, ErrorCallback onError)
{
    return d->addListener(ListenerRegistry::documentListener(std::move(path), std::move(onSnapshot), std::move(onError)));
}

Subscription LocalStore::listen(Query query, QueryCallback onSnapshot, ErrorCallback onError)
{
    return d->addListener(ListenerRegistry::queryListener(std::move(query), std::move(onSnapshot), std::move(onError)));
}

} // namespace zuvek::docstore
