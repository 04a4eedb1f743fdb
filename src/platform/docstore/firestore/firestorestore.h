#pragma once
// The cloud document store: Cloud Firestore's v1 API over gRPC. Reads are BatchGetDocuments
// and RunQuery; writes are Commit calls sent one after another; every live listener is a
// target on one shared Listen stream, which resumes with the targets' resume tokens after a
// reconnect (1 s, ×1.5, at most 60 s apart). Own writes are shown to listeners at once,
// flagged pending, and taken back if the service refuses them.

#include "docstore/documentstore.h"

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
};

namespace firestore { struct ListenFeed; }

class FirestoreStore : public DocumentStore {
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

    // For tests and diagnostics: how many times the Listen stream was opened.
    int listenStreamsOpened() const;

private:
    friend struct firestore::ListenFeed;
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace zuvek::docstore
