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

v1::Write wireWrite(const Names &names, const Write &write)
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

QCoro::Task<> awaitOutcome(QFuture<WriteOutcome> future)
{
    const WriteOutcome outcome = co_await future;
    if (!outcome.ok)
        throw StoreError(outcome.code, outcome.message);
}

} // namespace

QFuture<WriteOutcome> FirestoreStore::Impl::enqueue(WritePtr w)
{
    QFuture<WriteOutcome> future = w->promise->future();
    w->promise->start();
    writes.push_back(w);
    scheduleRaise();
    if (!pumping)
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
    QFuture<WriteOutcome> outcome = enqueue(w);
    QCoro::Task<> waiting = awaitOutcome(outcome);
    co_await std::move(waiting);
}

} // namespace zuvek::docstore
