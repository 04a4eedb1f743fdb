// Listen stream messages the emulator never sends on demand, from a scripted in-process
// server: an existence filter that disagrees with what the client holds (documents deleted
// while it was not following), with messages of the abandoned registration still in flight;
// a target the service never completes (on a clock the test advances).

#include "docstore/firestore/firestorestore.h"
#include "google/firestore/v1/firestore.grpc.pb.h"
#include "support/testsupport.h"

#include <functional>
#include <gtest/gtest.h>
#include <grpcpp/grpcpp.h>

#include <QPointer>
#include <algorithm>
#include <atomic>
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
        if (context->client_metadata().count("authorization"))
            sawAuthorization_ = true;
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
    bool sawAuthorization() const { return sawAuthorization_; }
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
    std::atomic<bool> sawAuthorization_{false};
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

// A clock that moves only when the test says so; its tickers run inside advance().
class ManualClock : public docstore::StoreClock {
public:
    qint64 nowMs() const override { return now_; }
    Subscription every(int intervalMs, QObject *context, std::function<void()> onTick) override
    {
        auto ticker = std::make_shared<Ticker>(Ticker{intervalMs, now_ + intervalMs, context, std::move(onTick)});
        tickers_.push_back(ticker);
        return Subscription([weak = std::weak_ptr<Ticker>(ticker)] {
            if (auto t = weak.lock())
                t->stopped = true;
        });
    }

    // Moves time forward by `ms`, running each tick that falls due on the way, in order.
    void advance(qint64 ms)
    {
        const qint64 end = now_ + ms;
        for (;;) {
            prune();
            auto due = std::min_element(tickers_.begin(), tickers_.end(), [](const auto &a, const auto &b) { return a->next < b->next; });
            if (due == tickers_.end() || (*due)->next > end)
                break;
            const std::shared_ptr<Ticker> ticker = *due;
            now_ = ticker->next;
            ticker->next += ticker->interval;
            ticker->onTick();
        }
        now_ = end;
    }

    // Tickers still running.
    size_t running()
    {
        prune();
        return tickers_.size();
    }

private:
    struct Ticker {
        int interval;
        qint64 next;
        QPointer<QObject> context;
        std::function<void()> onTick;
        bool stopped = false;
    };
    void prune()
    {
        std::erase_if(tickers_, [](const auto &t) { return t->stopped || !t->context; });
    }

    qint64 now_ = 0;
    std::vector<std::shared_ptr<Ticker>> tickers_;
};

// A listener that records the document ids of every snapshot it gets.
std::function<void(const docstore::QuerySnapshot &)> recordIds(std::vector<QStringList> &seen)
{
    return [&seen](const docstore::QuerySnapshot &s) {
        QStringList ids;
        for (const auto &d : s.documents)
            ids << d.path.id();
        seen.push_back(ids);
    };
}

} // namespace

// The scripted server on a free loopback port and a client of it.
struct ScriptedServer {
    ScriptedListen service;
    std::unique_ptr<grpc::Server> server;
    std::unique_ptr<docstore::FirestoreStore> store;

    explicit ScriptedServer(std::shared_ptr<docstore::StoreClock> clock = {},
                            std::function<QCoro::Task<QString>(bool)> token = {})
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
        o.clock = std::move(clock);
        o.token = std::move(token);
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
                                     recordIds(seen));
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
    // A marker: the next state shown must be the one after it (nothing between).
    service.send(document("m", target));
    service.send(consistent(16));
    ASSERT_TRUE(waitUntil([&] { return seen.size() >= 3; }));
    EXPECT_EQ(seen, (std::vector<QStringList>{{"a", "b", "c"}, {"a"}, {"a", "m"}})) << "only whole states are shown";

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

// What the client cannot use ends neither the program nor the listener: an access token that
// cannot be sent as a header is left out of the call (gRPC aborts the process on such
// metadata), and a message with a time out of range ends the stream, which is opened again.
TEST(ListenProtocol, AnUnusableTokenOrTimeEndsNeitherTheProgramNorTheListener)
{
    ScriptedServer scripted({}, [](bool) -> QCoro::Task<QString> { co_return QStringLiteral("token\nwith a line break"); });
    std::vector<QStringList> seen;
    Subscription sub = scripted.store->listen(docstore::Query(docstore::CollectionPath(QStringLiteral("items"))),
                                              recordIds(seen));
    ASSERT_TRUE(waitUntil([&] { return scripted.service.requests().size() == 1; }));
    EXPECT_FALSE(scripted.service.sawAuthorization());
    const int target = scripted.service.requests().front().add_target().target_id();
    for (const auto &m : {targetChange(v1::TargetChange::ADD, {target}), document("a", target),
                          targetChange(v1::TargetChange::CURRENT, {target}, 10, "r1"), consistent(10)})
        scripted.service.send(m);
    ASSERT_TRUE(waitUntil([&] { return seen.size() == 1; }));

    v1::ListenResponse unreadable = document("b", target);
    unreadable.mutable_document_change()->mutable_document()->mutable_update_time()->set_seconds(qint64(1) << 50);
    scripted.service.send(unreadable);
    scripted.service.send(consistent(11));
    // The stream is opened again and the target added with its resume token.
    ASSERT_TRUE(waitUntil([&] { return scripted.service.requests().size() == 2; }));
    EXPECT_EQ(scripted.service.requests()[1].add_target().resume_token(), "r1");
    EXPECT_EQ(scripted.store->listenStreamsOpened(), 2);
    EXPECT_EQ(seen, (std::vector<QStringList>{{"a"}}));
}

TEST(ListenProtocol, ATargetLeftIncompleteIsListenedAgainAfterFifteenSilentSeconds)
{
    auto clock = std::make_shared<ManualClock>();
    ScriptedServer scripted(clock);
    ScriptedListen &service = scripted.service;
    std::vector<QStringList> seen;
    Subscription sub = scripted.store->listen(docstore::Query(docstore::CollectionPath(QStringLiteral("items"))),
                                              recordIds(seen));
    // The service takes the request and never answers it.
    ASSERT_TRUE(waitUntil([&] { return service.requests().size() == 1; }));
    const int target = service.requests().front().add_target().target_id();
    EXPECT_EQ(scripted.store->listenStreamsOpened(), 1);
    ASSERT_EQ(clock->running(), 1u) << "no check for a target that is not current";

    // The check runs every 2 s and gives the stream up (stopping itself) once the target has
    // been silent for 15 s: not at the check at 14 s, at the one at 16 s.
    clock->advance(14999);
    EXPECT_EQ(clock->running(), 1u) << "the stream was given up before 15 s of silence";
    clock->advance(1001);
    EXPECT_EQ(clock->running(), 0u) << "the stream was not given up after 16 s of silence";

    // A new stream registers the target again and is followed as before.
    ASSERT_TRUE(waitUntil([&] { return service.requests().size() == 2; }));
    EXPECT_EQ(scripted.store->listenStreamsOpened(), 2);
    ASSERT_TRUE(service.requests()[1].has_add_target());
    EXPECT_EQ(service.requests()[1].add_target().target_id(), target);
    EXPECT_EQ(clock->running(), 1u);
    for (const auto &m : {targetChange(v1::TargetChange::ADD, {target}), document("a", target),
                          targetChange(v1::TargetChange::CURRENT, {target}, 20, "r1"), consistent(20)})
        service.send(m);
    ASSERT_TRUE(waitUntil([&] { return !seen.empty(); }));
    EXPECT_EQ(seen, (std::vector<QStringList>{{"a"}}));
}

// Document listeners made in one turn of the event loop go to the service as one target; a
// later listener of one of those documents joins it (its state at once, no request); a
// target the service refuses is followed again document by document, so that only the
// listeners of the refused document hear the refusal.
TEST(ListenProtocol, DocumentListenersShareOneTargetAndARefusalEndsOnlyTheRefusedDocument)
{
    ScriptedServer scripted;
    ScriptedListen &service = scripted.service;
    const auto path = [](const char *id) { return docstore::DocumentPath(QStringLiteral("items/%1").arg(QLatin1String(id))); };
    std::map<QString, std::vector<bool>> seen; // per listener: exists, per snapshot
    std::map<QString, QString> failed;
    auto listen = [&](const char *id, const QString &who) {
        return scripted.store->listen(
            path(id), [&seen, who](const docstore::DocumentSnapshot &s) { seen[who].push_back(s.exists); },
            [&failed, who](const docstore::StoreError &e) { failed[who] = e.code(); });
    };
    Subscription a = listen("a", QStringLiteral("a")), b = listen("b", QStringLiteral("b")), c = listen("c", QStringLiteral("c"));
    ASSERT_TRUE(waitUntil([&] { return service.requests().size() == 1; }));
    const v1::ListenRequest added = service.requests().front();
    ASSERT_TRUE(added.has_add_target());
    ASSERT_TRUE(added.add_target().has_documents());
    std::vector<std::string> names(added.add_target().documents().documents().begin(), added.add_target().documents().documents().end());
    EXPECT_EQ(names, (std::vector<std::string>{kDocuments + "items/a", kDocuments + "items/b", kDocuments + "items/c"}));
    const int target = added.add_target().target_id();

    // "a" and "b" exist, "c" does not.
    for (const auto &m : {targetChange(v1::TargetChange::ADD, {target}), document("a", target), document("b", target),
                          targetChange(v1::TargetChange::CURRENT, {target}, 10, "r1"), consistent(10)})
        service.send(m);
    ASSERT_TRUE(waitUntil([&] { return seen.size() == 3; }));
    EXPECT_EQ(seen, (std::map<QString, std::vector<bool>>{{"a", {true}}, {"b", {true}}, {"c", {false}}}));

    // A second listener of "b" has its state from the target at once.
    Subscription b2 = listen("b", QStringLiteral("b2"));
    ASSERT_TRUE(waitUntil([&] { return seen.count(QStringLiteral("b2")) > 0; }));
    EXPECT_EQ(seen[QStringLiteral("b2")], std::vector<bool>{true});
    EXPECT_EQ(service.requests().size(), 1u) << "no request for a document already followed";

    // The service refuses the target: each document gets a target of its own.
    v1::ListenResponse refusal = targetChange(v1::TargetChange::REMOVE, {target});
    refusal.mutable_target_change()->mutable_cause()->set_code(int(grpc::StatusCode::PERMISSION_DENIED));
    service.send(refusal);
    ASSERT_TRUE(waitUntil([&] { return service.requests().size() == 4; }));
    std::map<std::string, int> alone; // document name -> its own target
    const std::vector<v1::ListenRequest> requests = service.requests();
    for (size_t i = 1; i < 4; ++i) {
        const v1::ListenRequest &r = requests[i];
        ASSERT_TRUE(r.has_add_target());
        ASSERT_EQ(r.add_target().documents().documents_size(), 1);
        alone[r.add_target().documents().documents(0)] = r.add_target().target_id();
    }
    ASSERT_EQ(alone.size(), 3u);
    EXPECT_TRUE(failed.empty()) << "a refused group ends nobody";
    // Only "b" is refused on its own: its two listeners hear it, the others carry on.
    const int targetB = alone[kDocuments + "items/b"];
    v1::ListenResponse refuseB = targetChange(v1::TargetChange::REMOVE, {targetB});
    refuseB.mutable_target_change()->mutable_cause()->set_code(int(grpc::StatusCode::PERMISSION_DENIED));
    service.send(refuseB);
    const int targetA = alone[kDocuments + "items/a"];
    for (const auto &m : {targetChange(v1::TargetChange::ADD, {targetA}), document("a", targetA, 11, "a2"),
                          targetChange(v1::TargetChange::CURRENT, {targetA}, 12, "r2"), consistent(12)})
        service.send(m);
    ASSERT_TRUE(waitUntil([&] { return failed.size() == 2; }));
    EXPECT_EQ(failed, (std::map<QString, QString>{{"b", "permission-denied"}, {"b2", "permission-denied"}}));
    ASSERT_TRUE(waitUntil([&] { return seen[QStringLiteral("a")].size() == 2; }));
}

// The credentials changed (a sign-in, a renewed token): the stream is opened again only if the
// token for a call is not the one it was opened with. The home screen's listeners are made
// when the sign-in is announced, so the stream opens with the new token before the change is
// told; opening it again would register every target anew.
TEST(ListenProtocol, NewCredentialsOpenTheStreamAgainOnlyForAnotherToken)
{
    auto token = std::make_shared<QString>(QStringLiteral("first"));
    ScriptedServer scripted({}, [token](bool) -> QCoro::Task<QString> {
        const QString current = *token; // a copy: co_return moves from what it is given
        co_return current;
    });
    std::vector<QStringList> seen;
    Subscription sub = scripted.store->listen(docstore::Query(docstore::CollectionPath(QStringLiteral("items"))),
                                              recordIds(seen));
    ASSERT_TRUE(waitUntil([&] { return scripted.service.requests().size() == 1; }));
    const int target = scripted.service.requests().front().add_target().target_id();
    for (const auto &m : {targetChange(v1::TargetChange::ADD, {target}), document("a", target),
                          targetChange(v1::TargetChange::CURRENT, {target}, 10, "r1"), consistent(10)})
        scripted.service.send(m);
    ASSERT_TRUE(waitUntil([&] { return seen.size() == 1; }));

    scripted.store->credentialsChanged(); // the same token
    scripted.service.send(document("b", target, 11));
    scripted.service.send(consistent(11));
    ASSERT_TRUE(waitUntil([&] { return seen.size() == 2; }));
    EXPECT_EQ(scripted.store->listenStreamsOpened(), 1);
    EXPECT_EQ(scripted.service.requests().size(), 1u);

    *token = QStringLiteral("second");
    scripted.store->credentialsChanged();
    ASSERT_TRUE(waitUntil([&] { return scripted.store->listenStreamsOpened() == 2 && scripted.service.requests().size() == 2; }));
    EXPECT_EQ(scripted.service.requests()[1].add_target().resume_token(), "r1");
}
