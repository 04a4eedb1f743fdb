#include "firestorestore.h"

#include "backoff.h"
#include "docstore/listeners.h"
#include "docstore/local/mutations.h"
#include "grpcclient.h"
#include "listenfeed.h"
#include "wire.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTimer>
#include <QLoggingCategory>
#include <QPointer>
#include <QElapsedTimer>
#include <QPromise>
#include <QTimer>

#include <deque>
#include <map>
#include <set>

Q_LOGGING_CATEGORY(lcFirestore, "zuvek.docstore.firestore", QtInfoMsg)

namespace zuvek::docstore {

using namespace firestore;

namespace {

// A target not current that has heard nothing about itself for this long makes the client
// open its listen stream again.
constexpr int kStallMs = 15000;
constexpr int kStallCheckMs = 2000;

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
    enum Kind { Set, Merge, Update, Delete };
    Kind kind = Set;
    DocumentPath path;
    Map data;
    FieldUpdates updates;
    Timestamp localTime;   // stands in for the server's time until the write is confirmed
    v1::Write proto;
    bool acked = false;
    Timestamp commitTime;  // from the service, once acked
    Timestamp serverTime;  // the value of its server timestamps, once acked
    std::shared_ptr<QPromise<WriteOutcome>> promise = std::make_shared<QPromise<WriteOutcome>>();

    void finish(WriteOutcome outcome)
    {
        promise->addResult(std::move(outcome));
        promise->finish();
    }
};
using WritePtr = std::shared_ptr<PendingWrite>;

// The document after `w`, on top of `base`. Own writes use the time they were made for
// server timestamps until the service tells the real one.
DocState applyWrite(const PendingWrite &w, DocState base)
{
    const Timestamp t = w.acked ? w.serverTime : w.localTime;
    switch (w.kind) {
    case PendingWrite::Set:
        return DocState{DocState::Found, mutation::applySet(w.data, t)};
    case PendingWrite::Merge:
        // A merge onto a document this client has not seen shows the merged fields alone.
        return DocState{DocState::Found, mutation::applyMerge(base.kind == DocState::Found ? base.data : Map(), w.data, t)};
    case PendingWrite::Update:
        // An update needs the document to exist; on an unknown one it shows nothing yet.
        if (base.kind != DocState::Found)
            return base;
        return DocState{DocState::Found, mutation::applyUpdate(base.data, w.updates, t)};
    case PendingWrite::Delete:
        return DocState{DocState::Missing, {}};
    }
    return base;
}

bool isTransientWriteError(grpc::StatusCode code)
{
    switch (code) {
    case grpc::StatusCode::DEADLINE_EXCEEDED:
    case grpc::StatusCode::RESOURCE_EXHAUSTED:
    case grpc::StatusCode::ABORTED:
    case grpc::StatusCode::UNAVAILABLE:
        return true;
    default:
        return false;
    }
}

StoreError storeError(const RpcStatus &s)
{
    return StoreError(statusCodeName(s.code), s.message);
}

class SystemClock : public StoreClock {
public:
    SystemClock() { started_.start(); }
    qint64 nowMs() const override { return started_.elapsed(); }
    Subscription every(int intervalMs, QObject *context, std::function<void()> onTick) override
    {
        auto *timer = new QTimer(context);
        timer->setInterval(intervalMs);
        QObject::connect(timer, &QTimer::timeout, context, std::move(onTick));
        timer->start();
        return Subscription([timer = QPointer<QTimer>(timer)] {
            if (timer) {
                timer->stop();
                timer->deleteLater(); // may be inside its own timeout
            }
        });
    }

private:
    QElapsedTimer started_;
};

const QString &idOf(const DocumentSnapshot &d)
{
    return d.path.segments().last();
}

const Map &dataOf(const DocumentSnapshot &d)
{
    return d.data;
}

} // namespace

std::shared_ptr<StoreClock> StoreClock::system()
{
    return std::make_shared<SystemClock>();
}

struct FirestoreStore::Impl {
    using Listener = ListenerRegistry::Listener;
    using ListenerPtr = ListenerRegistry::ListenerPtr;
    using Outcome = ListenerRegistry::Outcome;

    // One target of the Listen stream. Changes are gathered in `changes` and applied to
    // `docs` only at a consistent snapshot of the whole stream once the target is current,
    // so listeners never see a half-received state.
    struct Target {
        int id = 0;
        quint64 listenerId = 0;
        v1::Target definition; // what is listened to (id and resume token are added when sent)
        std::optional<DocumentPath> document; // a document target
        std::optional<Query> query;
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
            return document ? *document == p : p.parent() == query->collection;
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

    Impl(FirestoreStore *store, FirestoreOptions opts)
        : q(store), options(std::move(opts)), names(options.projectId, options.databaseId),
          registry(ListenerRegistry::create(options.includeMetadataChanges))
    {
        registry->setOnEnded([this](quint64 listenerId) { removeListener(listenerId); });
        baseMetadata = routingMetadata(names);
        grpc = std::make_unique<GrpcClient>(options.host, options.tls);
        reconnectTimer.setSingleShot(true);
        clock = options.clock ? options.clock : StoreClock::system();
        QObject::connect(&reconnectTimer, &QTimer::timeout, receiver.get(), [this] { ensureStream(); });
    }

    ~Impl()
    {
        registry->close();
        stallChecks.reset();
        for (const WritePtr &w : writes)
            if (!w->acked)
                w->finish({false, QStringLiteral("cancelled"), QStringLiteral("the store was closed before the write was confirmed")});
        if (stream)
            stream->cancel();
        grpc.reset();
    }

    Metadata metadata(const QString &token) const
    {
        Metadata md = baseMetadata;
        if (!token.isEmpty())
            md.emplace_back("authorization", "Bearer " + token.toStdString());
        return md;
    }

    QCoro::Task<QString> fetchToken(bool force)
    {
        if (!options.token)
            co_return QString();
        try {
            // Awaited as a named task (GCC 12 and temporaries inside co_await).
            QCoro::Task<QString> pending = options.token(force);
            const QString token = co_await std::move(pending);
            if (!isHeaderValue(token.toStdString())) {
                // gRPC would abort the process on such a header; the call goes without it.
                qCWarning(lcFirestore) << "no access token for the call: the token is not printable ASCII";
                co_return QString();
            }
            co_return token;
        } catch (const std::exception &e) {
            qCWarning(lcFirestore) << "no access token for the call:" << e.what();
            co_return QString();
        }
    }

    // ---- views ----

    // What this client knows of `path` from the committed state of its targets.
    DocState knownState(const DocumentPath &path, const Target *preferred) const
    {
        const QString key = path.toString();
        auto look = [&](const Target &t) -> std::optional<DocState> {
            if (!t.committed)
                return std::nullopt;
            auto it = t.docs.find(key);
            if (it != t.docs.end())
                return DocState{DocState::Found, it->second};
            if (t.document && *t.document == path)
                return DocState{DocState::Missing, {}};
            return std::nullopt;
        };
        if (preferred)
            if (auto s = look(*preferred))
                return *s;
        for (const auto &[id, t] : targets)
            if (auto s = look(t))
                return *s;
        return {};
    }

    // The own writes that a state read at `readTime` does not contain yet.
    bool writeApplies(const PendingWrite &w, std::optional<Timestamp> readTime) const
    {
        return !readTime || !w.acked || w.commitTime > *readTime;
    }

    DocumentSnapshot documentView(const DocumentPath &path, DocState base, std::optional<Timestamp> readTime) const
    {
        bool pending = false;
        const QString key = path.toString();
        for (const WritePtr &w : writes) {
            if (w->path.toString() != key || !writeApplies(*w, readTime))
                continue;
            base = applyWrite(*w, std::move(base));
            pending = pending || !w->acked;
        }
        DocumentSnapshot s;
        s.path = path;
        s.exists = base.kind == DocState::Found;
        if (s.exists)
            s.data = std::move(base.data);
        s.hasPendingWrites = pending;
        return s;
    }

    // The query's result from the service's documents plus own writes. nullopt when a
    // limited result cannot be completed locally (an own write pushed a document out and
    // the next one is not known): the service's answer is awaited instead.
    std::optional<QuerySnapshot> queryView(const Query &query, const std::map<QString, Map> &serverDocs,
                                           std::optional<Timestamp> readTime, const Target *target) const
    {
        std::map<QString, DocState> states;
        std::set<QString> pending;
        for (const auto &[key, data] : serverDocs)
            states[key] = DocState{DocState::Found, data};
        bool touched = false;
        for (const WritePtr &w : writes) {
            if (w->path.parent() != query.collection || !writeApplies(*w, readTime))
                continue;
            const QString key = w->path.toString();
            auto it = states.find(key);
            if (it == states.end())
                it = states.emplace(key, knownState(w->path, target)).first;
            it->second = applyWrite(*w, std::move(it->second));
            if (!w->acked)
                pending.insert(key);
            touched = true;
        }
        std::vector<DocumentSnapshot> found;
        for (auto &[key, state] : states)
            if (state.kind == DocState::Found)
                found.push_back(DocumentSnapshot{DocumentPath(key), true, std::move(state.data), pending.count(key) > 0});
        QuerySnapshot snapshot;
        for (const DocumentSnapshot *d : selectDocuments(query, found, idOf, dataOf))
            snapshot.documents.append(*d);
        if (touched && query.limit && target && qsizetype(serverDocs.size()) >= *query.limit
            && snapshot.documents.size() < *query.limit)
            return std::nullopt;
        for (const DocumentSnapshot &d : snapshot.documents)
            snapshot.hasPendingWrites = snapshot.hasPendingWrites || d.hasPendingWrites;
        return snapshot;
    }

    // Delivers the current view to each listener whose view changed (or that has seen
    // nothing yet). Callbacks may end subscriptions or destroy the store.
    void deliver(const std::vector<ListenerPtr> &batch)
    {
        const std::shared_ptr<ListenerRegistry> keep = registry; // the store may go in a callback
        keep->deliver(batch, [this](Listener &l) -> Outcome {
            auto found = targetOf.find(l.id);
            if (found == targetOf.end())
                return {};
            auto t = targets.find(found->second);
            if (t == targets.end() || !t->second.committed)
                return {};
            if (l.document)
                return documentView(*l.document, knownState(*l.document, &t->second), t->second.readTime);
            std::optional<QuerySnapshot> s = queryView(*l.query, t->second.docs, t->second.readTime, &t->second);
            if (!s)
                return {};
            return *s;
        });
    }

    // Own writes changed: listeners see it from the event loop, once per batch of changes.
    void scheduleRaise()
    {
        if (raiseQueued)
            return;
        raiseQueued = true;
        QMetaObject::invokeMethod(receiver.get(), [this] {
            raiseQueued = false;
            deliver(registry->listeners(true));
        }, Qt::QueuedConnection);
    }

    // ---- listeners and targets ----

    Subscription addListener(const ListenerPtr &l)
    {
        Subscription handle = registry->add(l);
        Target t;
        t.id = nextTargetId++;
        t.listenerId = l->id;
        if (l->document) {
            t.document = l->document;
            t.definition.mutable_documents()->add_documents(names.document(*l->document));
        } else {
            t.query = l->query;
            auto *qt = t.definition.mutable_query();
            qt->set_parent(names.queryParent(l->query->collection));
            *qt->mutable_structured_query() = structuredQuery(*l->query);
        }
        targetOf[l->id] = t.id;
        const int id = t.id;
        targets.emplace(id, std::move(t));
        if (stream)
            sendAdd(targets.at(id));
        else
            ensureStream();
        return handle;
    }

    // A listener's handle ended it: its target goes.
    void removeListener(quint64 listenerId)
    {
        auto it = targetOf.find(listenerId);
        if (it == targetOf.end())
            return;
        const int targetId = it->second;
        targetOf.erase(it);
        if (targets.erase(targetId) && stream) {
            v1::ListenRequest r;
            r.set_database(names.database());
            r.set_remove_target(targetId);
            stream->send(std::move(r));
        }
    }

    // The service ended a target: its listener hears `error` and ends.
    void failTarget(int targetId, const StoreError &error)
    {
        auto t = targets.find(targetId);
        if (t == targets.end())
            return;
        const quint64 listenerId = t->second.listenerId;
        targets.erase(t);
        targetOf.erase(listenerId);
        if (ListenerPtr listener = registry->find(listenerId))
            registry->fail(listener, error);
    }

    // ---- the Listen stream ----

    void sendAdd(Target &t)
    {
        v1::ListenRequest r;
        r.set_database(names.database());
        v1::Target *added = r.mutable_add_target();
        *added = t.definition;
        added->set_target_id(t.id);
        if (!t.resumeToken.isEmpty()) {
            added->set_resume_token(t.resumeToken.constData(), size_t(t.resumeToken.size()));
            added->mutable_expected_count()->set_value(int(t.docs.size()));
        }
        else {
            // Without a resume token the service sends the whole result again: it replaces
            // what is held rather than adding to it (documents gone meanwhile must go).
            t.resetPending = true;
        }
        t.current = false;
        t.changes.clear();
        t.pendingToken.clear();
        ++t.unacknowledged;
        t.heardAtMs = clock->nowMs();
        stream->send(std::move(r));
        if (!stallChecks.active())
            stallChecks = clock->every(kStallCheckMs, receiver.get(), [this] { listenAgainWhereStalled(); });
    }

    // A target that is not current and has heard nothing about itself for a while: the
    // service took the request but never completed its state (the Firestore emulator does
    // this now and then when writes race the registration, and then stays silent on that
    // stream for good). The stream is opened again, resuming every target.
    void listenAgainWhereStalled()
    {
        if (!stream) {
            stallChecks.reset();
            return;
        }
        bool waiting = false;
        for (auto &[id, t] : targets) {
            if (t.current)
                continue;
            waiting = true;
            const qint64 silentMs = clock->nowMs() - t.heardAtMs;
            if (silentMs < kStallMs)
                continue;
            qCInfo(lcFirestore) << "target" << id << "is not current and has heard nothing for" << silentMs / 1000
                                << "s; opening the listen stream again";
            restartWanted = true; // onClosed opens it at once
            stallChecks.reset();  // the new stream's requests start the checks again
            stream->cancel();
            return;
        }
        if (!waiting)
            stallChecks.reset();
    }

    void ensureStream()
    {
        if (stream || streamStarting || targets.empty() || reconnectTimer.isActive())
            return;
        startStream();
    }

    QCoro::Task<> startStream()
    {
        streamStarting = true;
        QPointer<FirestoreStore> self(q);
        const bool force = std::exchange(forceTokenRefresh, false);
        QCoro::Task<QString> pending = fetchToken(force);
        const QString token = co_await std::move(pending);
        if (!self)
            co_return;
        streamStarting = false;
        if (stream || targets.empty())
            co_return;
        const quint64 generation = ++streamGeneration;
        streamHeardFrom = false;
        ++streamsOpened;
        stream = grpc->listen(
            metadata(token), receiver.get(),
            [this, generation](v1::ListenResponse m) {
                if (generation == streamGeneration)
                    receive(m);
            },
            [this, generation](RpcStatus s) {
                if (generation == streamGeneration)
                    onClosed(s);
            });
        for (auto &[id, t] : targets)
            sendAdd(t);
    }

    void onClosed(const RpcStatus &status)
    {
        stream.reset();
        stallChecks.reset();
        ++streamGeneration;
        for (auto &[id, t] : targets) {
            t.current = false;
            t.changes.clear();
            t.resetPending = false;
            t.pendingToken.clear();
            t.unacknowledged = 0;
        }
        if (std::exchange(restartWanted, false)) {
            ensureStream();
            return;
        }
        if (status.code == grpc::StatusCode::UNAUTHENTICATED)
            forceTokenRefresh = true;
        if (targets.empty())
            return;
        const int delay = backoff.nextDelayMs();
        qCInfo(lcFirestore) << "listen stream ended (" << statusCodeName(status.code) << status.message
                            << "); reconnecting in" << delay << "ms";
        reconnectTimer.start(delay);
    }

    std::vector<int> idsOf(const google::protobuf::RepeatedField<int32_t> &ids) const
    {
        std::vector<int> out;
        if (ids.empty()) {
            for (const auto &[id, t] : targets)
                out.push_back(id);
        } else {
            for (int id : ids)
                if (targets.count(id))
                    out.push_back(id);
        }
        return out;
    }

    // A message of the Listen stream. One the client cannot read (a time out of range) ends
    // the stream as an undecodable message does in gRPC: it is opened again after a pause.
    void receive(const v1::ListenResponse &m)
    {
        try {
            onMessage(m);
        } catch (const StoreError &e) {
            qCWarning(lcFirestore).noquote() << "unreadable listen message:" << e.message() << "- opening the stream again";
            if (stream)
                stream->cancel();
        }
    }

    void onMessage(const v1::ListenResponse &m)
    {
        if (!streamHeardFrom) {
            streamHeardFrom = true;
            backoff.reset();
        }
        if (lcFirestore().isDebugEnabled()) {
            // The message's kind and targets; documents' contents and resume tokens stay out.
            if (m.has_target_change())
                qCDebug(lcFirestore) << "target change" << int(m.target_change().target_change_type()) << "targets"
                                     << QList<int>(m.target_change().target_ids().begin(), m.target_change().target_ids().end())
                                     << "read time"
                                     << (m.target_change().has_read_time() ? fromProto(m.target_change().read_time()).toRfc3339()
                                                                           : QStringLiteral("none"));
            else if (m.has_document_change())
                qCDebug(lcFirestore) << "document change" << QString::fromStdString(m.document_change().document().name())
                                     << "updated" << fromProto(m.document_change().document().update_time()).toRfc3339() << "targets"
                                     << QList<int>(m.document_change().target_ids().begin(), m.document_change().target_ids().end())
                                     << "removed from"
                                     << QList<int>(m.document_change().removed_target_ids().begin(),
                                                   m.document_change().removed_target_ids().end());
            else if (m.has_filter())
                qCDebug(lcFirestore) << "existence filter" << m.filter().target_id() << m.filter().count();
            else
                qCDebug(lcFirestore) << "document removed or deleted";
        }
        markHeard(m);
        switch (m.response_type_case()) {
        case v1::ListenResponse::kTargetChange:
            onTargetChange(m.target_change());
            break;
        case v1::ListenResponse::kDocumentChange: {
            const v1::DocumentChange &c = m.document_change();
            const auto path = names.pathOf(c.document().name());
            if (!path)
                break;
            const QString key = path->toString();
            const Map data = fromProto(c.document().fields());
            const Timestamp version = fromProto(c.document().update_time());
            for (int id : c.target_ids())
                if (Target *t = following(id); t && t->takesVersion(key, version))
                    t->changes[key] = data;
            for (int id : c.removed_target_ids())
                if (Target *t = following(id); t && t->takesVersion(key, version))
                    t->changes[key] = std::nullopt;
            break;
        }
        case v1::ListenResponse::kDocumentDelete:
            removeFromTargets(m.document_delete().document(), m.document_delete().removed_target_ids(),
                              m.document_delete().has_read_time() ? fromProto(m.document_delete().read_time()) : Timestamp{});
            break;
        case v1::ListenResponse::kDocumentRemove:
            removeFromTargets(m.document_remove().document(), m.document_remove().removed_target_ids(),
                              m.document_remove().has_read_time() ? fromProto(m.document_remove().read_time()) : Timestamp{});
            break;
        case v1::ListenResponse::kFilter:
            onExistenceFilter(m.filter());
            break;
        case v1::ListenResponse::RESPONSE_TYPE_NOT_SET:
            break;
        }
    }

    void markHeard(const v1::ListenResponse &m)
    {
        auto mark = [this](const google::protobuf::RepeatedField<int32_t> &ids) {
            for (int id : ids)
                if (auto t = targets.find(id); t != targets.end())
                    t->second.heardAtMs = clock->nowMs();
        };
        if (m.has_target_change())
            mark(m.target_change().target_ids());
        else if (m.has_document_change()) {
            mark(m.document_change().target_ids());
            mark(m.document_change().removed_target_ids());
        }
    }

    void removeFromTargets(const std::string &name, const google::protobuf::RepeatedField<int32_t> &ids, Timestamp at)
    {
        const auto path = names.pathOf(name);
        if (!path)
            return;
        const QString key = path->toString();
        for (int id : ids)
            if (Target *t = following(id); t && t->takesVersion(key, at))
                t->changes[key] = std::nullopt;
    }

    // The target `id` when messages for it are about its current registration.
    Target *following(int id)
    {
        auto t = targets.find(id);
        return t == targets.end() || t->second.unacknowledged > 0 ? nullptr : &t->second;
    }

    void onExistenceFilter(const v1::ExistenceFilter &f)
    {
        Target *followed = following(f.target_id());
        if (!followed)
            return;
        Target &t = *followed;
        if (t.countAfterChanges() == size_t(f.count()))
            return;
        // Documents were deleted or left the target while this client did not follow it:
        // listen again from scratch; the state shown stays until the new one is complete.
        qCInfo(lcFirestore) << "target" << t.id << "is out of step (" << t.countAfterChanges() << "documents here," << f.count()
                            << "at the service); listening again";
        if (!stream)
            return;
        v1::ListenRequest r;
        r.set_database(names.database());
        r.set_remove_target(t.id);
        stream->send(std::move(r));
        ++t.unacknowledged;
        t.resumeToken.clear();
        sendAdd(t);
    }

    void onTargetChange(const v1::TargetChange &c)
    {
        const bool refused = c.target_change_type() == v1::TargetChange::REMOVE && c.has_cause()
            && grpc::StatusCode(c.cause().code()) != grpc::StatusCode::OK;
        // Acknowledgements first: they count down the requests still unanswered.
        if (c.target_change_type() == v1::TargetChange::ADD || (c.target_change_type() == v1::TargetChange::REMOVE && !refused)) {
            for (int id : c.target_ids())
                if (auto t = targets.find(id); t != targets.end() && t->second.unacknowledged > 0)
                    --t->second.unacknowledged;
        }
        std::vector<int> ids = idsOf(c.target_ids());
        std::erase_if(ids, [&](int id) { return !following(id); });
        switch (c.target_change_type()) {
        case v1::TargetChange::REMOVE:
            if (refused) {
                // A refusal ends the listener whichever registration it answers.
                const QString message = QString::fromStdString(c.cause().message());
                const StoreError error(statusCodeName(grpc::StatusCode(c.cause().code())),
                                       message.isEmpty() ? QStringLiteral("the listener was ended by the service") : message);
                const std::shared_ptr<ListenerRegistry> keep = registry; // an error callback may close the store
                for (int id : idsOf(c.target_ids())) {
                    failTarget(id, error);
                    if (keep->isClosed())
                        return;
                }
            }
            return;
        case v1::TargetChange::CURRENT:
            for (int id : ids)
                targets.at(id).current = true;
            break;
        case v1::TargetChange::RESET:
            for (int id : ids) {
                Target &t = targets.at(id);
                t.changes.clear();
                t.resetPending = true;
                t.current = false;
            }
            break;
        case v1::TargetChange::ADD:
        case v1::TargetChange::NO_CHANGE:
        default:
            break;
        }
        if (!c.resume_token().empty()) {
            const QByteArray token(c.resume_token().data(), qsizetype(c.resume_token().size()));
            for (int id : ids)
                targets.at(id).pendingToken = token;
        }
        if (c.target_change_type() == v1::TargetChange::NO_CHANGE && c.target_ids().empty() && c.has_read_time())
            onConsistentSnapshot(fromProto(c.read_time()));
    }

    // The whole stream reached a consistent state at `readTime`: current targets take their
    // gathered changes, confirmed writes that the state now contains are dropped, and the
    // listeners whose view changed are told.
    void onConsistentSnapshot(Timestamp readTime)
    {
        for (auto &[id, t] : targets) {
            if (!t.current)
                continue;
            if (std::exchange(t.resetPending, false))
                t.docs.clear();
            for (auto &[key, change] : t.changes) {
                if (change)
                    t.docs[key] = std::move(*change);
                else
                    t.docs.erase(key);
            }
            t.changes.clear();
            t.committed = true;
            t.readTime = readTime;
            if (!t.pendingToken.isEmpty())
                t.resumeToken = std::exchange(t.pendingToken, {});
        }
        std::erase_if(writes, [&](const WritePtr &w) {
            if (!w->acked || w->commitTime > readTime)
                return false;
            for (const auto &[id, t] : targets)
                if (t.covers(w->path) && !t.current)
                    return false;
            return true;
        });
        deliver(registry->listeners(false));
    }

    // ---- writes ----

    QFuture<WriteOutcome> enqueue(WritePtr w)
    {
        QFuture<WriteOutcome> future = w->promise->future();
        w->promise->start();
        writes.push_back(w);
        scheduleRaise();
        if (!pumping)
            pump();
        return future;
    }

    bool coveredByTarget(const DocumentPath &p) const
    {
        for (const auto &[id, t] : targets)
            if (t.covers(p))
                return true;
        return false;
    }

    WritePtr nextUnconfirmed() const
    {
        for (const WritePtr &w : writes)
            if (!w->acked)
                return w;
        return nullptr;
    }

    // Sends the writes one at a time, in order; a write the service could not take for a
    // passing reason (unreachable, overloaded) is sent again after a pause.
    QCoro::Task<> pump()
    {
        pumping = true;
        QPointer<FirestoreStore> self(q);
        Backoff retry;
        bool force = false;
        bool refreshed = false;
        while (WritePtr w = nextUnconfirmed()) {
            v1::CommitRequest request;
            request.set_database(names.database());
            *request.add_writes() = w->proto;
            QCoro::Task<QString> pendingToken = fetchToken(force);
            const QString token = co_await std::move(pendingToken);
            if (!self)
                co_return;
            const QFuture<RpcReply<v1::CommitResponse>> call = grpc->commit(request, metadata(token), options.callTimeoutMs);
            const RpcReply<v1::CommitResponse> reply = co_await call;
            if (!self)
                co_return;
            force = false;
            if (reply.status.ok()) {
                try {
                    confirm(w, reply.response);
                } catch (const StoreError &e) {
                    // The service took the write but its answer is unreadable: the write is
                    // reported as failed; the listeners' state comes from the stream.
                    refuse(w, RpcStatus{grpc::StatusCode::INTERNAL, e.message()});
                }
                retry.reset();
                refreshed = false;
                continue;
            }
            if (reply.status.code == grpc::StatusCode::UNAUTHENTICATED && !refreshed) {
                force = refreshed = true;
                continue;
            }
            if (isTransientWriteError(reply.status.code)) {
                const int delay = retry.nextDelayMs();
                qCInfo(lcFirestore) << "write not taken (" << statusCodeName(reply.status.code) << reply.status.message
                                    << "); sending again in" << delay << "ms";
                co_await QCoro::sleepFor(std::chrono::milliseconds(delay));
                if (!self)
                    co_return;
                continue;
            }
            refuse(w, reply.status);
        }
        pumping = false;
    }

    // Throws StoreError("internal") for an unreadable answer, before anything changed.
    void confirm(const WritePtr &w, const v1::CommitResponse &response)
    {
        const Timestamp commitTime = fromProto(response.commit_time());
        Timestamp serverTime = commitTime;
        if (response.write_results_size() > 0) {
            for (const v1::Value &v : response.write_results(0).transform_results()) {
                if (v.has_timestamp_value()) {
                    serverTime = fromProto(v.timestamp_value());
                    break;
                }
            }
        }
        qCDebug(lcFirestore) << "write confirmed at" << commitTime.toRfc3339();
        w->acked = true;
        w->commitTime = commitTime;
        w->serverTime = serverTime;
        // Kept (shown as confirmed) until the stream delivers a state that contains it.
        if (!coveredByTarget(w->path))
            std::erase(writes, w);
        w->finish({});
        scheduleRaise();
    }

    void refuse(const WritePtr &w, const RpcStatus &status)
    {
        std::erase(writes, w);
        w->finish({false, statusCodeName(status.code), status.message});
        scheduleRaise(); // listeners see the state before the write again
    }

    WritePtr makeWrite(PendingWrite::Kind kind, const DocumentPath &path)
    {
        auto w = std::make_shared<PendingWrite>();
        w->kind = kind;
        w->path = path;
        w->localTime = Timestamp::now();
        return w;
    }
};

void firestore::ListenFeed::receive(FirestoreStore &store, const v1::ListenResponse &message)
{
    store.d->receive(message);
}

FirestoreStore::FirestoreStore(FirestoreOptions options, QObject *parent)
    : DocumentStore(parent), d(std::make_unique<Impl>(this, std::move(options)))
{
}

FirestoreStore::~FirestoreStore() = default;

int FirestoreStore::listenStreamsOpened() const
{
    return d->streamsOpened;
}

void FirestoreStore::credentialsChanged()
{
    if (d->stream) {
        d->restartWanted = true;
        d->stream->cancel();
    }
}

namespace {

QCoro::Task<> awaitWrite(QPointer<FirestoreStore> self, QFuture<WriteOutcome> future)
{
    Q_UNUSED(self);
    const WriteOutcome outcome = co_await future;
    if (!outcome.ok)
        throw StoreError(outcome.code, outcome.message);
}

} // namespace

QCoro::Task<DocumentSnapshot> FirestoreStore::get(DocumentPath path)
{
    QPointer<FirestoreStore> self(this);
    v1::BatchGetDocumentsRequest request;
    request.set_database(d->names.database());
    request.add_documents(d->names.document(path));
    bool force = false;
    for (int attempt = 0;; ++attempt) {
        QCoro::Task<QString> pendingToken = d->fetchToken(force);
        const QString token = co_await std::move(pendingToken);
        if (!self)
            throw StoreError(QStringLiteral("cancelled"), QStringLiteral("the store was closed"));
        const auto call = d->grpc->batchGet(request, d->metadata(token), d->options.callTimeoutMs);
        const auto reply = co_await call;
        if (!self)
            throw StoreError(QStringLiteral("cancelled"), QStringLiteral("the store was closed"));
        if (reply.status.code == grpc::StatusCode::UNAUTHENTICATED && attempt == 0) {
            force = true;
            continue;
        }
        if (!reply.status.ok())
            throw storeError(reply.status);
        BatchGetResult answer = readBatchGet(reply.response);
        DocState base{DocState::Missing, {}};
        if (answer.found)
            base = DocState{DocState::Found, std::move(*answer.found)};
        co_return d->documentView(path, std::move(base), answer.readTime);
    }
}

QCoro::Task<QuerySnapshot> FirestoreStore::query(Query query)
{
    validateQuery(query);
    QPointer<FirestoreStore> self(this);
    v1::RunQueryRequest request;
    request.set_parent(d->names.queryParent(query.collection));
    *request.mutable_structured_query() = structuredQuery(query);
    bool force = false;
    for (int attempt = 0;; ++attempt) {
        QCoro::Task<QString> pendingToken = d->fetchToken(force);
        const QString token = co_await std::move(pendingToken);
        if (!self)
            throw StoreError(QStringLiteral("cancelled"), QStringLiteral("the store was closed"));
        const auto call = d->grpc->runQuery(request, d->metadata(token), d->options.callTimeoutMs);
        const auto reply = co_await call;
        if (!self)
            throw StoreError(QStringLiteral("cancelled"), QStringLiteral("the store was closed"));
        if (reply.status.code == grpc::StatusCode::UNAUTHENTICATED && attempt == 0) {
            force = true;
            continue;
        }
        if (!reply.status.ok())
            throw storeError(reply.status);
        const RunQueryResult answer = readRunQuery(d->names, reply.response);
        std::optional<QuerySnapshot> view = d->queryView(query, answer.documents, answer.readTime, nullptr);
        co_return view.value_or(QuerySnapshot{});
    }
}

QCoro::Task<> FirestoreStore::set(DocumentPath path, Map data)
{
    mutation::applySet(data, {}); // the embedded store's checks: no delete, no sentinel in arrays
    auto w = d->makeWrite(PendingWrite::Set, path);
    w->data = data;
    w->proto = setWrite(d->names, path, data);
    QFuture<WriteOutcome> outcome = d->enqueue(w);
    QCoro::Task<> waiting = awaitWrite(this, outcome);
    co_await std::move(waiting);
}

QCoro::Task<> FirestoreStore::setMerge(DocumentPath path, Map data)
{
    mutation::applyMerge({}, data, {});
    auto w = d->makeWrite(PendingWrite::Merge, path);
    w->data = data;
    w->proto = mergeWrite(d->names, path, data);
    QFuture<WriteOutcome> outcome = d->enqueue(w);
    QCoro::Task<> waiting = awaitWrite(this, outcome);
    co_await std::move(waiting);
}

QCoro::Task<> FirestoreStore::update(DocumentPath path, FieldUpdates updates)
{
    mutation::applyUpdate({}, updates, {});
    auto w = d->makeWrite(PendingWrite::Update, path);
    w->updates = updates;
    w->proto = updateWrite(d->names, path, updates);
    QFuture<WriteOutcome> outcome = d->enqueue(w);
    QCoro::Task<> waiting = awaitWrite(this, outcome);
    co_await std::move(waiting);
}

QCoro::Task<DocumentPath> FirestoreStore::add(CollectionPath collection, Map data)
{
    mutation::applySet(data, {});
    const DocumentPath path = collection.document(generateId());
    auto w = d->makeWrite(PendingWrite::Set, path);
    w->data = data;
    w->proto = setWrite(d->names, path, data);
    QFuture<WriteOutcome> outcome = d->enqueue(w);
    QCoro::Task<> waiting = awaitWrite(this, outcome);
    co_await std::move(waiting);
    co_return path;
}

QCoro::Task<> FirestoreStore::remove(DocumentPath path)
{
    auto w = d->makeWrite(PendingWrite::Delete, path);
    w->proto = deleteWrite(d->names, path);
    QFuture<WriteOutcome> outcome = d->enqueue(w);
    QCoro::Task<> waiting = awaitWrite(this, outcome);
    co_await std::move(waiting);
}

Subscription FirestoreStore::listen(DocumentPath path, DocumentCallback onSnapshot, ErrorCallback onError)
{
    return d->addListener(ListenerRegistry::documentListener(std::move(path), std::move(onSnapshot), std::move(onError)));
}

Subscription FirestoreStore::listen(Query query, QueryCallback onSnapshot, ErrorCallback onError)
{
    validateQuery(query);
    return d->addListener(ListenerRegistry::queryListener(std::move(query), std::move(onSnapshot), std::move(onError)));
}

} // namespace zuvek::docstore
