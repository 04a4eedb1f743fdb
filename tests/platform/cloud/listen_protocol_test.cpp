// Listen stream messages the emulator never sends on demand, from a scripted in-process
// server: an existence filter that disagrees with what the client holds (documents deleted
// while it was not following), with messages of the abandoned registration still in flight.

#include "docstore/firestore/firestorestore.h"
#include "google/firestore/v1/firestore.grpc.pb.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>
#include <grpcpp/grpcpp.h>

#include <QTest>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

using namespace zuvek;
using namespace zuvek::test;
namespace v1 = ::google::firestore::v1;

namespace {

const std::string kDocuments = "projects/demo-protocol/databases/(default)/documents/";

// Answers Listen with whatever the test queues; records every request it receives.
class ScriptedListen final : public v1::Firestore::Service {
public:
    grpc::Status Listen(grpc::ServerContext *context,
                        grpc::ServerReaderWriter<v1::ListenResponse, v1::ListenRequest> *stream) override
    {
        std::thread reader([&] {
            v1::ListenRequest r;
            while (stream->Read(&r)) {
                std::lock_guard lock(mutex_);
                requests_.push_back(r);
            }
        });
        for (;;) {
            std::unique_lock lock(mutex_);
            changed_.wait_for(lock, std::chrono::milliseconds(20), [&] { return !outgoing_.empty() || closing_; });
            if (closing_ || context->IsCancelled())
                break;
            while (!outgoing_.empty()) {
                const v1::ListenResponse m = outgoing_.front();
                outgoing_.pop_front();
                lock.unlock();
                stream->Write(m);
                lock.lock();
            }
        }
        context->TryCancel();
        reader.join();
        return grpc::Status::OK;
    }

    void send(const v1::ListenResponse &m)
    {
        std::lock_guard lock(mutex_);
        outgoing_.push_back(m);
        changed_.notify_all();
    }
    std::vector<v1::ListenRequest> requests()
    {
        std::lock_guard lock(mutex_);
        return requests_;
    }
    void close()
    {
        std::lock_guard lock(mutex_);
        closing_ = true;
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<v1::ListenResponse> outgoing_;
    std::vector<v1::ListenRequest> requests_;
    bool closing_ = false;
};

v1::ListenResponse targetChange(v1::TargetChange::TargetChangeType type, std::vector<int> ids, int readTimeSeconds = 0,
                                const std::string &resumeToken = {})
{
    v1::ListenResponse m;
    auto *c = m.mutable_target_change();
    c->set_target_change_type(type);
    for (int id : ids)
        c->add_target_ids(id);
    if (readTimeSeconds)
        c->mutable_read_time()->set_seconds(readTimeSeconds);
    if (!resumeToken.empty())
        c->set_resume_token(resumeToken);
    return m;
}

// A global "no change" with a read time: the stream is consistent up to here.
v1::ListenResponse consistent(int readTimeSeconds) { return targetChange(v1::TargetChange::NO_CHANGE, {}, readTimeSeconds); }

v1::ListenResponse document(const std::string &id, int target, int updatedSeconds = 1, const std::string &ad = {})
{
    v1::ListenResponse m;
    auto *d = m.mutable_document_change()->mutable_document();
    d->set_name(kDocuments + "items/" + id);
    (*d->mutable_fields())["ad"].set_string_value(ad.empty() ? id : ad);
    d->mutable_update_time()->set_seconds(updatedSeconds);
    m.mutable_document_change()->add_target_ids(target);
    return m;
}

v1::ListenResponse existenceFilter(int target, int count)
{
    v1::ListenResponse m;
    m.mutable_filter()->set_target_id(target);
    m.mutable_filter()->set_count(count);
    return m;
}

} // namespace

// The scripted server on a free loopback port and a client of it.
struct ScriptedServer {
    ScriptedListen service;
    std::unique_ptr<grpc::Server> server;
    std::unique_ptr<docstore::FirestoreStore> store;

    ScriptedServer()
    {
        int port = 0;
        grpc::ServerBuilder builder;
        builder.AddListeningPort("127.0.0.1:0", grpc::InsecureServerCredentials(), &port);
        builder.RegisterService(&service);
        server = builder.BuildAndStart();
        docstore::FirestoreOptions o;
        o.projectId = QStringLiteral("demo-protocol");
        o.host = QStringLiteral("127.0.0.1:%1").arg(port);
        o.tls = false;
        store = std::make_unique<docstore::FirestoreStore>(o);
    }
    ~ScriptedServer()
    {
        store.reset();
        service.close();
        server->Shutdown(std::chrono::system_clock::now() + std::chrono::seconds(2));
    }
};

TEST(ListenProtocol, ExistenceFilterMismatchListensAgainAndShowsOnlyWholeStates)
{
    ScriptedServer scripted;
    ScriptedListen &service = scripted.service;
    auto &store = scripted.store;

    std::vector<QStringList> seen;
    Subscription sub = store->listen(docstore::Query(docstore::CollectionPath(QStringLiteral("items"))),
                                     [&](const docstore::QuerySnapshot &s) {
                                         QStringList ids;
                                         for (const auto &d : s.documents)
                                             ids << d.path.id();
                                         seen.push_back(ids);
                                     });
    auto requestCount = [&] { return service.requests().size(); };
    ASSERT_TRUE(waitUntil([&] { return requestCount() == 1; }));
    const v1::ListenRequest added = service.requests().front();
    ASSERT_TRUE(added.has_add_target());
    const int target = added.add_target().target_id();

    // The first state: three documents.
    for (const auto &m : {targetChange(v1::TargetChange::ADD, {target}), document("a", target), document("b", target),
                          document("c", target), targetChange(v1::TargetChange::CURRENT, {target}, 10, "r1"), consistent(10)})
        service.send(m);
    ASSERT_TRUE(waitUntil([&] { return seen.size() == 1; }));
    EXPECT_EQ(seen.back(), (QStringList{"a", "b", "c"}));

    // A filter that agrees changes nothing; one that does not makes the client listen again
    // without its resume token.
    service.send(existenceFilter(target, 3));
    service.send(consistent(11));
    service.send(existenceFilter(target, 1));
    service.send(consistent(12));
    ASSERT_TRUE(waitUntil([&] { return requestCount() == 3; }));
    const auto requests = service.requests();
    EXPECT_EQ(requests[1].remove_target(), target);
    ASSERT_TRUE(requests[2].has_add_target());
    EXPECT_EQ(requests[2].add_target().target_id(), target);
    EXPECT_TRUE(requests[2].add_target().resume_token().empty());

    // Messages of the abandoned registration still arrive before the service answers the
    // removal: they must not show.
    for (const auto &m : {document("stale", target), targetChange(v1::TargetChange::CURRENT, {target}, 13), consistent(13)})
        service.send(m);
    // The new registration: only "a" is left. Until it is current the old state stays.
    for (const auto &m : {targetChange(v1::TargetChange::REMOVE, {target}), targetChange(v1::TargetChange::ADD, {target}),
                          document("a", target), consistent(14), targetChange(v1::TargetChange::CURRENT, {target}, 15, "r2"),
                          consistent(15)})
        service.send(m);
    ASSERT_TRUE(waitUntil([&] { return seen.size() >= 2; }));
    QTest::qWait(100); // nothing else follows
    ASSERT_EQ(seen.size(), 2u) << "only whole states are shown";
    EXPECT_EQ(seen.back(), QStringList{"a"});

    sub = {};
}

TEST(ListenProtocol, AnOlderVersionArrivingLaterIsIgnored)
{
    ScriptedServer scripted;
    std::vector<QString> seen;
    Subscription sub = scripted.store->listen(docstore::Query(docstore::CollectionPath(QStringLiteral("items"))),
                                              [&](const docstore::QuerySnapshot &s) {
                                                  seen.push_back(s.documents.isEmpty() ? QString()
                                                                 : s.documents.front().get(QStringLiteral("ad")).toString());
                                              });
    ASSERT_TRUE(waitUntil([&] { return scripted.service.requests().size() == 1; }));
    const int target = scripted.service.requests().front().add_target().target_id();
    // The newer version (written while the target was being registered) comes first.
    for (const auto &m : {targetChange(v1::TargetChange::ADD, {target}), document("a", target, 20, "new"), consistent(20),
                          document("a", target, 10, "old"), targetChange(v1::TargetChange::CURRENT, {target}, 21, "r1"),
                          consistent(21)})
        scripted.service.send(m);
    ASSERT_TRUE(waitUntil([&] { return !seen.empty(); }));
    EXPECT_EQ(seen.back(), QStringLiteral("new"));
    // A later version still replaces it.
    scripted.service.send(document("a", target, 30, "newer"));
    scripted.service.send(consistent(30));
    EXPECT_TRUE(waitUntil([&] { return seen.back() == QStringLiteral("newer"); }));
}
