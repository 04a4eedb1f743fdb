#pragma once
// The cloud store's local cache of one signed-in user in one project: an SQLite file in the
// data folder (private to the account) holding the documents last seen, each listen
// target's result with its resume token, and the queue of writes not yet confirmed by the
// service. Documents are kept in the embedded store's stored form.
//
// Several processes of the same user (the app and zuvekctl) open the same file. The queue is
// shared: whoever holds the send lock (a lock on a side file) sends every queued write in
// order, removes each once the service answered and records a refusal for the process that
// made the write. A write is removed from the queue in the same step as its answer is taken,
// so no two processes send it.

#include "docstore/mutations.h"
#include "docstore/sqlite.h"

#include <QByteArray>
#include <QString>

#include <map>
#include <optional>
#include <set>
#include <vector>

namespace zuvek::docstore::firestore {

// Writes the store has accepted and not yet seen confirmed, in order. Writes with the same
// `batch` go to the service together.
struct QueuedWrite {
    qint64 id = 0;
    qint64 batch = 0;
    Write write;
    Timestamp localTime;
};

// The length of the keys the store gives its targets (a digest of their definition). Files
// written before keyed targets by the whole definition; those targets are dropped when the
// file is opened, and their documents stay.
inline constexpr int kLocalCacheKeyBytes = 32;

// A listen target's result as last seen complete.
struct CachedTarget {
    std::map<QString, Map> docs;
    QByteArray resumeToken;
    Timestamp readTime;
};

// What a target's latest complete state changed, to be saved.
struct TargetSave {
    QByteArray key;
    // A documents target's documents: one of them missing from `docs` is kept as missing.
    const std::set<QString> *documents = nullptr;
    bool replaced = false;                // the whole result is `docs` (else only `changed`)
    const std::map<QString, Map> *docs = nullptr;
    std::set<QString> changed;            // keys whose entry in `docs` is new, changed or gone
    QByteArray resumeToken;
    Timestamp readTime;
};

class LocalCache {
public:
    // The cache of `uid` in `projectId` below the data folder's `cacheDir`.
    static QString fileFor(const QString &cacheDir, const QString &projectId, const QString &uid);
    // Removes the cache file and its side files, unless another process has it open
    // (the user is still signed in there): false then.
    static bool removeUnlessInUse(const QString &file);

    // Opens (creating, readable by the account alone) the file. Throws StoreError.
    LocalCache(const QString &file, qint64 sizeBound);
    ~LocalCache();
    LocalCache(const LocalCache &) = delete;
    LocalCache &operator=(const LocalCache &) = delete;

    const QString &file() const { return db_.file(); }

    // ---- documents and targets ----

    // nullopt: not known here; a known missing document is an inner nullopt.
    std::optional<std::optional<Map>> document(const DocumentPath &path);
    // The documents of `paths` known here (a known missing one as nullopt), in one transaction.
    std::map<QString, std::optional<Map>> documents(const std::set<QString> &paths);
    // The target's last saved state; it counts as used (for eviction) from now on.
    std::optional<CachedTarget> target(const QByteArray &key);
    // Saves the targets' new states in one transaction; then keeps the size bound, keeping
    // the targets of `kept` and their documents if it can.
    void save(const std::vector<TargetSave> &saves, const std::set<QByteArray> &kept);
    // A document read by a one-time read.
    void saveDocument(const DocumentPath &path, const std::optional<Map> &data);
    // Documents read together (nullopt: missing), in one transaction.
    void saveDocuments(const std::map<QString, std::optional<Map>> &docs);
    // Removes what the cache holds beyond its size bound: first documents in no target's
    // result, least recently read first; then whole targets not in `kept`, least recently
    // used first. Queued writes are never removed.
    void evict(const std::set<QByteArray> &kept);
    // The bytes of the file in use (pages holding data).
    qint64 usedBytes();

    // ---- the write queue ----

    // Stores `writes` at the end of the queue as one group; returns their ids.
    std::vector<qint64> enqueue(const QList<Write> &writes, Timestamp localTime);
    std::vector<QueuedWrite> queued();
    bool isQueued(qint64 id);
    // The service confirmed the write: it leaves the queue.
    void confirmed(qint64 id);
    // The service refused the write: it leaves the queue; the refusal is kept for the process
    // that waits for it (`takeRefusal`).
    void refused(qint64 id, const QString &code, const QString &message);
    // The refusal of a write that left the queue (taken once); nullopt when it was confirmed.
    std::optional<std::pair<QString, QString>> takeRefusal(qint64 id);

    // Only one process sends the queue: the holder of this lock. Not waited for.
    bool tryLockSending();
    void unlockSending();
    bool sending() const { return sendLockFd_ >= 0; }

private:
    // Records a read of the document (for eviction) with the next write.
    void touch(const QString &path);
    // Records the reads of `usedTargets_` and `usedDocuments_` in the current write transaction.
    void markUsed();
    void evictLocked(const std::set<QByteArray> &kept);

    sqlite::Database db_;
    qint64 sizeBound_;
    // Targets read since the last write, with when: marked as used (targets.used_at and their
    // documents' read_at) with the next write, or when the cache is closed.
    std::map<QByteArray, qint64> usedTargets_;
    std::map<QString, qint64> usedDocuments_; // documents read since the last write, with when
    int sendLockFd_ = -1;
    int inUseFd_ = -1; // a shared lock held while the file is open
};

} // namespace zuvek::docstore::firestore
