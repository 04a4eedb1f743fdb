// The cloud store tells a query listener how its result changed, step by step, as the
// embedded store does: for the service's changes and for own writes, their pending flags
// included (a write confirmed with the data it showed is a step of its flag alone).

#include "docstore/firestore/firestorestore.h"
#include "storetesting.h"
#include "support/emulators.h"
#include "support/testsupport.h"

namespace zuvek::test {
namespace {

using namespace zuvek::docstore;

std::unique_ptr<FirestoreStore> cloudStore(bool includeMetadataChanges)
{
    FirestoreOptions options;
    options.projectId = QStringLiteral("demo-zuvek-store");
    options.host = FirestoreEmulator::instance().host();
    options.tls = false;
    options.includeMetadataChanges = includeMetadataChanges;
    options.token = [](bool) -> QCoro::Task<QString> { co_return QStringLiteral("owner"); };
    return std::make_unique<FirestoreStore>(std::move(options));
}

TEST(FirestoreSteps, QueryListenersGetTheStepsOfOwnAndOtherWrites)
{
    auto mine = cloudStore(/*includeMetadataChanges=*/true);
    auto other = cloudStore(false);
    const CollectionPath col(QStringLiteral("runs/") + DocumentStore::generateId() + QStringLiteral("/siralar"));
    run(other->commit({Write::set(col.document("a"), {{"n", 1}}), Write::set(col.document("b"), {{"n", 3}}),
                       Write::set(col.document("c"), {{"n", 2}})}));

    QueryStates states;
    std::vector<QuerySnapshot> told;
    auto record = states.recorder();
    Subscription sub = mine->listen(Query(col).orderDescending("n"), [&](const QuerySnapshot &s) {
        record(s);
        told.push_back(s);
    });
    ASSERT_TRUE(waitUntil([&] { return told.size() == 1; }));
    EXPECT_FALSE(told[0].changes.has_value()) << "a first result has no steps";

    run(mine->update(col.document("b"), {{"n", 0}}));      // moves to the end: pending, then confirmed
    run(other->commit({Write::set(col.document("d"), {{"n", 9}}), Write::remove(col.document("c")),
                       Write::update(col.document("a"), FieldUpdates{{{QStringLiteral("n")}, 4}})}));
    ASSERT_TRUE(waitUntil([&] { return !told.empty() && told.back().documents.size() == 3; }));
    run(mine->set(col.document("a"), {{"n", 4}}));        // the same fields: its flag alone changes
    run(other->set(col.document("e"), {{"n", 5}}));       // marker
    ASSERT_TRUE(waitUntil([&] { return states.seen.back() == QStringList{"d", "e", "a", "b"}; }));

    EXPECT_EQ(states.stepped, int(told.size()) - 1) << "every result after the first comes with its steps";
    // Own writes showed pending and then confirmed, each in its steps.
    const auto pendingShown = [&](const QString &id) {
        return std::any_of(told.begin(), told.end(), [&](const QuerySnapshot &s) {
            return std::any_of(s.documents.begin(), s.documents.end(),
                               [&](const DocumentSnapshot &d) { return d.id() == id && d.hasPendingWrites; });
        });
    };
    EXPECT_TRUE(pendingShown(QStringLiteral("b")));
    EXPECT_TRUE(pendingShown(QStringLiteral("a")));
    EXPECT_FALSE(told.back().hasPendingWrites);
}

} // namespace
} // namespace zuvek::test
