#pragma once
// The inside of the cloud document store, shared by the files that implement it:
// firestorestore.cpp (set-up, reads, the public calls), views.cpp (what listeners see: the
// service's state plus own pending writes), targets.cpp (one Listen target per listener),
// listenstream.cpp (the Listen stream's messages and reconnects) and writes.cpp (the queue
// of Commit calls).

#include "firestorestore.h"

#include "backoff.h"
#include "docstore/listeners.h"
#include "docstore/mutations.h"
#include "grpcclient.h"
#include "localcache.h"
#include "wire.h"

#include <QFuture>
#include <QLoggingCategory>
#include <QPromise>
#include <QTimer>

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

Q_DECLARE_LOGGING_CATEGORY(lcFirestore)

namespace zuvek::docstore::firestore {

// A target not current that has heard nothing about itself for this long makes the client
// open its listen stream again.
inline constexpr int kStallMs = 15000;
inline constexpr int kStallCheckMs = 2000;
// The most documents one documents target follows.
inline constexpr int kMaxTargetDocuments = 100;

// A document as this client knows it: not known at all, known to be missing, or found.
struct DocState {
    enum Kind { Unknown, Missing, Found } kind = Unknown;
    Map data;
};

struct WriteOutcome {
    bool ok = true;
    QString code;
    QString message;
};

struct PendingWrite {
    Write write;
    Timestamp localTime;   // stands in for the server's time until the write is confirmed
    v1::Write proto;
    // Writes queued by one commit() share a batch number and go in one Commit call; 0 for a
    // write of its own.
    quint64 batch = 0;
    bool acked = false;
    Timestamp commitTime;  // from the service, once acked
    Timestamp serverTime;  // the value of its server timestamps, once acked
    qint64 queueId = 0;    // its row in the cache's queue (0: kept in memory only)
    bool adopted = false;  // loaded from the queue: made before a restart or by another process
    std::shared_ptr<QPromise<WriteOutcome>> promise = std::make_shared<QPromise<WriteOutcome>>();

    const DocumentPath &path() const { return write.path; }
    void finish(WriteOutcome outcome)
    {
        promise->addResult(std::move(outcome));
        promise->finish();
    }
};
using WritePtr = std::shared_ptr<PendingWrite>;

// The write as the service takes it.
v1::Write wireWrite(const Names &names, const Write &write);
// The batch number of writes queued in the cache as the group `cacheBatch` (apart from the
// numbers of batches kept in memory only).
quint64 queuedBatch(qint64 cacheBatch);
// What a listener of a document or a query listens to (without id and resume token).
v1::Target targetDefinition(const Names &names, const std::set<QString> &documents);
v1::Target targetDefinition(const Names &names, const Query &query);

// The document after `w`, on top of `base`. Own writes use the time they were made for
// server timestamps until the service tells the real one.
DocState applyWrite(const PendingWrite &w, DocState base);

} // namespace zuvek::docstore::firestore

namespace zuvek::docstore {

using namespace firestore;

struct FirestoreStore::Impl {
    using Listener = ListenerRegistry::Listener;
    using ListenerPtr = ListenerRegistry::ListenerPtr;
    using Outcome = ListenerRegistry::Outcome;

    // One target of the Listen stream. Changes are gathered in `changes` and applied to
    // `docs` only at a consistent snapshot of the whole stream once the target is current,
    // so listeners never see a half-received state.
    //
    // A query target serves one query listener. A documents target follows up to
    // kMaxTargetDocuments documents for every listener of one of them: the document listeners
    // made in one turn of the event loop (a list's rows each following their document) join
    // one target, which goes to the service as one request at the end of that turn, so that
    // the service answers for all of them at once instead of target after target; a listener
    // of a document that a target already follows joins that target.
    struct Target {
        int id = 0;
        std::set<quint64> listeners;
        v1::Target definition; // what is listened to (id and resume token are added when sent)
        std::set<QString> documents; // a documents target: the paths it follows
        std::optional<Query> query;
        // A documents target that listeners still join: sent once this turn of the event loop ends.
        bool forming = false;
        // Formed, and its add request not sent yet: its cached state goes out first.
        bool addPending = false;
        // Documents of a target started from the cache that the cache knew nothing of: their
        // state is unknown until the service answers.
        std::set<QString> unknown;
        std::map<QString, Map> docs;                    // matching documents, by path
        std::map<QString, std::optional<Map>> changes;  // since the last snapshot (nullopt: gone)
        // The newest version (update or deletion time) received of each document: an older
        // one arriving later is stale and ignored (the emulator sometimes sends versions
        // out of order when a write races the target's registration).
        std::map<QString, Timestamp> versions;
        bool resetPending = false; // replace `docs` by `changes` at the next commit
        bool current = false;      // CURRENT received since the target was (re)added
        bool committed = false;    // `docs` holds a consistent state
        Timestamp readTime;        // of `docs`
        QByteArray resumeToken;    // of the committed state
        QByteArray pendingToken;   // of the gathered changes
        // Add and remove requests for this id on the current stream that the service has not
        // acknowledged yet. Until it has, messages for the id belong to an earlier
        // registration (before a re-listen) and are dropped.
        int unacknowledged = 0;
        qint64 heardAtMs = 0; // of the last add request or message naming this target (on the store's clock)
        QByteArray cacheKey;  // the definition, as the cache knows the target (cacheKeyOf)
        // A query target's listener keeps its last result and takes what changed since
        // (updateQueryResult): the documents the service changed, and the own writes that
        // applied at that result. `wholeChanged`: `docs` was replaced; evaluate in full.
        std::set<QString> touched;
        bool wholeChanged = true;
        struct AppliedWrite {
            std::weak_ptr<PendingWrite> write; // tells a write apart from a later one at the same address
            bool acked = false;
            Timestamp serverTime;
            QString key;
        };
        std::map<const PendingWrite *, AppliedWrite> appliedWrites;
        bool fromCache = false; // `docs` came from the cache; the service has not answered yet

        // Records `version` of the document `key` unless a newer one was received already.
        // An unknown time (zero) is always taken.
        bool takesVersion(const QString &key, Timestamp version)
        {
            if (version.micros == 0)
                return true;
            Timestamp &newest = versions[key];
            if (version < newest)
                return false;
            newest = version;
            return true;
        }

        bool covers(const DocumentPath &p) const
        {
            return query ? p.parent() == query->collection : documents.count(p.toString()) > 0;
        }
        size_t countAfterChanges() const
        {
            size_t n = resetPending ? 0 : docs.size();
            for (const auto &[path, change] : changes) {
                const bool had = !resetPending && docs.count(path);
                if (change && !had)
                    ++n;
                else if (!change && had)
                    --n;
            }
            return n;
        }
    };

    FirestoreStore *q = nullptr;
    FirestoreOptions options;
    Names names;
    Metadata baseMetadata;
    // The receiver of the stream's messages goes after the client: the client's destructor
    // joins its thread while the receiver can still take posted messages.
    std::unique_ptr<QObject> receiver = std::make_unique<QObject>();
    std::unique_ptr<GrpcClient> grpc;

    std::shared_ptr<ListenerRegistry> registry;
    std::map<int, Target> targets;
    std::map<quint64, int> targetOf; // listener id -> its target
    int nextTargetId = 1;

    std::shared_ptr<ListenStream> stream;
    QString streamToken; // the token the stream was opened with
    quint64 streamGeneration = 0;
    bool streamStarting = false;
    bool restartWanted = false;
    bool forceTokenRefresh = false;
    bool streamHeardFrom = false;
    int streamsOpened = 0;
    Backoff backoff;
    QTimer reconnectTimer;
    std::shared_ptr<StoreClock> clock;
    // Looks for targets whose complete state never came (see listenAgainWhereStalled); runs
    // while a stream is open and a target is not current.
    Subscription stallChecks;

    std::deque<WritePtr> writes; // in the order they were made; confirmed ones until seen on the stream
    bool pumping = false;
    bool raiseQueued = false;

    std::unique_ptr<LocalCache> cache; // of the signed-in user, when there is a cache folder
    QString cacheUid;
    quint64 cacheGeneration = 0;
    // While another process sends the queue: looks for its answers and for the lock.
    QTimer queueWatch;
    bool returnWhenQueued = false; // writes finish once queued and are not sent from here
    bool servedFromCache = false;  // a one-time read was answered from the cache
    RpcStatus lastSendFailure; // of the last attempt that did not reach the service

    // ---- set-up and calls (firestorestore.cpp) ----

    Impl(FirestoreStore *store, FirestoreOptions opts);
    ~Impl();
    Metadata metadata(const QString &token) const;
    // The deadline of a one-time read: short enough with a cache to fall back to it.
    int readTimeoutMs() const { return cache ? std::min(options.callTimeoutMs, options.cacheFallbackMs) : options.callTimeoutMs; }
    QCoro::Task<QString> fetchToken(bool force);

    // One-time reads of documents asked for in one turn of the event loop, sent together in
    // calls of up to kMaxReadBatch documents.
    struct ReadAnswer {
        RpcStatus status{grpc::StatusCode::CANCELLED, QStringLiteral("the store was closed")};
        std::map<QString, std::optional<Map>> docs; // found, or nullopt: missing
        Timestamp readTime;
    };
    struct ReadBatch {
        std::vector<DocumentPath> paths;
        std::set<QString> keys;
        std::shared_ptr<QPromise<ReadAnswer>> promise = std::make_shared<QPromise<ReadAnswer>>();
    };
    // Calls of a few documents each: the service answers several calls at once, and a
    // call of one document costs nearly as much as one of twenty-five (measured on the
    // emulator: 500 reads take 1.0 s as calls of 25, 2.5 s as calls of 1, 2.7-6 s as one call).
    static constexpr int kMaxReadBatch = 25;
    std::shared_ptr<ReadBatch> formingRead;
    // The batch `path` is read in (sent at the end of this turn of the event loop).
    std::shared_ptr<ReadBatch> readBatchFor(const DocumentPath &path);
    QCoro::Task<> sendReads(std::shared_ptr<ReadBatch> batch);
    // One document in a call of its own.
    QCoro::Task<DocumentSnapshot> readAlone(DocumentPath path);

    // ---- views (views.cpp) ----

    // What this client knows of `path` from the committed state of its targets.
    DocState knownState(const DocumentPath &path, const Target *preferred) const;
    // The own writes that a state read at `readTime` does not contain yet.
    bool writeApplies(const PendingWrite &w, std::optional<Timestamp> readTime) const;
    DocumentSnapshot documentView(const DocumentPath &path, DocState base, std::optional<Timestamp> readTime) const;
    // The query's result from the service's documents plus own writes. nullopt when a
    // limited result cannot be completed locally (an own write pushed a document out and
    // the next one is not known): the service's answer is awaited instead.
    std::optional<QuerySnapshot> queryView(const Query &query, const std::map<QString, Map> &serverDocs,
                                           std::optional<Timestamp> readTime, const Target *target) const;
    // The view of the query listener `l` of target `t`, worked out from its last result and
    // what changed since, in full only where that cannot tell it.
    std::optional<QuerySnapshot> incrementalQueryView(Listener &l, Target &t) const;
    // Delivers the current view to each listener whose view changed (or that has seen
    // nothing yet). Callbacks may end subscriptions or destroy the store.
    void deliver(const std::vector<ListenerPtr> &batch);
    // Own writes changed: listeners see it from the event loop, once per batch of changes.
    void scheduleRaise();

    // ---- targets (targets.cpp) ----

    Subscription addListener(const ListenerPtr &l);
    // Sends the documents targets formed in this turn of the event loop.
    void sendFormed();
    bool sendFormedQueued = false;
    // A listener's handle ended it: its target goes with its last listener.
    void removeListener(quint64 listenerId);
    // The service ended a target: its listeners hear `error` and end.
    void failTarget(int targetId, const StoreError &error);
    // The service refused a documents target: each of its documents is followed by a target
    // of its own from here on.
    void splitTarget(int targetId);
    void sendAdd(Target &t);
    // A target that is not current and has heard nothing about itself for a while: the
    // service took the request but never completed its state (the Firestore emulator does
    // this now and then when writes race the registration, and then stays silent on that
    // stream for good). The stream is opened again, resuming every target.
    void listenAgainWhereStalled();
    // The target `id` when messages for it are about its current registration.
    Target *following(int id);
    std::vector<int> idsOf(const google::protobuf::RepeatedField<int32_t> &ids) const;

    // ---- listenstream (listenstream.cpp) ----

    void ensureStream();
    QCoro::Task<> startStream();
    // The credentials changed: the stream is opened again if the token for a call is no longer
    // the one it was opened with (not after a sign-in whose token opened it).
    QCoro::Task<> listenAgainIfTokenChanged();
    void onClosed(const RpcStatus &status);
    // A message of the Listen stream. One the client cannot read (a time out of range) ends
    // the stream as an undecodable message does in gRPC: it is opened again after a pause.
    void receive(const v1::ListenResponse &m);
    void onMessage(const v1::ListenResponse &m);
    void markHeard(const v1::ListenResponse &m);
    void removeFromTargets(const std::string &name, const google::protobuf::RepeatedField<int32_t> &ids, Timestamp at);
    void onExistenceFilter(const v1::ExistenceFilter &f);
    void onTargetChange(const v1::TargetChange &c);
    // The whole stream reached a consistent state at `readTime`: current targets take their
    // gathered changes, confirmed writes that the state now contains are dropped, and the
    // listeners whose view changed are told.
    void onConsistentSnapshot(Timestamp readTime);

    // ---- the local cache (cache.cpp) ----

    void setUser(const QString &uid);
    void closeCache(const QString &reason);
    // A target's definition in the cache's words: a digest of it (kLocalCacheKeyBytes).
    static QByteArray cacheKeyOf(const v1::Target &definition);
    // Gives a target not yet complete the state the cache holds for it; true if it had one.
    bool fillFromCache(Target &t);
    // Saves the targets' complete states (after a consistent snapshot). Failures are logged.
    void saveToCache(const std::vector<TargetSave> &saves);
    // Targets whose committed state the cache does not have yet, with what changed since the
    // state it has.
    struct Unsaved {
        bool replaced = false;
        std::set<QString> changed;
    };
    std::map<int, Unsaved> unsaved;
    bool saveQueued = false;
    // A consistent snapshot's new states are saved from the event loop once the listeners have
    // them (writing a household's hundred documents takes the UI thread about 10 ms), the
    // changes of several snapshots in one transaction.
    void saveSoon();
    // Saves the unsaved states now (before the cache closes or a target with one goes).
    void saveUnsaved();
    // Brings the in-memory queue in line with the cache's: writes queued by other processes
    // (or before a restart) are added, shown as pending; own writes that another process
    // sent are settled with their answer.
    void syncQueue();
    std::optional<DocumentSnapshot> cachedDocument(const DocumentPath &path);
    std::optional<QuerySnapshot> cachedQuery(const Query &query);

    // ---- writes (writes.cpp) ----

    // Queues the writes (one write, or the writes of one batch) and starts sending.
    std::vector<QFuture<WriteOutcome>> enqueue(const std::vector<WritePtr> &batch);
    bool coveredByTarget(const DocumentPath &p) const;
    WritePtr nextUnconfirmed() const;
    // The writes that go in one Commit call with `first`: its batch, in order.
    std::vector<WritePtr> commitGroup(const WritePtr &first) const;
    // Sends the writes one at a time, in order; a write the service could not take for a
    // passing reason (unreachable, overloaded) is sent again after a pause.
    QCoro::Task<> pump();
    // While another process holds the send lock: settles own writes it answered and takes
    // over the sending once the lock is free.
    void watchQueue();
    // The service took `w`, the `index`th write of the Commit call that `response` answers.
    // Throws StoreError("internal") for an unreadable answer, before anything changed.
    void confirm(const WritePtr &w, const v1::CommitResponse &response, int index);
    void refuse(const WritePtr &w, const RpcStatus &status);
    // Every write operation of the store: checks `write` as the embedded store does, shows it
    // to the listeners at once, queues it behind the earlier writes and finishes with the
    // service's answer (StoreError when refused). Touches nothing of the store once the
    // answer came: the store may be gone by then.
    QCoro::Task<> submit(Write write);
    // The same for the writes of one batch: one Commit call, one outcome.
    QCoro::Task<> submitBatch(QList<Write> writes);
    quint64 nextBatch = 1;
};

} // namespace zuvek::docstore
