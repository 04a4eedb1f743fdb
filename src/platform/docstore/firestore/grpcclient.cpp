/*
 * Runs Firestore's four v1 calls on one gRPC channel through the asynchronous API. Each call
 * registers its ClientContext with enter() and gives the completion queue heap-allocated Tag
 * callbacks; the worker thread takes completions off the queue, runs each tag and deletes it.
 * Commit, BatchGetDocuments and RunQuery keep their state in a shared Call object captured by
 * those tags, so it lives until the last tag runs; that tag fills a QPromise and calls leave().
 * The Listen stream instead posts its messages and its closing status to a QObject's thread.
 * Destruction cancels every registered context, waits until leave() has emptied the set, then
 * shuts the queue down and joins the worker.
 */
#include "grpcclient.h"

#include <QMetaObject>
#include <QPromise>

#include <chrono>
#include <grpcpp/grpcpp.h>

namespace zuvek::docstore::firestore {

namespace {

// Keeps gRPC's code as it is and only converts the message text from std::string.
RpcStatus toStatus(const grpc::Status &s)
{
    return RpcStatus{s.error_code(), QString::fromStdString(s.error_message())};
}

// Metadata must be added before the call is started. A timeout of zero or less sets no deadline,
// which is how Listen stays open indefinitely; 60000 gives a deadline of now plus 60 s.
void prepare(grpc::ClientContext &ctx, const Metadata &metadata, int timeoutMs)
{
    for (const auto &[key, value] : metadata)
        ctx.AddMetadata(key, value);
    if (timeoutMs > 0)
        ctx.set_deadline(std::chrono::system_clock::now() + std::chrono::milliseconds(timeoutMs));
}

// Each promise gets exactly one result before it is finished, so whoever awaits the future sees a
// single reply; it must be resolved only once.
template<typename T>
void resolve(QPromise<RpcReply<T>> &promise, RpcReply<T> reply)
{
    promise.addResult(std::move(reply));
    promise.finish();
}

} // namespace

// ---- GrpcClient ----

GrpcClient::GrpcClient(const QString &target, bool tls)
{
    // The reconnect values below only govern how quickly the channel reconnects; they do not retry
    // failed calls.
    grpc::ChannelArguments args;
    // An emulator or a network that comes back is found again within seconds; the store's
    // own backoff decides how often the calls are retried.
    args.SetInt(GRPC_ARG_INITIAL_RECONNECT_BACKOFF_MS, 250);
    // A lost connection is tried again after 250 ms at the earliest, and the waits grow to at most
    // 5000 ms.
    args.SetInt(GRPC_ARG_MIN_RECONNECT_BACKOFF_MS, 250);
    args.SetInt(GRPC_ARG_MAX_RECONNECT_BACKOFF_MS, 5000);
    // A keepalive ping goes out every 30 s, and the connection counts as dead if the ping is not
    // answered within 10 s.
    args.SetInt(GRPC_ARG_KEEPALIVE_TIME_MS, 30000);
    args.SetInt(GRPC_ARG_KEEPALIVE_TIMEOUT_MS, 10000);
    auto credentials = tls ? grpc::SslCredentials(grpc::SslCredentialsOptions()) : grpc::InsecureChannelCredentials();
    channel_ = grpc::CreateCustomChannel(target.toStdString(), credentials, args);
    stub_ = v1::Firestore::NewStub(channel_);
    // Next() returns false only after Shutdown() and once the queue is drained. Each tag belongs
    // to exactly one operation, so it is deleted right after it runs.
    worker_ = std::thread([this] {
        void *raw = nullptr;
        bool ok = false;
        while (cq_.Next(&raw, &ok)) {
            auto *t = static_cast<Tag *>(raw);
            t->done(ok);
            delete t;
        }
    });
}

// The order matters. closing_ stops new calls from entering. Cancelled calls still complete
// through the queue, so the worker must keep running until every final tag has called leave().
// Only after that may the queue be shut down and the thread joined.
GrpcClient::~GrpcClient()
{
    {
        std::unique_lock lock(mutex_);
        closing_ = true;
        for (grpc::ClientContext *ctx : calls_)
            ctx->TryCancel();
        idle_.wait(lock, [this] { return calls_.empty(); });
    }
    cq_.Shutdown();
    worker_.join();
}

// Once closing_ is set, this returns false. The caller then resolves or closes with CANCELLED and
// never touches the stub.
bool GrpcClient::enter(grpc::ClientContext *ctx)
{
    std::lock_guard lock(mutex_);
    if (closing_)
        return false;
    calls_.insert(ctx);
    return true;
}

// Emptying the set wakes the destructor that is waiting on idle_.
void GrpcClient::leave(grpc::ClientContext *ctx)
{
    std::lock_guard lock(mutex_);
    calls_.erase(ctx);
    if (calls_.empty())
        idle_.notify_all();
}

QFuture<RpcReply<v1::CommitResponse>> GrpcClient::commit(const v1::CommitRequest &request, const Metadata &metadata,
                                                          int timeoutMs)
{
    // A shared_ptr captured by the Finish tag keeps the context, response and status alive until
    // gRPC has written to them.
    struct Call {
        grpc::ClientContext ctx;
        v1::CommitResponse response;
        grpc::Status status;
        std::unique_ptr<grpc::ClientAsyncResponseReader<v1::CommitResponse>> reader;
        QPromise<RpcReply<v1::CommitResponse>> promise;
    };
    auto call = std::make_shared<Call>();
    QFuture<RpcReply<v1::CommitResponse>> future = call->promise.future();
    call->promise.start();
    prepare(call->ctx, metadata, timeoutMs);
    // On a closing client, the future is returned already finished with CANCELLED.
    if (!enter(&call->ctx)) {
        resolve(call->promise, {RpcStatus{grpc::StatusCode::CANCELLED, QStringLiteral("the store was closed")}, {}});
        return future;
    }
    // PrepareAsync does not start anything; StartCall does. Finish then queues the single tag that
    // carries the outcome.
    call->reader = stub_->PrepareAsyncCommit(&call->ctx, request, &cq_);
    call->reader->StartCall();
    // The tag's ok flag is ignored because the status holds the result. The promise is resolved
    // before leave(), while the client is certainly still alive.
    call->reader->Finish(&call->response, &call->status, tag([this, call](bool) {
        resolve(call->promise, {toStatus(call->status), std::move(call->response)});
        leave(&call->ctx);
    }));
    return future;
}

template<typename Response, typename Start>
QFuture<RpcReply<std::vector<Response>>> GrpcClient::serverStream(const Metadata &metadata, int timeoutMs, Start start)
{
    // Collects every streamed response into `all` and hands over the whole vector once the stream
    // ends, together with the final status.
    struct Call {
        GrpcClient *client = nullptr;
        grpc::ClientContext ctx;
        std::unique_ptr<grpc::ClientAsyncReader<Response>> reader;
        Response incoming;
        std::vector<Response> all;
        grpc::Status status;
        QPromise<RpcReply<std::vector<Response>>> promise;

        static void finish(const std::shared_ptr<Call> &call)
        {
            call->reader->Finish(&call->status, tag([call](bool) {
                resolve(call->promise, {toStatus(call->status), std::move(call->all)});
                call->client->leave(&call->ctx);
            }));
        }
        // Only one read is outstanding at a time, and each successful read queues the next. For
        // three responses: three reads succeed, the fourth fails, and Finish delivers all three.
        static void readNext(const std::shared_ptr<Call> &call)
        {
            call->reader->Read(&call->incoming, tag([call](bool ok) {
                if (!ok) {
                    finish(call);
                    return;
                }
                call->all.push_back(std::move(call->incoming));
                // The message was moved from, so it is cleared before the next read fills it.
                call->incoming.Clear();
                readNext(call);
            }));
        }
    };
    auto call = std::make_shared<Call>();
    call->client = this;
    QFuture<RpcReply<std::vector<Response>>> future = call->promise.future();
    call->promise.start();
    prepare(call->ctx, metadata, timeoutMs);
    if (!enter(&call->ctx)) {
        resolve(call->promise, {RpcStatus{grpc::StatusCode::CANCELLED, QStringLiteral("the store was closed")}, {}});
        return future;
    }
    // If the call fails to start, it goes straight to Finish so that the status still arrives.
    call->reader = start(&call->ctx);
    call->reader->StartCall(tag([call](bool ok) {
        if (ok)
            Call::readNext(call);
        else
            Call::finish(call);
    }));
    return future;
}

QFuture<RpcReply<std::vector<v1::BatchGetDocumentsResponse>>> GrpcClient::batchGet(const v1::BatchGetDocumentsRequest &request,
                                                                                   const Metadata &metadata, int timeoutMs)
{
    // Capturing by reference is sound because serverStream calls `start` before it returns.
    return serverStream<v1::BatchGetDocumentsResponse>(metadata, timeoutMs, [&](grpc::ClientContext *ctx) {
        return stub_->PrepareAsyncBatchGetDocuments(ctx, request, &cq_);
    });
}

QFuture<RpcReply<std::vector<v1::RunQueryResponse>>> GrpcClient::runQuery(const v1::RunQueryRequest &request,
                                                                          const Metadata &metadata, int timeoutMs)
{
    return serverStream<v1::RunQueryResponse>(metadata, timeoutMs, [&](grpc::ClientContext *ctx) {
        return stub_->PrepareAsyncRunQuery(ctx, request, &cq_);
    });
}

// Listen uses no deadline. On a closing client, the close handler is queued to `context`'s thread,
// so it never runs inside listen() itself, and the stream returned has no reader-writer.
std::shared_ptr<ListenStream> GrpcClient::listen(const Metadata &metadata, QObject *context,
                                                 ListenStream::MessageHandler onMessage, ListenStream::CloseHandler onClose)
{
    // The constructor is private, and shared ownership is what lets the tags use shared_from_this.
    std::shared_ptr<ListenStream> s(new ListenStream);
    s->client_ = this;
    s->context_ = context;
    s->onMessage_ = std::move(onMessage);
    s->onClose_ = std::move(onClose);
    prepare(s->ctx_, metadata, 0);
    if (!enter(&s->ctx_)) {
        QMetaObject::invokeMethod(context, [s] { s->onClose_(RpcStatus{grpc::StatusCode::CANCELLED, QStringLiteral("the store was closed")}); },
                                  Qt::QueuedConnection);
        return s;
    }
    s->rw_ = stub_->PrepareAsyncListen(&s->ctx_, &cq_);
    s->start();
    return s;
}

// ---- ListenStream ----

void ListenStream::start()
{
    // The `self` captured in each tag keeps the stream alive until its tag has run.
    auto self = shared_from_this();
    rw_->StartCall(GrpcClient::tag([self](bool ok) { self->onStarted(ok); }));
}

// A failed start goes to onFinished to fetch the status. A successful start flushes any requests
// that send() queued before the start, then issues the first read.
void ListenStream::onStarted(bool ok)
{
    auto self = shared_from_this();
    if (!ok) {
        onFinished();
        return;
    }
    {
        std::lock_guard lock(mutex_);
        started_ = true;
        writeNextLocked();
    }
    rw_->Read(&incoming_, GrpcClient::tag([self](bool ok) { self->onRead(ok); }));
}

void ListenStream::onRead(bool ok)
{
    auto self = shared_from_this();
    if (!ok) {
        onFinished();
        return;
    }
    // The message is swapped into a fresh object so that incoming_ can take the next read while
    // the handler gets its own message on the context's thread.
    auto message = std::make_shared<v1::ListenResponse>();
    message->Swap(&incoming_);
    // The context is alive here: its owner destroys the client (and so joins this thread)
    // before the context goes.
    QMetaObject::invokeMethod(context_, [self, message] { self->onMessage_(std::move(*message)); }, Qt::QueuedConnection);
    rw_->Read(&incoming_, GrpcClient::tag([self](bool ok) { self->onRead(ok); }));
}

void ListenStream::send(v1::ListenRequest request)
{
    std::lock_guard lock(mutex_);
    outgoing_.push_back(std::move(request));
    writeNextLocked();
}

// At most one write may be outstanding, which is what writing_ enforces; requests leave outgoing_
// in FIFO order. For example, with A and B sent before the start, A is written on start and B only
// when A's tag arrives.
void ListenStream::writeNextLocked()
{
    if (!started_ || writing_ || finishing_ || outgoing_.empty())
        return;
    writing_ = true;
    auto message = std::make_shared<v1::ListenRequest>(std::move(outgoing_.front()));
    outgoing_.pop_front();
    auto self = shared_from_this();
    rw_->Write(*message, GrpcClient::tag([self, message](bool ok) { self->onWritten(ok); }));
}

// After a failed write, nothing more is written, and the remaining requests stay queued.
void ListenStream::onWritten(bool ok)
{
    std::lock_guard lock(mutex_);
    writing_ = false;
    if (ok)
        writeNextLocked();
}

// Cancelling makes the pending read fail, which leads through onFinished to the close handler.
void ListenStream::cancel()
{
    ctx_.TryCancel();
}

// Both a failed start and a failed read arrive here. finishing_ makes sure Finish is issued only
// once and also stops further writes.
void ListenStream::onFinished()
{
    {
        std::lock_guard lock(mutex_);
        if (finishing_)
            return;
        finishing_ = true;
    }
    auto self = shared_from_this();
    // The close is posted before leave(), because once leave() returns the destructor may go on
    // and destroy the client.
    rw_->Finish(&status_, GrpcClient::tag([self](bool) {
        const RpcStatus status = toStatus(self->status_);
        QMetaObject::invokeMethod(self->context_, [self, status] { self->onClose_(status); }, Qt::QueuedConnection);
        self->client_->leave(&self->ctx_);
    }));
}

} // namespace zuvek::docstore::firestore
