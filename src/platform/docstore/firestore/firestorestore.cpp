/*
 * Implements the cloud document store's public calls over gRPC on its private Impl state, which
 * other source files extend. Single-document reads asked for in one event-loop turn share one
 * BatchGetDocuments call; a path the batch left unanswered, or a refusal of a batch of several, is
 * read again on its own. Reads and queries fetch an access token, retry once with a forced refresh
 * on UNAUTHENTICATED, fall back to the local cache only when the service is unreachable, and save
 * what they receive into the cache. Writes go through Impl::submit or submitBatch, and listeners
 * go to the listener registry. Each coroutine checks a QPointer to the store after every await and
 * ends with "cancelled" once the store is gone.
 */
#include "storeimpl.h"

#include "listenfeed.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroSignal>
#include <QFutureWatcher>
#include <QElapsedTimer>
#include <QPointer>

Q_LOGGING_CATEGORY(lcFirestore, "zuvek.platform.firestore", QtInfoMsg)

namespace zuvek::docstore {

namespace {

// The error code is the status code's name, and the message is the service's own.
StoreError storeError(const RpcStatus &s)
{
    return StoreError(statusCodeName(s.code), s.message);
}

// The service could not be reached (or did not answer in time): a read may come from the cache.
bool unreachable(const RpcStatus &s)
{
    // Any other failure is the service's answer, so the callers throw it instead of serving a
    // cached copy.
    return s.code == grpc::StatusCode::UNAVAILABLE || s.code == grpc::StatusCode::DEADLINE_EXCEEDED;
}


// The default clock when options.clock is empty: nowMs counts from this object's construction, not
// from the epoch, and every() runs onTick on a repeating timer owned by context.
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
        // The QPointer makes a cancel after context has deleted the timer do nothing.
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

} // namespace

std::shared_ptr<StoreClock> StoreClock::system()
{
    return std::make_shared<SystemClock>();
}

// The registry reports a listener's end through removeListener, and the routing headers are built
// once for every call. The single-shot reconnect timer calls ensureStream, and the queue watch
// calls watchQueue every 500 ms once started; both slots run in receiver's context.
FirestoreStore::Impl::Impl(FirestoreStore *store, FirestoreOptions opts)
    : q(store), options(std::move(opts)), names(options.projectId, options.databaseId),
      registry(ListenerRegistry::create(options.includeMetadataChanges))
{
    registry->setOnEnded([this](quint64 listenerId) { removeListener(listenerId); });
    baseMetadata = routingMetadata(names);
    grpc = std::make_unique<GrpcClient>(options.host, options.tls);
    reconnectTimer.setSingleShot(true);
    clock = options.clock ? options.clock : StoreClock::system();
    QObject::connect(&reconnectTimer, &QTimer::timeout, receiver.get(), [this] { ensureStream(); });
    queueWatch.setInterval(500);
    QObject::connect(&queueWatch, &QTimer::timeout, receiver.get(), [this] { watchQueue(); });
}

FirestoreStore::Impl::~Impl()
{
    // Saved first, while the cache is still open, so data the service sent is not lost at close.
    saveUnsaved();
    registry->close();
    if (formingRead) {
        // Its reads end as cancelled: the call that would answer them is never made.
        formingRead->promise->addResult(ReadAnswer{});
        formingRead->promise->finish();
    }
    stallChecks.reset();
    queueWatch.stop();
    // Every unconfirmed write finishes as cancelled, so code awaiting it resumes instead of
    // waiting forever.
    for (const WritePtr &w : writes)
        if (!w->acked)
            w->finish({false, QStringLiteral("cancelled"), QStringLiteral("the store was closed before the write was confirmed")});
    if (stream)
        stream->cancel();
    // The client goes last, after the stream on it has been cancelled.
    grpc.reset();
}

// An empty token adds no authorization header, so the call goes unauthenticated; a first
// UNAUTHENTICATED answer then makes callers retry with a forced refresh.
Metadata FirestoreStore::Impl::metadata(const QString &token) const
{
    Metadata md = baseMetadata;
    if (!token.isEmpty())
        md.emplace_back("authorization", "Bearer " + token.toStdString());
    return md;
}

// Gives an empty token when no token function is set, when that function throws, or when the token
// is no valid header value; none of these failures stops the call.
QCoro::Task<QString> FirestoreStore::Impl::fetchToken(bool force)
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

// Hands each message of the listen stream to Impl::receive.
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

// The store then follows this user's cache (see Impl::setUser); an empty uid closes the cache.
void FirestoreStore::setUser(const QString &uid)
{
    d->setUser(uid);
}

QString FirestoreStore::cacheFile() const
{
    return d->cache ? d->cache->file() : QString();
}

// While set, Impl::setUser does not start sending writes after syncing the queue; sendQueued
// clears the flag.
void FirestoreStore::setWritesReturnWhenQueued(bool queuedOnly)
{
    d->returnWhenQueued = queuedOnly;
}

// Counts unconfirmed writes made by this process; writes adopted from another process's queue
// (marked adopted in syncQueue) are left out.
int FirestoreStore::unsentWrites() const
{
    int n = 0;
    for (const WritePtr &w : d->writes)
        n += !w->acked && !w->adopted;
    return n;
}

// The flag is set by get, readAlone and query whenever they answer from the local cache.
bool FirestoreStore::answeredFromCache() const
{
    return d->servedFromCache;
}

// Lists the fields that unconfirmed writes of this document touch, in dotted form; an empty string
// stands for the whole document (a set or a delete). Two pending updates of "a.b" give one entry
// "a.b".
QStringList FirestoreStore::pendingFields(const DocumentPath &path) const
{
    QStringList fields;
    for (const WritePtr &w : d->writes) {
        if (w->acked || w->path() != path)
            continue;
        switch (w->write.kind) {
        case Write::Update:
            for (const auto &[field, value] : w->write.updates)
                fields.append(field.join(QLatin1Char('.')));
            break;
        case Write::Merge:
            for (const auto &[field, value] : mutation::mergeLeaves(w->write.data))
                fields.append(field.join(QLatin1Char('.')));
            break;
        case Write::Set:
        case Write::Delete:
            fields.append(QString());
            break;
        }
    }
    fields.removeDuplicates();
    return fields;
}

// Picks up writes other processes queued, collects every unconfirmed queued write, starts sending
// if idle, then waits for each in turn within one shared timeoutMs. Each write is reported as
// Sent, Refused with the service's code, or NotSent.
QCoro::Task<QList<QueuedWriteReport>> FirestoreStore::sendQueued(int timeoutMs)
{
    QPointer<FirestoreStore> self(this);
    d->returnWhenQueued = false;
    d->syncQueue();
    std::vector<WritePtr> waiting;
    for (const WritePtr &w : d->writes)
        if (!w->acked && w->queueId)
            waiting.push_back(w);
    if (!d->pumping && d->nextUnconfirmed())
        d->pump();
    QList<QueuedWriteReport> reports;
    QElapsedTimer elapsed;
    elapsed.start();
    // Indexed by Write::Kind, whose enumerators Set, Merge, Update, Delete are 0 to 3 in this
    // order.
    static const char *const kinds[] = {"set", "merge", "update", "delete"};
    for (const WritePtr &w : waiting) {
        QueuedWriteReport r;
        r.path = w->path();
        r.kind = QString::fromLatin1(kinds[w->write.kind]);
        QFuture<WriteOutcome> future = w->promise->future();
        // The deadline is shared: with timeoutMs 5000 and 3200 ms spent on earlier writes this one
        // waits at most 1800 ms; once spent, left is 0.
        const qint64 left = std::max<qint64>(0, timeoutMs - elapsed.elapsed());
        if (!future.isFinished()) {
            // Gated on the write's answer, or on the time left.
            QFutureWatcher<WriteOutcome> watcher;
            watcher.setFuture(future);
            // Checked again after the watcher is attached, so a write answered in between is not
            // awaited.
            if (!future.isFinished())
                co_await qCoro(&watcher, &QFutureWatcherBase::finished, std::chrono::milliseconds(left));
        }
        if (!self)
            throw StoreError(QStringLiteral("cancelled"), QStringLiteral("the store was closed"));
        if (!future.isFinished()) {
            r.outcome = QueuedWriteReport::NotSent;
            // An ok lastSendFailure means no send error was recorded: the write just had no answer
            // in time.
            r.code = d->lastSendFailure.ok() ? QStringLiteral("deadline-exceeded") : statusCodeName(d->lastSendFailure.code);
            r.message = d->lastSendFailure.ok() ? QStringLiteral("no answer from the service in time")
                                                : d->lastSendFailure.message;
        } else {
            const WriteOutcome o = future.result();
            r.outcome = o.ok ? QueuedWriteReport::Sent : QueuedWriteReport::Refused;
            r.code = o.code;
            r.message = o.message;
        }
        reports.append(r);
    }
    co_return reports;
}

void FirestoreStore::credentialsChanged()
{
    // Only a running listen stream needs the new token; reads and writes fetch one for each call.
    if (d->stream)
        d->listenAgainIfTokenChanged();
}

std::shared_ptr<FirestoreStore::Impl::ReadBatch> FirestoreStore::Impl::readBatchFor(const DocumentPath &path)
{
    // A new batch starts when none is forming or the forming one holds kMaxReadBatch paths; it is
    // sent by a queued call, so every get made in the same event-loop turn can still join it.
    if (!formingRead || int(formingRead->paths.size()) >= kMaxReadBatch) {
        formingRead = std::make_shared<ReadBatch>();
        formingRead->promise->start();
        QMetaObject::invokeMethod(receiver.get(), [this, batch = formingRead] {
            // Cleared only when this batch is still the forming one: after a full batch, a newer
            // batch may already be collecting paths.
            if (formingRead == batch)
                formingRead.reset();
            sendReads(batch);
        }, Qt::QueuedConnection);
    }
    // Two gets of one path in the same turn share one entry and one answer.
    if (formingRead->keys.insert(path.toString()).second)
        formingRead->paths.push_back(path);
    return formingRead;
}

// Always publishes an answer, even when the store is gone (the loop breaks with an empty answer),
// so every get waiting on the batch resumes.
QCoro::Task<> FirestoreStore::Impl::sendReads(std::shared_ptr<ReadBatch> batch)
{
    QPointer<FirestoreStore> self(q);
    ReadAnswer answer;
    v1::BatchGetDocumentsRequest request;
    request.set_database(names.database());
    for (const DocumentPath &p : batch->paths)
        request.add_documents(names.document(p));
    bool force = false;
    for (int attempt = 0;; ++attempt) {
        QCoro::Task<QString> pendingToken = fetchToken(force);
        const QString token = co_await std::move(pendingToken);
        if (!self)
            break;
        const auto call = grpc->batchGet(request, metadata(token), readTimeoutMs());
        const auto reply = co_await call;
        if (!self)
            break;
        // Only the first UNAUTHENTICATED answer retries, with a forced token refresh; a second one
        // becomes the answer.
        if (reply.status.code == grpc::StatusCode::UNAUTHENTICATED && attempt == 0) {
            force = true;
            continue;
        }
        answer.status = reply.status;
        if (reply.status.ok()) {
            for (const v1::BatchGetDocumentsResponse &r : reply.response) {
                if (r.has_read_time())
                    answer.readTime = std::max(answer.readTime, fromProto(r.read_time()));
                if (r.has_found()) {
                    // Found documents map to their fields and missing ones to nullopt; a name that
                    // gives no path is skipped, and get then reads that path on its own.
                    if (const auto p = names.pathOf(r.found().name()))
                        answer.docs[p->toString()] = fromProto(r.found().fields());
                } else if (r.has_missing()) {
                    if (const auto p = names.pathOf(r.missing()))
                        answer.docs[p->toString()] = std::nullopt;
                }
            }
            if (cache) {
                try {
                    // A cache write failure is only logged: the read still answers.
                    cache->saveDocuments(answer.docs);
                } catch (const StoreError &e) {
                    qCWarning(lcFirestore).noquote() << "the local cache could not be written:" << e.message();
                }
            }
        }
        break;
    }
    batch->promise->addResult(std::move(answer));
    batch->promise->finish();
}

// Reads one document with the same token retry as sendReads, but throws errors and may answer from
// the cache.
QCoro::Task<DocumentSnapshot> FirestoreStore::Impl::readAlone(DocumentPath path)
{
    QPointer<FirestoreStore> self(q);
    v1::BatchGetDocumentsRequest request;
    request.set_database(names.database());
    request.add_documents(names.document(path));
    bool force = false;
    for (int attempt = 0;; ++attempt) {
        QCoro::Task<QString> pendingToken = fetchToken(force);
        const QString token = co_await std::move(pendingToken);
        if (!self)
            throw StoreError(QStringLiteral("cancelled"), QStringLiteral("the store was closed"));
        const auto call = grpc->batchGet(request, metadata(token), readTimeoutMs());
        const auto reply = co_await call;
        if (!self)
            throw StoreError(QStringLiteral("cancelled"), QStringLiteral("the store was closed"));
        if (reply.status.code == grpc::StatusCode::UNAUTHENTICATED && attempt == 0) {
            force = true;
            continue;
        }
        // Only an unreachable service falls back to the cache, and only when a copy is known;
        // otherwise the status is thrown below.
        if (unreachable(reply.status))
            if (std::optional<DocumentSnapshot> cached = cachedDocument(path)) {
                servedFromCache = true;
                co_return *cached;
            }
        if (!reply.status.ok())
            throw storeError(reply.status);
        BatchGetResult answer = readBatchGet(reply.response);
        if (cache) {
            try {
                cache->saveDocument(path, answer.found);
            } catch (const StoreError &e) {
                qCWarning(lcFirestore).noquote() << "the local cache could not be written:" << e.message();
            }
        }
        // A document absent from the answer does not exist: this gives a missing snapshot, not an
        // error.
        DocState base{DocState::Missing, {}};
        if (answer.found)
            base = DocState{DocState::Found, std::move(*answer.found)};
        co_return documentView(path, std::move(base), answer.readTime);
    }
}

QCoro::Task<DocumentSnapshot> FirestoreStore::get(DocumentPath path)
{
    QPointer<FirestoreStore> self(this);
    // Reads asked for in one turn of the event loop (the look-ups of a list's rows) go in one
    // BatchGetDocuments call.
    const std::shared_ptr<Impl::ReadBatch> batch = d->readBatchFor(path);
    const QFuture<Impl::ReadAnswer> pending = batch->promise->future();
    co_await pending;
    if (!self)
        throw StoreError(QStringLiteral("cancelled"), QStringLiteral("the store was closed"));
    const Impl::ReadAnswer answer = pending.result();
    const auto found = answer.docs.find(path.toString());
    // This path was answered: the snapshot keeps the batch's read time.
    if (answer.status.ok() && found != answer.docs.end()) {
        DocState base{DocState::Missing, {}};
        if (found->second)
            base = DocState{DocState::Found, *found->second};
        co_return d->documentView(path, std::move(base), answer.readTime);
    }
    // With three paths refused as permission-denied, each get reads again alone, so only the
    // refused path fails; a refused batch of one path throws directly, and an unreachable service
    // never rereads.
    if (answer.status.ok() || (!unreachable(answer.status) && batch->paths.size() > 1)) {
        // No answer for this one, or the call was refused for all of them together (one
        // refused document refuses the call): it is read on its own, with its own outcome.
        QCoro::Task<DocumentSnapshot> alone = d->readAlone(path);
        co_return co_await std::move(alone);
    }
    // Unreachable with no copy in memory or in the cache falls through to the throw.
    if (unreachable(answer.status))
        if (std::optional<DocumentSnapshot> cached = d->cachedDocument(path)) {
            d->servedFromCache = true;
            co_return *cached;
        }
    throw storeError(answer.status);
}

QCoro::Task<QuerySnapshot> FirestoreStore::query(Query query)
{
    // Checked before any token or call, so an invalid query throws at once.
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
        const auto call = d->grpc->runQuery(request, d->metadata(token), d->readTimeoutMs());
        const auto reply = co_await call;
        if (!self)
            throw StoreError(QStringLiteral("cancelled"), QStringLiteral("the store was closed"));
        if (reply.status.code == grpc::StatusCode::UNAUTHENTICATED && attempt == 0) {
            force = true;
            continue;
        }
        // Same rule as single reads: the cache answers only when the service cannot be reached.
        if (unreachable(reply.status))
            if (std::optional<QuerySnapshot> cached = d->cachedQuery(query)) {
                d->servedFromCache = true;
                co_return *cached;
            }
        if (!reply.status.ok())
            throw storeError(reply.status);
        const RunQueryResult answer = readRunQuery(d->names, reply.response);
        if (d->cache) {
            // Kept as the result of the query (without a resume token) for a later read
            // or listener while the service is unreachable.
            TargetSave save;
            // The same key cachedQuery computes for this query, so a later read of it while
            // unreachable finds these documents.
            save.key = Impl::cacheKeyOf(targetDefinition(d->names, query));
            save.replaced = true;
            save.docs = &answer.documents;
            save.readTime = answer.readTime;
            d->saveToCache({save});
        }
        std::optional<QuerySnapshot> view = d->queryView(query, answer.documents, answer.readTime, nullptr);
        // When queryView gives no snapshot the result is empty.
        co_return view.value_or(QuerySnapshot{});
    }
}

// Every write goes through one path (Impl::submit); these only describe the write.

QCoro::Task<> FirestoreStore::set(DocumentPath path, Map data)
{
    return d->submit(Write{Write::Set, std::move(path), std::move(data), {}});
}

QCoro::Task<> FirestoreStore::setMerge(DocumentPath path, Map data)
{
    return d->submit(Write{Write::Merge, std::move(path), std::move(data), {}});
}

QCoro::Task<> FirestoreStore::update(DocumentPath path, FieldUpdates updates)
{
    return d->submit(Write{Write::Update, std::move(path), {}, std::move(updates)});
}

QCoro::Task<DocumentPath> FirestoreStore::add(CollectionPath collection, Map data)
{
    // The id is made on the client before the write, so the path is known even while the write
    // waits; it is returned only after submit's task ends.
    const DocumentPath path = collection.document(generateId());
    QCoro::Task<> written = d->submit(Write{Write::Set, path, std::move(data), {}});
    co_await std::move(written);
    co_return path;
}

QCoro::Task<> FirestoreStore::remove(DocumentPath path)
{
    return d->submit(Write{Write::Delete, std::move(path), {}, {}});
}

QCoro::Task<> FirestoreStore::commit(QList<Write> writes)
{
    return d->submitBatch(std::move(writes));
}

Subscription FirestoreStore::listen(DocumentPath path, DocumentCallback onSnapshot, ErrorCallback onError)
{
    // The listener is handed to Impl::addListener; the registry reports its end through
    // removeListener.
    return d->addListener(ListenerRegistry::documentListener(std::move(path), std::move(onSnapshot), std::move(onError)));
}

Subscription FirestoreStore::listen(Query query, QueryCallback onSnapshot, ErrorCallback onError)
{
    // Validated before registration, as query() does, so an invalid query throws here and never
    // reaches the callbacks.
    validateQuery(query);
    return d->addListener(ListenerRegistry::queryListener(std::move(query), std::move(onSnapshot), std::move(onError)));
}

} // namespace zuvek::docstore
