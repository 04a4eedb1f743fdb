#pragma once
// The gRPC side of the cloud store: one channel, one completion queue served by a worker
// thread, and the four calls. Completions never run user code on the worker thread:
// unary and server-streaming calls finish a QFuture (awaited on the caller's thread), the
// Listen stream posts its messages to a QObject's thread.

#include "google/firestore/v1/firestore.grpc.pb.h"

#include <QFuture>
#include <QObject>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_set>
#include <vector>

namespace zuvek::docstore::firestore {

namespace v1 = ::google::firestore::v1;

struct RpcStatus {
    grpc::StatusCode code = grpc::StatusCode::OK;
    QString message;
    bool ok() const { return code == grpc::StatusCode::OK; }
};

template<typename T>
struct RpcReply {
    RpcStatus status;
    T response;
};

// Request metadata, sent with every call.
using Metadata = std::vector<std::pair<std::string, std::string>>;

class GrpcClient;

// The Listen stream: messages and the end of the stream are delivered on `context`'s thread.
class ListenStream : public std::enable_shared_from_this<ListenStream> {
public:
    using MessageHandler = std::function<void(v1::ListenResponse)>;
    using CloseHandler = std::function<void(RpcStatus)>;

    // Thread-safe; requests are sent in order, one at a time.
    void send(v1::ListenRequest request);
    // Ends the stream; the close handler still runs (with "cancelled").
    void cancel();

private:
    friend class GrpcClient;
    ListenStream() = default;
    void start();
    void onStarted(bool ok);
    void onRead(bool ok);
    void onWritten(bool ok);
    void onFinished();
    void writeNextLocked();

    GrpcClient *client_ = nullptr;
    QObject *context_ = nullptr; // alive until the client is destroyed (see GrpcClient)
    MessageHandler onMessage_;
    CloseHandler onClose_;
    grpc::ClientContext ctx_;
    std::unique_ptr<grpc::ClientAsyncReaderWriter<v1::ListenRequest, v1::ListenResponse>> rw_;
    v1::ListenResponse incoming_;
    grpc::Status status_;
    std::mutex mutex_;
    std::deque<v1::ListenRequest> outgoing_;
    bool started_ = false;
    bool writing_ = false;
    bool finishing_ = false;
};

class GrpcClient {
public:
    // `target` is host:port; `tls` chooses TLS with the system's roots (the real service)
    // over plain text (an emulator on loopback).
    GrpcClient(const QString &target, bool tls);
    // Cancels every call still running and waits until the worker thread is done.
    ~GrpcClient();
    GrpcClient(const GrpcClient &) = delete;
    GrpcClient &operator=(const GrpcClient &) = delete;

    QFuture<RpcReply<v1::CommitResponse>> commit(const v1::CommitRequest &request, const Metadata &metadata, int timeoutMs);
    QFuture<RpcReply<std::vector<v1::BatchGetDocumentsResponse>>> batchGet(const v1::BatchGetDocumentsRequest &request,
                                                                           const Metadata &metadata, int timeoutMs);
    QFuture<RpcReply<std::vector<v1::RunQueryResponse>>> runQuery(const v1::RunQueryRequest &request,
                                                                  const Metadata &metadata, int timeoutMs);
    std::shared_ptr<ListenStream> listen(const Metadata &metadata, QObject *context, ListenStream::MessageHandler onMessage,
                                         ListenStream::CloseHandler onClose);

    // Completion tags: a callable run on the worker thread with the operation's result.
    struct Tag {
        virtual ~Tag() = default;
        virtual void done(bool ok) = 0;
    };
    template<typename F>
    static Tag *tag(F f)
    {
        struct FnTag : Tag {
            explicit FnTag(F fn) : fn(std::move(fn)) {}
            void done(bool ok) override { fn(ok); }
            F fn;
        };
        return new FnTag(std::move(f));
    }

private:
    friend class ListenStream;
    template<typename Response, typename Start>
    QFuture<RpcReply<std::vector<Response>>> serverStream(const Metadata &metadata, int timeoutMs, Start start);
    // Keeps count of calls in flight so that destruction can cancel them and wait.
    bool enter(grpc::ClientContext *ctx);
    void leave(grpc::ClientContext *ctx);

    std::shared_ptr<grpc::Channel> channel_;
    std::unique_ptr<v1::Firestore::Stub> stub_;
    grpc::CompletionQueue cq_;
    std::thread worker_;
    std::mutex mutex_;
    std::condition_variable idle_;
    std::unordered_set<grpc::ClientContext *> calls_;
    bool closing_ = false;
};

} // namespace zuvek::docstore::firestore
