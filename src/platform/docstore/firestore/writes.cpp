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

// The writes of one call share their outcome: the first failure is the caller's.
QCoro::Task<> awaitOutcome(std::vector<QFuture<WriteOutcome>> futures)
{
    for (QFuture<WriteOutcome> &future : futures) {
        const WriteOutcome outcome = co_await future;
        if (!outcome.ok)
            throw StoreError(outcome.code, outcome.message);
    }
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

quint64 firestore::queuedBatch(qint64 cacheBatch)
{
    return quint64(cacheBatch) | (quint64(1) << 63);
}

std::vector<QFuture<WriteOutcome>> FirestoreStore::Impl::enqueue(const std::vector<WritePtr> &batch)
{
    std::vector<QFuture<WriteOutcome>> futures;
    for (const WritePtr &w : batch) {
        futures.push_back(w->promise->future());
        w->promise->start();
        writes.push_back(w);
    }
    scheduleRaise();
    // Only once the whole batch is queued: the pump may send at once.
    if (!pumping && !(returnWhenQueued && !batch.empty() && batch.front()->queueId))
        pump();
    return futures;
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

std::vector<WritePtr> FirestoreStore::Impl::commitGroup(const WritePtr &first) const
{
    if (first->batch == 0)
        return {first};
    std::vector<WritePtr> group;
    for (const WritePtr &w : writes)
        if (w->batch == first->batch && !w->acked)
            group.push_back(w);
    return group;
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
        const WritePtr first = nextUnconfirmed();
        if (!first)
            break;
        const std::vector<WritePtr> group = commitGroup(first);
        v1::CommitRequest request;
        request.set_database(names.database());
        for (const WritePtr &w : group)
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
            for (int i = 0; i < int(group.size()); ++i) {
                try {
                    confirm(group[size_t(i)], reply.response, i);
                } catch (const StoreError &e) {
                    // The service took the write but its answer is unreadable: the write is
                    // reported as failed; the listeners' state comes from the stream.
                    refuse(group[size_t(i)], RpcStatus{grpc::StatusCode::INTERNAL, e.message()});
                }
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
        for (const WritePtr &w : group)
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

void FirestoreStore::Impl::confirm(const WritePtr &w, const v1::CommitResponse &response, int index)
{
    const Timestamp commitTime = fromProto(response.commit_time());
    Timestamp serverTime = commitTime;
    if (response.write_results_size() > index) {
        for (const v1::Value &v : response.write_results(index).transform_results()) {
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
        const std::vector<qint64> ids = cache->enqueue({w->write}, w->localTime);
        w->queueId = ids.front();
        w->batch = 0;
    }
    std::vector<QFuture<WriteOutcome>> futures = enqueue({w});
    if (returnWhenQueued && w->queueId)
        co_return;
    QCoro::Task<> waiting = awaitOutcome(std::move(futures));
    co_await std::move(waiting);
}

QCoro::Task<> FirestoreStore::Impl::submitBatch(QList<Write> writes)
{
    mutation::checkBatch(writes);
    if (writes.isEmpty())
        co_return;
    const quint64 batch = nextBatch++;
    const Timestamp now = Timestamp::now();
    std::vector<WritePtr> queued;
    for (Write &write : writes) {
        auto w = std::make_shared<PendingWrite>();
        w->proto = wireWrite(names, write);
        w->localTime = now;
        w->batch = batch;
        w->write = std::move(write);
        queued.push_back(std::move(w));
    }
    if (cache) {
        // The batch is kept in the file as one group, in one transaction.
        QList<Write> all;
        for (const WritePtr &w : queued)
            all.append(w->write);
        const std::vector<qint64> ids = cache->enqueue(all, now);
        for (size_t i = 0; i < queued.size(); ++i) {
            queued[i]->queueId = ids[i];
            queued[i]->batch = queuedBatch(ids.front());
        }
    }
    std::vector<QFuture<WriteOutcome>> futures = enqueue(queued);
    if (returnWhenQueued && queued.front()->queueId)
        co_return;
    QCoro::Task<> waiting = awaitOutcome(std::move(futures));
    co_await std::move(waiting);
}

} // namespace zuvek::docstore
