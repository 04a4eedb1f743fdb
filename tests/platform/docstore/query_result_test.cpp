// A live query's result brought up to date from the documents that changed
// (updateQueryResult) must be the result of evaluating the query again over the whole
// collection, whatever the changes: compared step by step over random changes for a table of
// queries, and over chosen changes where a limit decides what is known.

#include "docstore/listeners.h"
#include "storetesting.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <QSet>

#include <map>

namespace zuvek::test {
namespace {

using namespace zuvek::docstore;

// Every document that evaluate builds, and every random change outside `elsewhere`, lives in this
// collection.
const CollectionPath kCollection(QStringLiteral("cihazlar"));

// The collection's documents by id.
using Collection = std::map<QString, Map>;

// Builds the reference result. selectDocuments runs the query over the whole collection, given
// accessors for a pair's id and data, and each pointer it returns becomes a snapshot at that id's
// path. The pointers point into `all`, which outlives the loop.
QList<DocumentSnapshot> evaluate(const Query &query, const Collection &docs)
{
    std::vector<std::pair<QString, Map>> all(docs.cbegin(), docs.cend());
    QList<DocumentSnapshot> out;
    for (const auto *d : selectDocuments(
             query, all, [](const auto &d) -> const QString & { return d.first; }, [](const auto &d) -> const Map & { return d.second; }))
        out.append(DocumentSnapshot{kCollection.document(d->first), true, d->second, false});
    return out;
}

// Joins the ids in result order with spaces, so a failed ASSERT shows which order went wrong
// before the full comparison runs.
QString describe(const QList<DocumentSnapshot> &docs)
{
    QStringList ids;
    for (const DocumentSnapshot &d : docs)
        ids.append(d.id());
    return ids.join(QLatin1Char(' '));
}

// Ids that the cloud database orders by their UTF-8 bytes (the last ones above U+FFFF).
const QStringList kIds = {"a", "b", "B", "c", "a0", "z", "ZUVEK-1", "ZUVEK-10", "ZUVEK-2", "_x", "ç",
                          QStringLiteral("\uE000"), QStringLiteral("\uFF61"), QStringLiteral("\U0001F600"),
                          QStringLiteral("\U0001F600x")};

// A random document: a group field (with 1 and 1.0 equal), an order field of mixed types,
// often tied and sometimes missing, and nested fields.
Map randomDocument(QRandomGenerator &rng)
{
    // Each document has g with chance 4/5 (bounded(5) gives 0..4), k with chance 5/6 and m with
    // chance 1/2. The value 2 appears twice among the keys so that ties come up more often.
    const Value groups[] = {1, 1.0, 2, "1", Value()};
    const Value keys[] = {0, 1, 1.5, 2, 2, 3, -1.0, "a", "b", true, Value(), Map{{"x", 1}}};
    Map d;
    if (rng.bounded(5) != 0)
        d.insert(QStringLiteral("g"), groups[rng.bounded(int(std::size(groups)))]);
    if (rng.bounded(6) != 0)
        d.insert(QStringLiteral("k"), keys[rng.bounded(int(std::size(keys)))]);
    if (rng.bounded(2) != 0)
        d.insert(QStringLiteral("m"), Map{{"x", rng.bounded(2) ? "a" : "b"}, {"k", rng.bounded(3)}});
    d.insert(QStringLiteral("v"), rng.bounded(1000)); // changes that move nothing
    return d;
}

// For each query the collection starts empty and goes through 3000 steps of random changes. At
// each step the result updated from the kept one is compared with a full evaluation. The returned
// steps must rebuild that result from the kept one, telling each document at most once, telling
// every document that changed or left, and telling no unchanged one.
TEST(QueryResult, UpdatedResultsEqualAFullEvaluationOverRandomChanges)
{
    struct Case {
        const char *name;
        Query query;
        // Only these cases may get nullopt from updateQueryResult; the others must be updated at
        // every step.
        bool limited; // may answer "evaluate in full"
    };
    const std::vector<Case> cases = {
        {"every document, ids ascending", Query(kCollection), false},
        {"equality filter", Query(kCollection).whereEquals("g", 1), false},
        {"nested equality filter", Query(kCollection).whereEquals("m.x", "a"), false},
        {"order descending", Query(kCollection).orderDescending("k"), false},
        {"filter and order", Query(kCollection).whereEquals("g", 1).orderDescending("k"), false},
        {"nested order", Query(kCollection).orderDescending("m.k"), false},
        {"limit without order", Query(kCollection).limitTo(4), true},
        {"order and limit", Query(kCollection).orderDescending("k").limitTo(3), true},
        {"order and limit of one", Query(kCollection).orderDescending("k").limitTo(1), true},
        {"filter, order and limit", Query(kCollection).whereEquals("g", 1).orderDescending("k").limitTo(2), true},
        {"limit above the collection", Query(kCollection).orderDescending("k").limitTo(100), false},
    };
    // One path is in another collection and one is in a subcollection of a document of
    // kCollection; changes to either must never enter the result.
    const DocumentPath elsewhere[] = {DocumentPath(QStringLiteral("odalar/a")),
                                      DocumentPath(QStringLiteral("cihazlar/a/paylasilan_kullanicilar/a"))};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fixed seed gives every query the same repeatable sequence of changes.
        QRandomGenerator rng(20261216);
        Collection docs;
        QList<DocumentSnapshot> kept = evaluate(c.query, docs);
        int updated = 0, fullEvaluations = 0;
        for (int step = 0; step < 3000; ++step) {
            // One to four documents change at once: written, rewritten or deleted; now and
            // then a document of another collection too.
            DocumentChanges changes;
            // Ids are drawn with replacement. Because changes is keyed by path, a second draw of
            // an id overwrites the first, and docs ends up holding that same last state.
            const int n = 1 + int(rng.bounded(4));
            for (int i = 0; i < n; ++i) {
                const QString id = kIds[rng.bounded(int(kIds.size()))];
                if (rng.bounded(4) == 0) {
                    docs.erase(id);
                    // nullopt marks a deletion; it is recorded even when the id was not in the
                    // collection.
                    changes[kCollection.document(id)] = std::nullopt;
                } else {
                    docs[id] = randomDocument(rng);
                    changes[kCollection.document(id)] = docs[id];
                }
            }
            if (rng.bounded(5) == 0)
                changes[elsewhere[rng.bounded(2)]] = Map{{"g", 1}, {"k", 9}};
            const QList<DocumentSnapshot> full = evaluate(c.query, docs);
            std::optional<QList<DocumentChange>> steps;
            // updateQueryResult sees only the kept result and the changes, never the collection.
            // It returns nullopt when these are not enough to know the new result.
            const std::optional<QList<DocumentSnapshot>> next = updateQueryResult(c.query, kept, changes, &steps);
            if (next) {
                ++updated;
                ASSERT_EQ(describe(*next).toStdString(), describe(full).toStdString()) << "step " << step;
                ASSERT_EQ(*next, full) << "step " << step;
                // The steps lead from the kept result to the new one, each for a document
                // that changed in it, and none for a document that did not.
                ASSERT_TRUE(steps.has_value()) << "step " << step;
                std::string why;
                const std::optional<QList<DocumentSnapshot>> result = stepsApplied(kept, *steps, &why);
                ASSERT_TRUE(result.has_value()) << "step " << step << ": " << why;
                ASSERT_EQ(*result, full) << "step " << step;
                QSet<QString> told;
                for (const DocumentChange &d : *steps) {
                    EXPECT_FALSE(told.contains(d.document.id())) << "step " << step << ": " << d.document.id().toStdString() << " told twice";
                    told.insert(d.document.id());
                    // A Modified step must name a document that was in the kept result and now
                    // differs from it.
                    const auto was = std::find_if(kept.cbegin(), kept.cend(), [&](const DocumentSnapshot &k) { return k.id() == d.document.id(); });
                    if (d.type == DocumentChange::Type::Modified) {
                        ASSERT_NE(was, kept.cend());
                        EXPECT_NE(*was, d.document) << "step " << step << ": " << d.document.id().toStdString() << " did not change";
                    }
                }
                // This is the converse check. Each kept document still equal in the new result
                // goes untold, and each one that left or changed is told.
                for (const DocumentSnapshot &k : kept) {
                    const auto now = std::find_if(full.cbegin(), full.cend(), [&](const DocumentSnapshot &f) { return f.id() == k.id(); });
                    if (now != full.cend() && *now == k) {
                        EXPECT_FALSE(told.contains(k.id())) << "step " << step << ": " << k.id().toStdString() << " is unchanged";
                    } else {
                        EXPECT_TRUE(told.contains(k.id())) << "step " << step << ": " << k.id().toStdString() << " changed untold";
                    }
                }
            } else {
                ++fullEvaluations;
                ASSERT_TRUE(c.limited) << "step " << step << ": a result without a limit is always known";
            }
            // The next step starts from the full result, even after a step that needed a full
            // evaluation.
            kept = full;
        }
        // Most changes are told from the kept result, limited or not.
        EXPECT_GT(updated, 1500);
        if (!c.limited) {
            EXPECT_EQ(fullEvaluations, 0);
        }
    }
}

// The query is the top two by k descending, and d builds a snapshot holding only k. In the tie
// case, c's k of 3 equals b's, and ties go by id descending, so c ("c" > "b") takes the second
// place: "a c". When the last place drops or a place opens, a document never seen could fill it,
// so the answer is nullopt. A kept result shorter than the limit already holds every match, so
// removals and new documents stay known.
TEST(QueryResult, ALimitedResultAsksForAFullEvaluationOnlyWhenAPlaceIsUnknown)
{
    const Query top2 = Query(kCollection).orderDescending("k").limitTo(2);
    const auto d = [](const char *id, int k) { return DocumentSnapshot{kCollection.document(id), true, Map{{"k", k}}, false}; };
    struct Case {
        const char *name;
        QList<DocumentSnapshot> last;
        DocumentChanges changes;
        std::optional<QString> expected; // nullopt: evaluate in full
    };
    const auto at = [](const char *id) { return kCollection.document(id); };
    const std::vector<Case> cases = {
        {"a document above the last place pushes it out", {d("a", 5), d("b", 3)}, {{at("c"), Map{{"k", 4}}}}, "a c"},
        {"a document below the last place changes nothing", {d("a", 5), d("b", 3)}, {{at("c"), Map{{"k", 1}}}}, "a b"},
        {"a tie with the last place goes by id", {d("a", 5), d("b", 3)}, {{at("c"), Map{{"k", 3}}}}, "a c"},
        {"a listed document moving up stays known", {d("a", 5), d("b", 3)}, {{at("b"), Map{{"k", 9}}}}, "b a"},
        {"the last place moving down is unknown", {d("a", 5), d("b", 3)}, {{at("b"), Map{{"k", 1}}}}, std::nullopt},
        {"a removal leaves a place for an unseen document", {d("a", 5), d("b", 3)}, {{at("a"), std::nullopt}}, std::nullopt},
        {"losing the order field leaves a place", {d("a", 5), d("b", 3)}, {{at("a"), Map{{"x", 1}}}}, std::nullopt},
        {"a removal filled by an entering document", {d("a", 5), d("b", 3)},
         {{at("a"), std::nullopt}, {at("c"), Map{{"k", 4}}}}, "c b"},
        {"a shorter result holds every match", {d("a", 5)}, {{at("a"), std::nullopt}}, ""},
        {"a shorter result takes a new document", {d("a", 5)}, {{at("c"), Map{{"k", 1}}}}, "a c"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<QList<DocumentChange>> steps;
        const std::optional<QList<DocumentSnapshot>> next = updateQueryResult(top2, c.last, c.changes, &steps);
        // A known result where nullopt is expected, or the reverse, fails here before the ids are
        // compared.
        ASSERT_EQ(next.has_value(), c.expected.has_value());
        if (next) {
            EXPECT_EQ(describe(*next).toStdString(), c.expected->toStdString());
            ASSERT_TRUE(steps.has_value());
            std::string why;
            // The steps applied to the kept result must give the same ids as the updated result.
            const std::optional<QList<DocumentSnapshot>> result = stepsApplied(c.last, *steps, &why);
            ASSERT_TRUE(result.has_value()) << why;
            EXPECT_EQ(describe(*result).toStdString(), c.expected->toStdString());
        }
    }
}

} // namespace
} // namespace zuvek::test
