#pragma once
// The cloud document store: Cloud Firestore's v1 API over gRPC. Reads are BatchGetDocuments
// and RunQuery; writes are Commit calls sent one after another; every live listener is a
// target on one shared Listen stream, which resumes with the targets' resume tokens after a
// reconnect (1 s, ×1.5, at most 60 s apart). Own writes are shown to listeners at once,
// flagged pending, and taken back if the service refuses them.
//
// With a cache folder and a signed-in user (setUser), the store keeps a local cache of that
// user (localcache.h): listeners start from the last state seen (fromCache) and resume
// their targets where they left off, one-time reads fall back to it while the service is
// unreachable, and writes wait in a queue in the file until the service confirms them, across
// restarts and shared with the user's other processes.

#include "docstore/documentstore.h"
#include "docstore/offlinestore.h"

#include <functional>
#include <memory>

namespace zuvek::docstore {

// Time for the cloud store's own checks (a listen target that stays silent): the steady
// clock and Qt timers unless a test supplies a clock it advances by hand.
class StoreClock {
public:
    virtual ~StoreClock() = default;
    // Milliseconds on a monotonic clock.
    virtual qint64 nowMs() const = 0;
    // Calls `onTick` every `intervalMs` on `context`'s thread until the handle is reset or
    // `context` is destroyed. The handle may be reset from inside `onTick`.
    virtual Subscription every(int intervalMs, QObject *context, std::function<void()> onTick) = 0;

    static std::shared_ptr<StoreClock> system();
};

struct FirestoreOptions {
    QString projectId;
    QString databaseId = QStringLiteral("(default)");
    // host:port of the service ("firestore.googleapis.com:443") or of an emulator.
    QString host = QStringLiteral("firestore.googleapis.com:443");
    bool tls = true;
    // The bearer token for the next call: the signed-in user's ID token, an empty text for
    // none. `forceRefresh` is set after the service refused the previous token. The token
    // may throw; the call then goes without one.
    std::function<QCoro::Task<QString>(bool forceRefresh)> token;
    // Also raise snapshots that differ from the previous one only in hasPendingWrites
    // (a write confirmed by the service).
    bool includeMetadataChanges = false;
    int callTimeoutMs = 60000;
    // Null: the system clock.
    std::shared_ptr<StoreClock> clock;
    // The folder of the users' local caches (one file per project and user); empty: no
    // cache, pending writes are kept in memory only.
    QString cacheDir;
    // The size a cache is kept under by dropping what was least recently used (queued
    // writes are never dropped).
    qint64 cacheSizeBytes = qint64(100) * 1024 * 1024;
    // With a cache, a one-time read waits this long for the service before it answers from
    // the cache.
    int cacheFallbackMs = 10000;
};

namespace firestore { struct ListenFeed; }

class FirestoreStore : public DocumentStore, public OfflineStore {
    Q_OBJECT
public:
    explicit FirestoreStore(FirestoreOptions options, QObject *parent = nullptr);
    ~FirestoreStore() override;

    QCoro::Task<DocumentSnapshot> get(DocumentPath path) override;
    QCoro::Task<QuerySnapshot> query(Query query) override;
    QCoro::Task<> set(DocumentPath path, Map data) override;
    QCoro::Task<> setMerge(DocumentPath path, Map data) override;
    QCoro::Task<> update(DocumentPath path, FieldUpdates updates) override;
    using DocumentStore::update;
    QCoro::Task<DocumentPath> add(CollectionPath collection, Map data) override;
    QCoro::Task<> remove(DocumentPath path) override;
    QCoro::Task<> commit(QList<Write> writes) override;

    Subscription listen(DocumentPath path, DocumentCallback onSnapshot, ErrorCallback onError = {}) override;
    Subscription listen(Query query, QueryCallback onSnapshot, ErrorCallback onError = {}) override;

    // The signed-in user changed: the Listen stream starts again with the new token.
    void credentialsChanged();

    // The user now signed in (empty: none). Opens that user's cache and sends the writes
    // queued in it. A sign-out (a user followed by none) removes the user's cache and the
    // writes still queued in it, which are lost (logged), unless another process of the
    // user has the cache open.
    void setUser(const QString &uid);
    // The open cache file; empty without one.
    QString cacheFile() const;

    void setWritesReturnWhenQueued(bool queuedOnly) override;
    QCoro::Task<QList<QueuedWriteReport>> sendQueued(int timeoutMs) override;
    int unsentWrites() const override;
    bool answeredFromCache() const override;
    QStringList pendingFields(const DocumentPath &path) const override;

    // For tests and diagnostics: how many times the Listen stream was opened.
    int listenStreamsOpened() const;

private:
    friend struct firestore::ListenFeed;
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace zuvek::docstore
