// The cloud store beyond the shared suite: own writes shown at once and taken back when
// refused, listeners that outlive a restart of the service, and the pieces that decide
// what goes on the wire.

#include "cloudtesting.h"
#include "docstore/firestore/backoff.h"
#include "docstore/firestore/wire.h"

#include <QSet>

namespace zuvek::test {
namespace {

using namespace zuvek::docstore;

// A random id keeps each test's document apart from any other document on the shared emulator.
DocumentPath uniqueDoc(const QString &collection)
{
    return DocumentPath(collection + QLatin1Char('/') + DocumentStore::generateId());
}

// Coroutines that flag their end (a lambda coroutine would lose its captures once the
// lambda object is gone).
QCoro::Task<> setAndFlag(DocumentStore &s, DocumentPath path, Map data, bool &done)
{
    // path and data are taken by value, so they live in the coroutine frame after the caller's
    // temporaries are gone. done is a reference, so the caller must keep it alive until the
    // coroutine finishes.
    co_await s.set(path, data);
    done = true;
}

QCoro::Task<> writeDuringOutage(DocumentStore &s, CollectionPath col, bool &done)
{
    // The update carries an "exists" precondition (see the wire test below), so d1 must already
    // exist. The set then creates d4, which is why the converged state has four documents.
    const FieldUpdates ten{{{"n"}, 10}};
    co_await s.update(col.document(QStringLiteral("d1")), ten);
    const Map four{{"n", 4}};
    co_await s.set(col.document(QStringLiteral("d4")), four);
    done = true;
}

// Every snapshot a document listener saw, in order.
struct DocLog {
    // sub is declared last, so it is built after the vectors its callbacks fill and destroyed
    // before them, which ends the listener before its targets go away.
    std::vector<DocumentSnapshot> seen;
    std::vector<StoreError> errors;
    Subscription sub;
    DocLog(DocumentStore &s, const DocumentPath &p)
        : sub(s.listen(p, [this](const DocumentSnapshot &d) { seen.push_back(d); },
                       [this](const StoreError &e) { errors.push_back(e); }))
    {
    }
};

TEST(FirestoreLatency, OwnWriteIsShownAtOnceThenConfirmed)
{
    // Only the writer asks for metadata changes, so only it gets a separate snapshot when its
    // pending write is confirmed. The other client sees confirmed states only: first the missing
    // document, then the write.
    auto writer = ownerStore(kProject, /*includeMetadataChanges=*/true);
    auto other = ownerStore();
    const DocumentPath path = uniqueDoc(QStringLiteral("latency"));
    DocLog mine(*writer, path), theirs(*other, path);
    ASSERT_TRUE(waitUntil([&] { return mine.seen.size() == 1 && theirs.seen.size() == 1; }));

    bool done = false;
    const Map data{{"acik", true}, {"t", Value::serverTimestamp()}};
    // The task is kept in `write` so the coroutine stays alive while it runs. It is never awaited
    // directly; the done flag reports its end.
    auto write = setAndFlag(*writer, path, data, done);
    // The listener has the write before the service confirmed it, flagged pending, with the
    // server time estimated locally.
    ASSERT_TRUE(waitUntil([&] { return mine.seen.size() >= 2; }));
    EXPECT_TRUE(mine.seen[1].exists);
    EXPECT_TRUE(mine.seen[1].hasPendingWrites);
    EXPECT_EQ(mine.seen[1].get(QStringLiteral("acik")), Value(true));
    EXPECT_TRUE(mine.seen[1].get(QStringLiteral("t")).isTimestamp());

    ASSERT_TRUE(waitUntil([&] { return done && theirs.seen.size() == 2; }));
    ASSERT_TRUE(waitUntil([&] { return !mine.seen.back().hasPendingWrites; }));
    const DocumentSnapshot confirmed = mine.seen.back();
    EXPECT_EQ(confirmed.data, theirs.seen[1].data) << "the confirmed state is the service's (its time included)";
    EXPECT_FALSE(theirs.seen[1].hasPendingWrites);
    // Another client sees the write once: the next thing it sees is a later write.
    run(writer->set(path, {{"acik", false}}));
    ASSERT_TRUE(waitUntil([&] { return theirs.seen.size() >= 3; }));
    EXPECT_EQ(theirs.seen[2].data, (Map{{"acik", false}}));
    EXPECT_EQ(mine.errors.size() + theirs.errors.size(), 0u);
}

TEST(FirestoreLatency, RefusedWriteIsTakenBackAndReported)
{
    // A stranger switches a relay of a device that is neither theirs nor shared with them.
    auto owner = ownerStore();
    // The owner store skips every rule, so it can register a device belonging to another user. The
    // rules then refuse the stranger.
    const DocumentPath device(QStringLiteral("cihazlar/ZUVEK-") + DocumentStore::generateId());
    const Map registered{{"kullanici_id", "someone-else"}, {"durum", "online"}, {"kontrol", Map{{"role_1", false}, {"role_2", true}}}};
    run(owner->set(device, registered));

    CloudClient stranger = newAccount(QStringLiteral("stranger"));
    std::vector<Map> relays;
    std::vector<bool> pending;
    Subscription sub = stranger.store->listen(device, [&](const DocumentSnapshot &s) {
        relays.push_back(s.get(QStringLiteral("kontrol")).toMap());
        pending.push_back(s.hasPendingWrites);
    });
    ASSERT_TRUE(waitUntil([&] { return relays.size() == 1; }));

    QString error;
    try {
        run(stranger.store->update(device, {{"kontrol.role_1", true}}));
    } catch (const StoreError &e) {
        error = e.code();
    }
    EXPECT_EQ(error, QStringLiteral("permission-denied"));
    // Three snapshots are expected: the stored state, the optimistic change marked pending, and
    // the stored state again once the service refuses the write.
    ASSERT_TRUE(waitUntil([&] { return relays.size() == 3; }));
    const Map before{{"role_1", false}, {"role_2", true}};
    const Map shown{{"role_1", true}, {"role_2", true}};
    EXPECT_EQ(relays, (std::vector<Map>{before, shown, before}));
    EXPECT_EQ(pending, (std::vector<bool>{false, true, false}));
    // The service's copy is unchanged, so the refused write never reached the data.
    EXPECT_EQ(run(owner->get(device)).data, registered);
}

TEST(FirestoreFaults, ListenersResumeAfterTheServiceRestartsAndConverge)
{
    auto writer = ownerStore();
    auto reader = ownerStore();
    const CollectionPath col(QStringLiteral("restart/") + DocumentStore::generateId() + QStringLiteral("/items"));
    for (int i = 1; i <= 3; ++i)
        run(writer->set(col.document(QStringLiteral("d%1").arg(i)), {{"n", i}}));

    std::vector<QuerySnapshot> listSeen;
    std::vector<DocumentSnapshot> docSeen;
    int errors = 0;
    Subscription list = reader->listen(Query(col), [&](const QuerySnapshot &s) { listSeen.push_back(s); },
                                       [&](const StoreError &) { ++errors; });
    Subscription one = reader->listen(col.document(QStringLiteral("d1")), [&](const DocumentSnapshot &s) { docSeen.push_back(s); },
                                      [&](const StoreError &) { ++errors; });
    ASSERT_TRUE(waitUntil([&] { return listSeen.size() == 1 && docSeen.size() == 1; }));
    ASSERT_EQ(listSeen[0].documents.size(), 3);
    // Recorded so the check after the restart can prove that a new listen stream was opened.
    const int streamsBefore = reader->listenStreamsOpened();

    // The service goes away (its data is carried over); writes are made while it is down.
    bool written = false;
    // The optional keeps the write task alive after the restart callback returns. The always-false
    // wait only spins the event loop for 1.5 s, and during that time the writes must not finish.
    std::optional<QCoro::Task<>> writes;
    FirestoreEmulator::instance().restart(kProject, [&] {
        writes.emplace(writeDuringOutage(*writer, col, written));
        waitUntil([] { return false; }, 1500);
        EXPECT_FALSE(written);
    });
    ASSERT_TRUE(waitUntil([&] { return written; }, 60000)) << "writes made during the outage were not delivered";

    // Converged means four documents, with d1 (first in id order) carrying n=10 in both the query
    // listener and the document listener.
    auto converged = [&] {
        if (listSeen.empty() || docSeen.empty())
            return false;
        const QuerySnapshot &last = listSeen.back();
        return last.documents.size() == 4 && last.documents[0].get(QStringLiteral("n")) == Value(10)
            && docSeen.back().get(QStringLiteral("n")) == Value(10);
    };
    ASSERT_TRUE(waitUntil(converged, 60000));
    EXPECT_GT(reader->listenStreamsOpened(), streamsBefore);
    // Nothing doubled: every snapshot lists each document once, in id order.
    for (const QuerySnapshot &s : listSeen) {
        QStringList ids;
        for (const DocumentSnapshot &d : s.documents)
            ids.append(d.id());
        QStringList sorted = ids;
        sorted.sort();
        sorted.removeDuplicates();
        EXPECT_EQ(ids, sorted);
    }
    // The last streamed state must match a fresh one-off query of the same collection.
    EXPECT_EQ(listSeen.back(), run(reader->query(Query(col))));
    EXPECT_EQ(errors, 0);

    // And the stream keeps working.
    run(writer->remove(col.document(QStringLiteral("d2"))));
    ASSERT_TRUE(waitUntil([&] { return listSeen.back().documents.size() == 3; }));
}

// Reads made in one turn of the event loop go to the service together; each still has its
// own answer: a found document, a missing one, and one the rules refuse, which fails alone.
TEST(FirestoreReads, ReadsMadeTogetherEachHaveTheirOwnAnswer)
{
    loadDeploymentRules();
    auto admin = ownerStore();
    CloudClient me = newAccount(QStringLiteral("reads")), other = newAccount(QStringLiteral("reads-other"));
    const DocumentPath mine(QStringLiteral("kullanicilar/") + me.uid), theirs(QStringLiteral("kullanicilar/") + other.uid);
    const DocumentPath device(QStringLiteral("cihazlar/ZUVEK-R") + DocumentStore::generateId());
    const DocumentPath missing(QStringLiteral("cihazlar/ZUVEK-R") + DocumentStore::generateId());
    run(admin->set(mine, {{"ad", "Ben"}}));
    run(admin->set(theirs, {{"ad", "O"}}));
    run(admin->set(device, {{"durum", "online"}}));

    // The refused read goes first (0) and then last (3): [theirs, mine, device, missing] and then
    // [mine, device, missing, theirs]. The refusal must stay with its own read wherever it falls
    // in the batch.
    for (int refusedAt : {0, 3}) {
        std::vector<DocumentPath> paths{mine, device, missing};
        paths.insert(paths.begin() + refusedAt, theirs);
        std::vector<QCoro::Task<DocumentSnapshot>> reads;
        // Every get is started before any is run, so all of them are made in the same turn of the
        // event loop.
        for (const DocumentPath &p : paths)
            reads.push_back(me.store->get(p));
        for (size_t i = 0; i < paths.size(); ++i) {
            SCOPED_TRACE(paths[i].toString().toStdString());
            if (paths[i] == theirs) {
                try {
                    run(std::move(reads[i]));
                    ADD_FAILURE() << "another user's profile was read";
                } catch (const StoreError &e) {
                    EXPECT_EQ(e.code(), QStringLiteral("permission-denied"));
                }
                continue;
            }
            const DocumentSnapshot d = run(std::move(reads[i]));
            EXPECT_EQ(d.exists, paths[i] != missing);
            if (paths[i] == mine)
                EXPECT_EQ(d.get(QStringLiteral("ad")), Value("Ben"));
            if (paths[i] == device)
                EXPECT_EQ(d.get(QStringLiteral("durum")), Value("online"));
        }
    }
}

TEST(FirestoreWire, FieldPathsAreQuotedWhereNeeded)
{
    // Segments of letters, digits and underscores that do not start with a digit stay bare.
    // Segments with spaces, a leading digit, non-ASCII letters or dots are wrapped in backticks.
    // Inside backticks, a backtick or backslash is escaped with a backslash.
    const std::pair<QStringList, const char *> cases[] = {
        {{"kontrol", "role_1"}, "kontrol.role_1"},
        {{"_x9"}, "_x9"},
        {{"whole double"}, "`whole double`"},
        {{"9lives"}, "`9lives`"},
        {{"çalışma", "a"}, "`çalışma`.a"},
        {{"a.b"}, "`a.b`"},
        {{"back`tick", "back\\slash"}, "`back\\`tick`.`back\\\\slash`"},
    };
    for (const auto &[path, expected] : cases)
        EXPECT_EQ(firestore::encodeFieldPath(path), QString::fromUtf8(expected)) << path.join('|').toStdString();
}

TEST(FirestoreWire, WritesCarryMasksTransformsAndPreconditions)
{
    const firestore::Names names(QStringLiteral("p"), QStringLiteral("(default)"));
    const DocumentPath path(QStringLiteral("cihazlar/X"));
    const Value ST = Value::serverTimestamp();

    // The mask holds the set path and the deleted path. The server timestamp goes into a transform
    // instead of the mask, the deleted field has no value in fields, and the write requires that
    // the document exists.
    const auto update = firestore::updateWrite(names, path, {{{"kontrol", "role_1"}, true}, {{"t"}, ST}, {{"gone"}, Value::deleteField()}});
    EXPECT_EQ(update.update().name(), "projects/p/databases/(default)/documents/cihazlar/X");
    EXPECT_EQ(std::vector<std::string>(update.update_mask().field_paths().begin(), update.update_mask().field_paths().end()),
              (std::vector<std::string>{"kontrol.role_1", "gone"}));
    ASSERT_EQ(update.update_transforms_size(), 1);
    EXPECT_EQ(update.update_transforms(0).field_path(), "t");
    EXPECT_TRUE(update.current_document().exists());
    EXPECT_TRUE(update.update().fields().at("kontrol").map_value().fields().at("role_1").boolean_value());

    // The mask lists leaf paths sorted: the empty map "e" is a path of its own, ahead of "m.x".
    // The timestamp inside m becomes the transform "m.t", and a merge carries no precondition.
    const auto merge = firestore::mergeWrite(names, path, {{"m", Map{{"x", 1}, {"t", ST}}}, {"e", Map{}}});
    EXPECT_EQ(std::vector<std::string>(merge.update_mask().field_paths().begin(), merge.update_mask().field_paths().end()),
              (std::vector<std::string>{"e", "m.x"}));
    EXPECT_EQ(merge.update_transforms(0).field_path(), "m.t");
    EXPECT_FALSE(merge.has_current_document());

    // A set has no mask because it replaces the whole document. m is still sent, as an empty map,
    // once its only field has moved to the transform.
    const auto set = firestore::setWrite(names, path, {{"a", 1}, {"m", Map{{"t", ST}}}});
    EXPECT_FALSE(set.has_update_mask());
    EXPECT_EQ(set.update_transforms(0).field_path(), "m.t");
    EXPECT_TRUE(set.update().fields().at("m").map_value().fields().empty());
}

TEST(FirestoreBackoff, DelaysGrowByHalfUpToAMinuteWithJitter)
{
    // The jitter factor is 1 + 0.25·(2r−1): 0.75 for r=0, 1.0 for r=0.5 and about 1.2495 for
    // r=0.999. With r=0, the delays run 750, 1125, 1687, and so on.
    for (const double r : {0.0, 0.5, 0.999}) {
        firestore::Backoff b([r] { return r; });
        const double spread = 1.0 + 0.25 * (2 * r - 1);
        double base = 1000;
        // The base reaches the cap after eleven growths: 1000·1.5^10 ≈ 57665 is still below 60000,
        // and the next step is capped. With r=0.999, 57665·1.2495 already exceeds 60000, so
        // attempt 10 returns the cap.
        for (int i = 0; i < 15; ++i) {
            EXPECT_EQ(b.nextDelayMs(), std::min(60000, int(base * spread))) << "attempt " << i << ", r " << r;
            base = std::min(60000.0, base * 1.5);
        }
        // After reset, the sequence starts again from 1000 times the same jitter factor.
        b.reset();
        EXPECT_EQ(b.nextDelayMs(), int(1000 * spread));
    }
}

} // namespace
} // namespace zuvek::test
