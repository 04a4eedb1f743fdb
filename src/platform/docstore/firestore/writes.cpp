// The cloud store's writes: one queue of Commit calls sent in order, each shown to the
// listeners until the service confirms or refuses it.

#include "storeimpl.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTimer>
#include <QPointer>

namespace zuvek::docstore {

namespace {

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

QCoro::Task<> awaitOutcome(QFuture<WriteOutcome> future)
{
    const WriteOutcome outcome = co_await future;
    if (!outcome.ok)
        throw StoreError(outcome.code, outcome.message);
}

} // namespace

v1::Write firestore::wireWrite(const Names &names, const Write &write)
{
    switch (write.kind) {
    case Write::Set:
        return setWrite(names, write.path, write.data);
    case Write::Merge:
        return mergeWrite(names, write.path, write.data);
    case Write::Update:
        return updateWrite(names, write.path, write.updates);
    case Write::Delete:
        break;
    }
    return deleteWrite(names, write.path);
}

QFuture<WriteOutcome> FirestoreStore::Impl::enqueue(WritePtr w)
{
    QFuture<WriteOutcome> future = w->promise->future();
    w->promise->start();
    writes.push_back(w);
    scheduleRaise();
    if (!pumping && !(returnWhenQueued && w->queueId))
        pump();
    return future;
}

bool FirestoreStore::Impl::coveredByTarget(const DocumentPath &p) const
{
    for (const auto &[id, t] : targets)
        if (t.covers(p))
            return true;
    return false;
}

WritePtr FirestoreStore::Impl::nextUnconfirmed() const
{
    for (const WritePtr &w : writes)
        if (!w->acked)
            return w;
    return nullptr;
}

QCoro::Task<> FirestoreStore::Impl::pump()
{
    pumping = true;
    QPointer<FirestoreStore> self(q);
    const quint64 generation = cacheGeneration;
    Backoff retry;
    bool force = false;
    bool refreshed = false;
    for (;;) {
        if (cache) {
            // One process sends the user's queue; the others watch for its answers.
            if (!cache->tryLockSending()) {
                pumping = false;
                queueWatch.start();
                co_return;
            }
            syncQueue();
        }
        const WritePtr w = nextUnconfirmed();
        if (!w)
            break;
        v1::CommitRequest request;
        request.set_database(names.database());
        *request.add_writes() = w->proto;
        QCoro::Task<QString> pendingToken = fetchToken(force);
        const QString token = co_await std::move(pendingToken);
        if (!self)
            co_return;
        if (generation != cacheGeneration)
            break; // another user's queue now: sent by a pump of its own
        const QFuture<RpcReply<v1::CommitResponse>> call = grpc->commit(request, metadata(token), options.callTimeoutMs);
        const RpcReply<v1::CommitResponse> reply = co_await call;
        if (!self)
            co_return;
        if (generation != cacheGeneration)
            break;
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
            lastSendFailure = reply.status;
            const int delay = retry.nextDelayMs();
            qCInfo(lcFirestore) << "write not taken (" << statusCodeName(reply.status.code) << reply.status.message
                                << "); sending again in" << delay << "ms";
            co_await QCoro::sleepFor(std::chrono::milliseconds(delay));
            if (!self)
                co_return;
            if (generation != cacheGeneration)
                break;
            continue;
        }
        refuse(w, reply.status);
    }
    if (cache && generation == cacheGeneration)
        cache->unlockSending();
    pumping = false;
    if (generation != cacheGeneration && nextUnconfirmed())
        pump();
}

void FirestoreStore::Impl::watchQueue()
{
    if (!cache) {
        queueWatch.stop();
        return;
    }
    syncQueue();
    if (!nextUnconfirmed()) {
        queueWatch.stop();
        return;
    }
    if (!pumping && !returnWhenQueued)
        pump(); // takes over if the other process is done (or gone)
}

void FirestoreStore::Impl::confirm(const WritePtr &w, const v1::CommitResponse &response)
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
    if (w->queueId && cache) {
        try {
            cache->confirmed(w->queueId);
        } catch (const StoreError &e) {
            qCWarning(lcFirestore).noquote() << "a confirmed write stays in the queue:" << e.message();
        }
    }
    w->acked = true;
    w->commitTime = commitTime;
    w->serverTime = serverTime;
    // Kept (shown as confirmed) until the stream delivers a state that contains it.
    if (!coveredByTarget(w->path()))
        std::erase(writes, w);
    w->finish({});
    scheduleRaise();
}

void FirestoreStore::Impl::refuse(const WritePtr &w, const RpcStatus &status)
{
    qCWarning(lcFirestore).noquote() << "write of" << w->path().toString() << "refused:" << statusCodeName(status.code)
                                     << status.message;
    if (w->queueId && cache) {
        try {
            // A write made by another process: the refusal is kept for it to report.
            if (w->adopted)
                cache->refused(w->queueId, statusCodeName(status.code), status.message);
            else
                cache->confirmed(w->queueId);
        } catch (const StoreError &e) {
            qCWarning(lcFirestore).noquote() << "a refused write stays in the queue:" << e.message();
        }
    }
    std::erase(writes, w);
    w->finish({false, statusCodeName(status.code), status.message});
    scheduleRaise(); // listeners see the state before the write again
}

QCoro::Task<> FirestoreStore::Impl::submit(Write write)
{
    mutation::check(write); // the embedded store's checks: no misplaced sentinels, sound field paths
    auto w = std::make_shared<PendingWrite>();
    w->proto = wireWrite(names, write);
    w->write = std::move(write);
    w->localTime = Timestamp::now();
    if (cache) {
        // Kept in the file before it is shown or sent: a crash from here on loses nothing.
        w->queueId = cache->enqueue({w->write}, w->localTime).front();
    }
    QFuture<WriteOutcome> outcome = enqueue(w);
    if (returnWhenQueued && w->queueId)
        co_return;
    QCoro::Task<> waiting = awaitOutcome(outcome);
    co_await std::move(waiting);
}

} // namespace zuvek::docstore
