// The document store's behaviour, written once against the DocumentStore interface and run
// for every backend (see storetesting.cpp). Each test works under its own root document.

#include "storetesting.h"
#include "support/testsupport.h"

#include <QRegularExpression>
#include <cmath>
#include <optional>

namespace zuvek::test {
namespace {

using namespace zuvek::docstore;

// In a write, this asks the store to fill in the commit time. In an expected document it is
// checked by matches against the earliest and latest times taken around the write.
const Value ST = Value::serverTimestamp(); // in an expected document: "the commit time"
// This removes a field in merge and update; set and add refuse it, as the write cases show.
const Value DEL = Value::deleteField();

// `levels` maps, one inside the other, around `inner`.
Value nested(int levels, Value inner = 1)
{
    for (int i = 0; i < levels; ++i)
        inner = Map{{"x", inner}};
    return inner;
}

// The fixture is parameterised by backend factory, so every TEST_P below runs once per backend.
// SetUp makes a fresh backend and a root document path "runs/<generated id>". doc and col prefix
// that root, so each test reads and writes only under its own root.
class StoreSuite : public testing::TestWithParam<BackendFactory> {
protected:
    void SetUp() override
    {
        backend = GetParam().make();
        // generateId gives each run its own root, so repeated runs do not meet each other's
        // leftovers.
        root = QStringLiteral("runs/") + DocumentStore::generateId();
    }

    DocumentStore &store() { return backend->store(); }
    DocumentPath doc(const QString &rel) const { return DocumentPath(root + QLatin1Char('/') + rel); }
    CollectionPath col(const QString &rel) const { return CollectionPath(root + QLatin1Char('/') + rel); }

    // run waits for the task and gives back its result. A StoreError thrown by the task reaches
    // the caller, which the try blocks below rely on.
    DocumentSnapshot get(const QString &rel) { return run(store().get(doc(rel))); }
    void set(const QString &rel, const Map &data) { run(store().set(doc(rel), data)); }
    QStringList ids(const Query &q) { return idsOf(run(store().query(q))); }

    // Returns the ids in the snapshot's order, which is the order the query produced.
    static QStringList idsOf(const QuerySnapshot &s)
    {
        QStringList out;
        for (const DocumentSnapshot &d : s.documents)
            out.append(d.id());
        return out;
    }

    std::unique_ptr<StoreBackend> backend;
    QString root;
};

// ---- writes ----

using Op = std::function<QCoro::Task<>(DocumentStore &, const DocumentPath &)>;

// add takes the parent collection and picks the id itself, so this adapter uses the case's path
// only to find the collection; the document it writes lands at another path. The add cases
// therefore each expect an error, with the case's own path left missing.
QCoro::Task<> addTo(DocumentStore &s, const DocumentPath &p, Map data)
{
    co_await s.add(p.parent(), std::move(data));
}

// One write case: the document is first set to `before`, then `write` runs, then the stored
// document is compared with `after`.
struct WriteCase {
    const char *name;
    std::optional<Map> before;           // the document before the write (none: missing)
    Op write;
    std::optional<Map> after;            // expected document (none: missing)
    // An empty code means success is expected. A refused write must leave the document as it was,
    // so such cases repeat `before` in `after`.
    QString error = {};                  // expected error code; the document is then unchanged
};

TEST_P(StoreSuite, WritesGiveTheExpectedDocuments)
{
    // The nesting counts work out as follows. nested(20) is 20 maps and passes, while nested(21)
    // fails. nested(19, Array{1}) is 19 maps plus the array, 20 levels; with a map inside that
    // array it reaches 21 and fails. In update the field path counts too: "p.q" adds the map p, so
    // nested(19) gives 20 levels and nested(20) gives 21. The merge case's map p around nested(20)
    // likewise makes 21.
    const std::vector<WriteCase> cases = {
        {"set creates", std::nullopt,
         [](auto &s, auto &p) { return s.set(p, {{"a", 1}, {"m", Map{{"c", "x"}}}}); },
         Map{{"a", 1}, {"m", Map{{"c", "x"}}}}},
        {"set overwrites every field", Map{{"a", 1}, {"keep", true}},
         [](auto &s, auto &p) { return s.set(p, {{"b", 2}}); },
         Map{{"b", 2}}},
        {"set fills server timestamps, nested too", std::nullopt,
         [](auto &s, auto &p) { return s.set(p, {{"t", ST}, {"m", Map{{"t", ST}, {"x", 1}}}}); },
         Map{{"t", ST}, {"m", Map{{"t", ST}, {"x", 1}}}}},
        {"set refuses a delete", Map{{"a", 1}},
         [](auto &s, auto &p) { return s.set(p, {{"a", DEL}}); },
         Map{{"a", 1}}, "invalid-argument"},
        {"set refuses a sentinel inside an array", std::nullopt,
         [](auto &s, auto &p) { return s.set(p, {{"a", Array{1, ST}}}); },
         std::nullopt, "invalid-argument"},
        {"add refuses a delete", std::nullopt,
         [](auto &s, auto &p) { return addTo(s, p, {{"a", DEL}}); },
         std::nullopt, "invalid-argument"},

        {"merge creates a missing document", std::nullopt,
         [](auto &s, auto &p) { return s.setMerge(p, {{"a", 1}}); },
         Map{{"a", 1}}},
        {"merge keeps other fields and merges maps deeply", Map{{"a", 1}, {"m", Map{{"x", 1}, {"n", Map{{"p", 1}, {"q", 2}}}}}},
         [](auto &s, auto &p) { return s.setMerge(p, {{"b", 2}, {"m", Map{{"y", 2}, {"n", Map{{"q", 3}}}}}}); },
         Map{{"a", 1}, {"b", 2}, {"m", Map{{"x", 1}, {"y", 2}, {"n", Map{{"p", 1}, {"q", 3}}}}}}},
        {"merge turns a non-map into a map", Map{{"m", "text"}, {"k", 1}},
         [](auto &s, auto &p) { return s.setMerge(p, {{"m", Map{{"x", 1}}}}); },
         Map{{"m", Map{{"x", 1}}}, {"k", 1}}},
        {"merge replaces a map by a plain value", Map{{"m", Map{{"x", 1}}}},
         [](auto &s, auto &p) { return s.setMerge(p, {{"m", 5}}); },
         Map{{"m", 5}}},
        {"merge deletes fields at the top and nested", Map{{"a", 1}, {"b", 2}, {"m", Map{{"x", 1}, {"y", 2}}}},
         [](auto &s, auto &p) { return s.setMerge(p, {{"a", DEL}, {"m", Map{{"x", DEL}}}, {"gone", DEL}}); },
         Map{{"b", 2}, {"m", Map{{"y", 2}}}}},
        {"merge writes an empty map as a value", Map{{"m", Map{{"x", 1}}}, {"k", 1}},
         [](auto &s, auto &p) { return s.setMerge(p, {{"m", Map{}}}); },
         Map{{"m", Map{}}, {"k", 1}}},
        {"merge fills server timestamps", Map{{"a", 1}},
         [](auto &s, auto &p) { return s.setMerge(p, {{"m", Map{{"t", ST}}}}); },
         Map{{"a", 1}, {"m", Map{{"t", ST}}}}},

        {"update of a missing document fails", std::nullopt,
         [](auto &s, auto &p) { return s.update(p, {{"a", 1}}); },
         std::nullopt, "not-found"},
        {"update of a dotted path changes one map entry", Map{{"kontrol", Map{{"role_1", "a"}, {"role_2", "b"}}}, {"x", 1}},
         [](auto &s, auto &p) { return s.update(p, {{"kontrol.role_1", "c"}}); },
         Map{{"kontrol", Map{{"role_1", "c"}, {"role_2", "b"}}}, {"x", 1}}},
        {"update creates missing maps on the way", Map{{"x", 1}},
         [](auto &s, auto &p) { return s.update(p, {{"a.b.c", 1}}); },
         Map{{"x", 1}, {"a", Map{{"b", Map{{"c", 1}}}}}}},
        {"update replaces a non-map on the way", Map{{"a", 5}},
         [](auto &s, auto &p) { return s.update(p, {{"a.b", 1}}); },
         Map{{"a", Map{{"b", 1}}}}},
        {"update with a map value replaces the whole map", Map{{"m", Map{{"x", 1}, {"y", 2}}}},
         [](auto &s, auto &p) { return s.update(p, {{"m", Map{{"z", 3}}}}); },
         Map{{"m", Map{{"z", 3}}}}},
        {"update deletes fields", Map{{"a", 1}, {"m", Map{{"x", 1}, {"y", 2}}}},
         [](auto &s, auto &p) { return s.update(p, {{"a", DEL}, {"m.x", DEL}, {"missing", DEL}}); },
         Map{{"m", Map{{"y", 2}}}}},
        {"update fills server timestamps", Map{{"a", 1}},
         [](auto &s, auto &p) { return s.update(p, {{"a", 2}, {"m.t", ST}}); },
         Map{{"a", 2}, {"m", Map{{"t", ST}}}}},
        {"update refuses a delete inside a value", Map{{"a", 1}},
         [](auto &s, auto &p) { return s.update(p, {{"m", Map{{"x", DEL}}}}); },
         Map{{"a", 1}}, "invalid-argument"},
        {"update refuses overlapping field paths", Map{{"a", Map{{"b", 1}}}},
         [](auto &s, auto &p) { return s.update(p, {{"a", Map{}}, {"a.b", 2}}); },
         Map{{"a", Map{{"b", 1}}}}, "invalid-argument"},

        // A field's value nests at most 20 maps and arrays; an array holds no array directly.
        {"set takes a field nesting 20 maps", std::nullopt,
         [](auto &s, auto &p) { return s.set(p, {{"f", nested(20)}}); },
         Map{{"f", nested(20)}}},
        {"set refuses a field nesting 21 maps", Map{{"a", 1}},
         [](auto &s, auto &p) { return s.set(p, {{"f", nested(21)}}); },
         Map{{"a", 1}}, "invalid-argument"},
        {"set takes 19 maps around an array", std::nullopt,
         [](auto &s, auto &p) { return s.set(p, {{"f", nested(19, Array{1})}}); },
         Map{{"f", nested(19, Array{1})}}},
        {"set counts an array as a level", std::nullopt,
         [](auto &s, auto &p) { return s.set(p, {{"f", nested(19, Array{Map{{"x", 1}}})}}); },
         std::nullopt, "invalid-argument"},
        {"add refuses a field nesting 21 maps", std::nullopt,
         [](auto &s, auto &p) { return addTo(s, p, {{"f", nested(21)}}); },
         std::nullopt, "invalid-argument"},
        {"set refuses an array inside an array", std::nullopt,
         [](auto &s, auto &p) { return s.set(p, {{"a", Array{1, Array{2}}}}); },
         std::nullopt, "invalid-argument"},
        {"update counts the levels of its field path", Map{{"a", 1}},
         [](auto &s, auto &p) { return s.update(p, {{"p.q", nested(19)}}); },
         Map{{"a", 1}, {"p", Map{{"q", nested(19)}}}}},
        {"update refuses a field path and value nesting 21 maps", Map{{"a", 1}},
         [](auto &s, auto &p) { return s.update(p, {{"p.q", nested(20)}}); },
         Map{{"a", 1}}, "invalid-argument"},
        {"merge refuses a value nesting 21 maps", Map{{"a", 1}},
         [](auto &s, auto &p) { return s.setMerge(p, {{"p", Map{{"q", nested(20)}}}}); },
         Map{{"a", 1}}, "invalid-argument"},
    };

    // Each case writes its own document cases/<n>, so no case sees another's leftovers.
    int index = 0;
    for (const WriteCase &c : cases) {
        SCOPED_TRACE(c.name);
        const DocumentPath path = doc(QStringLiteral("cases/%1").arg(index++));
        if (c.before)
            run(store().set(path, *c.before));
        // The bounds reach 2,000,000 microseconds (two seconds) past each side of the write. This
        // leaves room for a gap between this clock and the store's commit time.
        const Timestamp earliest{Timestamp::now().micros - 2'000'000};
        QString error;
        try {
            // The error code is kept rather than rethrown, so the stored document is still checked
            // after a refused write.
            run(c.write(store(), path));
        } catch (const StoreError &e) {
            error = e.code();
        }
        const Timestamp latest{Timestamp::now().micros + 2'000'000};
        EXPECT_EQ(error.toStdString(), c.error.toStdString());
        const DocumentSnapshot now = run(store().get(path));
        // Existence is checked first. Data is compared only for a document that should exist, and
        // a missing one must read as empty.
        ASSERT_EQ(now.exists, c.after.has_value());
        if (c.after)
            EXPECT_TRUE(matches(now.data, *c.after, earliest, latest));
        else
            EXPECT_TRUE(now.data.isEmpty());
    }
}

// One document holding every value type is read back and compared field by field with strictEqual.
TEST_P(StoreSuite, EveryValueTypeComesBackUnchanged)
{
    // qint64(1) << 62 is far above 2^53, so it would not come back whole if it were held as a
    // double.
    const Map data{
        {"null", Value()},
        {"yes", true},
        {"no", false},
        {"big", qint64(1) << 62},
        {"negative", -7},
        {"quarter", 0.25},
        {"whole double", 2.0},
        {"infinity", INFINITY},
        {"nan", std::nan("")},
        {"time", Timestamp{1767312245123456}},
        {"text", "Çalışma odası ğüşöı 😀"},
        {"bytes", QByteArray("\x00\xff\x10zz", 5)},
        {"list", Array{1, "two", Map{{"k", Array{}}}, Value()}},
        {"map", Map{{"nested", Map{{"deep", 1}}}}},
        {"empty map", Map{}},
        {"empty list", Array{}},
    };
    set(QStringLiteral("types/all"), data);
    const DocumentSnapshot s = get(QStringLiteral("types/all"));
    EXPECT_TRUE(s.exists);
    // A get after the set has finished reports no pending writes.
    EXPECT_FALSE(s.hasPendingWrites);
    for (auto it = data.cbegin(); it != data.cend(); ++it)
        EXPECT_TRUE(strictEqual(s.data.value(it.key()), it.value())) << it.key().toStdString();
    // Equal key lists show that no field was dropped or added.
    EXPECT_EQ(s.data.keys(), data.keys());
}

// Nothing on this path or its parents was written. The snapshot still carries the requested path,
// and its last segment serves as the id.
TEST_P(StoreSuite, MissingDocumentReadsAsNotExisting)
{
    const DocumentSnapshot s = get(QStringLiteral("cihazlar/YOK/paylasilan_kullanicilar/U1"));
    EXPECT_FALSE(s.exists);
    EXPECT_TRUE(s.data.isEmpty());
    EXPECT_EQ(s.path, doc(QStringLiteral("cihazlar/YOK/paylasilan_kullanicilar/U1")));
    EXPECT_EQ(s.id(), QStringLiteral("U1"));
}

// Removing a document leaves its subcollection in place: the subcollection's document still reads
// and lists, while the parent collection lists nothing. Removing an absent document is not an
// error.
TEST_P(StoreSuite, RemoveDeletesTheDocumentButNotItsSubcollections)
{
    set(QStringLiteral("cihazlar/X"), {{"ad", "Lamba"}});
    set(QStringLiteral("cihazlar/X/paylasilan_kullanicilar/U"), {{"rol", "misafir"}});

    run(store().remove(doc(QStringLiteral("cihazlar/X"))));
    EXPECT_FALSE(get(QStringLiteral("cihazlar/X")).exists);
    EXPECT_TRUE(get(QStringLiteral("cihazlar/X/paylasilan_kullanicilar/U")).exists);
    EXPECT_EQ(ids(Query(col(QStringLiteral("cihazlar/X/paylasilan_kullanicilar")))), QStringList{"U"});
    EXPECT_TRUE(ids(Query(col(QStringLiteral("cihazlar")))).isEmpty());

    EXPECT_NO_THROW(run(store().remove(doc(QStringLiteral("cihazlar/X"))))); // already gone: fine
    EXPECT_NO_THROW(run(store().remove(doc(QStringLiteral("cihazlar/never")))));
}

// add makes ids of 20 letters and digits. The second add also checks that a server timestamp is
// filled in through add.
TEST_P(StoreSuite, AddGeneratesDistinctTwentyCharacterIds)
{
    const DocumentPath first = run(store().add(col(QStringLiteral("kayitlar")), {{"n", 1}}));
    const DocumentPath second = run(store().add(col(QStringLiteral("kayitlar")), {{"n", 2}, {"t", ST}}));
    static const QRegularExpression idForm(QStringLiteral("^[A-Za-z0-9]{20}$"));
    EXPECT_TRUE(idForm.match(first.id()).hasMatch()) << first.id().toStdString();
    EXPECT_NE(first, second);
    EXPECT_EQ(first.parent(), col(QStringLiteral("kayitlar")));
    EXPECT_EQ(run(store().get(first)).data, (Map{{"n", 1}}));
    EXPECT_TRUE(run(store().get(second)).data.value(QStringLiteral("t")).isTimestamp());
    QStringList expected{first.id(), second.id()};
    // QStringList::sort compares UTF-16 code units; for ASCII ids this is the same as UTF-8 byte
    // order.
    expected.sort(); // default order: by id
    EXPECT_EQ(ids(Query(col(QStringLiteral("kayitlar")))), expected);
}

TEST_P(StoreSuite, BatchCommitsEveryWriteOrNone)
{
    set(QStringLiteral("b/kept"), {{"n", 1}});
    set(QStringLiteral("b/gone"), {{"n", 2}});
    set(QStringLiteral("b/merged"), {{"a", 1}, {"m", Map{{"x", 1}}}});

    // A refused write (an update of a missing document) takes the whole batch back.
    try {
        // The third write updates a missing document and fails with not-found. The set and the
        // removal before it must then have no effect either, as checked right after.
        run(store().commit({Write::set(doc(QStringLiteral("b/new")), {{"n", 3}}),
                            Write::remove(doc(QStringLiteral("b/gone"))),
                            Write::update(doc(QStringLiteral("b/missing")), {{{QStringLiteral("n")}, 4}})}));
        // Reaching this line means the commit did not throw.
        ADD_FAILURE() << "the batch went through";
    } catch (const StoreError &e) {
        EXPECT_EQ(e.code(), QStringLiteral("not-found"));
    }
    EXPECT_FALSE(get(QStringLiteral("b/new")).exists);
    EXPECT_EQ(get(QStringLiteral("b/gone")).data, (Map{{"n", 2}}));

    // Every kind of write, a later one building on an earlier one of the same document, and
    // one commit time for all server timestamps.
    run(store().commit({
        Write::set(doc(QStringLiteral("b/new")), {{"n", 3}, {"t", ST}}),
        Write::update(doc(QStringLiteral("b/new")), {{{QStringLiteral("n")}, 5}}),
        Write::merge(doc(QStringLiteral("b/merged")), {{"m", Map{{"y", 2}}}, {"t", ST}}),
        Write::update(doc(QStringLiteral("b/kept")), {{{QStringLiteral("k"), QStringLiteral("z")}, true}}),
        Write::remove(doc(QStringLiteral("b/gone"))),
        Write::remove(doc(QStringLiteral("b/never"))),
    }));
    const DocumentSnapshot created = get(QStringLiteral("b/new"));
    const DocumentSnapshot merged = get(QStringLiteral("b/merged"));
    // n is 5 because the update in the same batch built on the set before it.
    EXPECT_EQ(created.get(QStringLiteral("n")), Value(5));
    ASSERT_TRUE(created.get(QStringLiteral("t")).isTimestamp());
    // The two server timestamps of the batch, in different documents, hold the same commit time.
    EXPECT_EQ(created.get(QStringLiteral("t")), merged.get(QStringLiteral("t")));
    EXPECT_EQ(merged.get(QStringLiteral("m")), Value(Map{{"x", 1}, {"y", 2}}));
    EXPECT_EQ(merged.get(QStringLiteral("a")), Value(1));
    // The update's field path is given as segments, here k then z, and it creates the map k.
    EXPECT_EQ(get(QStringLiteral("b/kept")).data, (Map{{"n", 1}, {"k", Map{{"z", true}}}}));
    EXPECT_FALSE(get(QStringLiteral("b/gone")).exists);
    // An empty batch commits without error.
    EXPECT_NO_THROW(run(store().commit({})));
}

// A second client listens to the collection while this one commits the largest allowed batch. A
// batch with one write more is refused whole with invalid-argument. Every size the listener
// records must be either 0 or the full count.
TEST_P(StoreSuite, BatchIsSeenWholeAndKeepsTheWriteLimit)
{
    // Another client's listener sees none of the batch or all of it, never a part.
    std::unique_ptr<DocumentStore> other = backend->openSecondClient();
    std::vector<qsizetype> sizes;
    Subscription sub = other->listen(Query(col(QStringLiteral("toplu"))),
                                     [&](const QuerySnapshot &s) { sizes.push_back(s.documents.size()); });
    // The first snapshot shows the listener is running before anything is written.
    ASSERT_TRUE(waitUntil([&] { return !sizes.empty(); }));

    QList<Write> writes;
    for (int i = 0; i < kMaxBatchWrites; ++i)
        writes.append(Write::set(doc(QStringLiteral("toplu/c%1").arg(i, 3, 10, QLatin1Char('0'))), {{"i", i}}));
    QList<Write> tooMany = writes;
    tooMany.append(Write::set(doc(QStringLiteral("toplu/fazla")), {{"i", -1}}));
    try {
        run(store().commit(tooMany));
        ADD_FAILURE() << "a batch over the limit went through";
    } catch (const StoreError &e) {
        EXPECT_EQ(e.code(), QStringLiteral("invalid-argument"));
    }
    run(store().commit(writes));
    // sizes.back() is read only after the first snapshot has arrived, so sizes is never empty
    // here.
    ASSERT_TRUE(waitUntil([&] { return sizes.back() == kMaxBatchWrites; }));
    for (qsizetype n : sizes)
        EXPECT_TRUE(n == 0 || n == kMaxBatchWrites) << "a listener saw " << n << " of the batch's documents";
    // The extra document from the refused batch never exists, not even for the other client.
    EXPECT_FALSE(run(other->get(doc(QStringLiteral("toplu/fazla")))).exists);
}

// ---- queries ----

TEST_P(StoreSuite, QueriesFilterOrderAndLimit)
{
    set(QStringLiteral("cihazlar/a"), {{"tip", "lamba"}, {"n", 3}, {"kontrol", Map{{"mod", "oto"}}}});
    set(QStringLiteral("cihazlar/b"), {{"tip", "priz"}, {"n", 1.0}, {"kontrol", Map{{"mod", "el"}}}});
    set(QStringLiteral("cihazlar/c"), {{"tip", "lamba"}, {"n", 1}});
    set(QStringLiteral("cihazlar/d"), {{"tip", "lamba"}});
    set(QStringLiteral("cihazlar/e"), {{"tip", "sensor"}, {"n", "yüksek"}}); // strings order after numbers
    set(QStringLiteral("cihazlar/f"), {{"tip", "priz"}, {"n", 3}});
    // Not direct children of "cihazlar": never part of its results.
    set(QStringLiteral("cihazlar/a/paylasilan_kullanicilar/u1"), {{"tip", "lamba"}, {"n", 9}});
    set(QStringLiteral("odalar/a"), {{"tip", "lamba"}, {"n", 100}});

    const CollectionPath c = col(QStringLiteral("cihazlar"));
    struct Case {
        const char *name;
        Query query;
        QStringList expected;
    };
    // Descending on n, traced: e holds a string, and strings order after numbers, so it leads. f
    // and a tie at 3 and go by id descending, so f comes first. c (1) and b (1.0) tie as equal
    // numbers, so c comes first. d has no n and is left out.
    const std::vector<Case> cases = {
        {"all, by id", Query(c), {"a", "b", "c", "d", "e", "f"}},
        {"equality on a string", Query(c).whereEquals("tip", "lamba"), {"a", "c", "d"}},
        {"integer equals double", Query(c).whereEquals("n", 1), {"b", "c"}},
        {"double equals integer", Query(c).whereEquals("n", 1.0), {"b", "c"}},
        {"equality on a nested field", Query(c).whereEquals("kontrol.mod", "oto"), {"a"}},
        {"equality without match", Query(c).whereEquals("tip", "yok"), {}},
        {"descending, missing field left out, ties by id descending", Query(c).orderDescending("n"), {"e", "f", "a", "c", "b"}},
        {"descending with limit", Query(c).orderDescending("n").limitTo(2), {"e", "f"}},
        {"equality and descending", Query(c).whereEquals("tip", "lamba").orderDescending("n"), {"a", "c"}},
        {"limit without order", Query(c).limitTo(2), {"a", "b"}},
        {"limit above the count", Query(c).whereEquals("tip", "priz").limitTo(10), {"b", "f"}},
        {"subcollection", Query(col(QStringLiteral("cihazlar/a/paylasilan_kullanicilar"))), {"u1"}},
        {"empty collection", Query(col(QStringLiteral("bos"))), {}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        const QuerySnapshot s = run(store().query(k.query));
        EXPECT_EQ(idsOf(s), k.expected);
        EXPECT_FALSE(s.hasPendingWrites);
        for (const DocumentSnapshot &d : s.documents) {
            EXPECT_TRUE(d.exists);
            // Every result document lies directly in the queried collection.
            EXPECT_EQ(d.path, k.query.collection.document(d.id()));
        }
    }
    // These queries are refused: a limit of 0, a server timestamp as the filter value, and a field
    // path with an empty segment.
    for (const Query &bad : {Query(c).limitTo(0), Query(c).whereEquals("tip", ST), Query(c).whereEquals("a..b", 1)}) {
        try {
            run(store().query(bad));
            ADD_FAILURE() << "query accepted";
        } catch (const StoreError &e) {
            EXPECT_EQ(e.code(), QStringLiteral("invalid-argument"));
        }
    }
    // Results carry the documents' data.
    const QuerySnapshot one = run(store().query(Query(c).whereEquals("kontrol.mod", "el")));
    ASSERT_EQ(one.documents.size(), 1);
    EXPECT_EQ(one.documents[0].get(QStringLiteral("tip")), Value("priz"));
}

TEST_P(StoreSuite, OrderAndTiesFollowTheService)
{
    // Ids and strings are ordered by their UTF-8 bytes: characters above U+FFFF (UTF-16
    // surrogates, D800..DFFF) come after U+E000..U+FFFF, unlike in UTF-16 order.
    const QString pua = QStringLiteral("\uE000"), halfwidth = QStringLiteral("\uFF61"), emoji = QStringLiteral("\U0001F600");
    // The integer cases, traced: a holds 2^53 + 1, c holds 2^53 and b holds the double 2^53.
    // Compared exactly, a is highest, while b and c are equal and tie by id descending, giving a c
    // b. Equality with double(big) matches b and c but not a.
    const qint64 big = qint64(1) << 53; // 2^53 + 1 is not a double
    struct Case {
        const char *name;
        std::vector<std::pair<QString, Map>> docs;
        std::function<Query(Query)> query;
        QStringList expected;
    };
    // In the limit case, top (3) comes first. a, pua and emoji tie at 2, and by id descending in
    // UTF-8 order emoji and pua come before a, so the limit of 3 drops a.
    const std::vector<Case> cases = {
        {"ASCII ties go by id descending",
         {{"a", {{"n", 1}}}, {"B", {{"n", 1}}}, {"b", {{"n", 1}}}, {"A", {{"n", 1}}}, {"a0", {{"n", 1}}}, {"_x", {{"n", 1}}}},
         [](Query q) { return q.orderDescending("n"); },
         {"b", "a0", "a", "_x", "B", "A"}},
        {"ties above U+FFFF sort after U+E000..U+FFFF",
         {{pua, {{"n", 1}}}, {emoji, {{"n", 1}}}, {halfwidth, {{"n", 1}}}, {"z", {{"n", 1}}}},
         [](Query q) { return q.orderDescending("n"); },
         {emoji, halfwidth, pua, "z"}},
        {"without an order: ids ascending",
         {{emoji, {{"n", 1}}}, {halfwidth, {{"n", 2}}}, {"z", {{"n", 3}}}, {pua, {{"n", 4}}}},
         [](Query q) { return q; },
         {"z", pua, halfwidth, emoji}},
        {"a limit cutting through a tie",
         {{"top", {{"n", 3}}}, {"a", {{"n", 2}}}, {pua, {{"n", 2}}}, {emoji, {{"n", 2}}}, {halfwidth, {{"n", 1}}}},
         [](Query q) { return q.orderDescending("n").limitTo(3); },
         {"top", emoji, pua}},
        {"filter, then ids ascending",
         {{emoji, {{"t", "x"}}}, {pua, {{"t", "x"}}}, {"m", {{"t", "y"}}}, {"k", {{"t", "x"}}}},
         [](Query q) { return q.whereEquals("t", "x"); },
         {"k", pua, emoji}},
        {"strings ordered by their UTF-8 bytes",
         {{"p", {{"s", pua}}}, {"e", {{"s", emoji}}}, {"h", {{"s", halfwidth}}}, {"z", {{"s", "z"}}}},
         [](Query q) { return q.orderDescending("s"); },
         {"e", "h", "p", "z"}},
        {"maps compared key by key in UTF-8 order",
         {{"m1", {{"m", Map{{pua, 1}, {emoji, 2}}}}}, {"m2", {{"m", Map{{pua, 2}, {emoji, 1}}}}}},
         [](Query q) { return q.orderDescending("m"); },
         {"m2", "m1"}},
        {"integers and doubles compared exactly",
         {{"a", {{"n", big + 1}}}, {"b", {{"n", double(big)}}}, {"c", {{"n", big}}}},
         [](Query q) { return q.orderDescending("n"); },
         {"a", "c", "b"}},
        {"equality of an integer and a double is exact",
         {{"a", {{"n", big + 1}}}, {"b", {{"n", double(big)}}}, {"c", {{"n", big}}}},
         [](Query q) { return q.whereEquals("n", double(big)); },
         {"b", "c"}},
    };
    int index = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own collection sira<n>, so documents from earlier cases do not enter
        // its results.
        const CollectionPath collection = col(QStringLiteral("sira%1").arg(index++));
        for (const auto &[id, data] : c.docs)
            run(store().set(collection.document(id), data));
        // The ids are joined into one string so a failure prints both orders whole.
        EXPECT_EQ(ids(c.query(Query(collection))).join(QLatin1Char(' ')).toStdString(), c.expected.join(QLatin1Char(' ')).toStdString());
    }
}

// ---- listeners ----
//
// "Nothing else arrives" is shown with a marker: a write after the action that the listener
// must see next. Snapshots arrive in order, so anything unexpected would come before it.

TEST_P(StoreSuite, DocumentListenerSeesFirstStateThenEachChange)
{
    std::vector<DocumentSnapshot> seen;
    // Counts calls to the error callback, and none may arrive.
    int errors = 0;
    Subscription sub = store().listen(doc(QStringLiteral("cihazlar/X")),
        [&](const DocumentSnapshot &s) { seen.push_back(s); }, [&](const StoreError &) { ++errors; });
    EXPECT_TRUE(seen.empty()) << "the first snapshot must not arrive inside listen()";
    // The first snapshot is of a document not yet written.
    ASSERT_TRUE(waitUntil([&] { return seen.size() >= 1; }));
    EXPECT_FALSE(seen[0].exists);
    EXPECT_EQ(seen[0].path, doc(QStringLiteral("cihazlar/X")));

    set(QStringLiteral("cihazlar/X"), {{"acik", false}, {"ad", "Lamba"}});
    ASSERT_TRUE(waitUntil([&] { return seen.size() >= 2; }));
    EXPECT_EQ(seen[1].data, (Map{{"acik", false}, {"ad", "Lamba"}}));

    // Neither other documents (its subcollection included) nor a write that leaves the data
    // as it was produce a snapshot: the next one is the update after them.
    set(QStringLiteral("cihazlar/Y"), {{"acik", true}});
    set(QStringLiteral("cihazlar/X/paylasilan_kullanicilar/U"), {{"rol", "misafir"}});
    // acik is already false, so this merge leaves the data equal and must produce no snapshot; the
    // update after it produces the third one.
    run(store().setMerge(doc(QStringLiteral("cihazlar/X")), {{"acik", false}}));
    run(store().update(doc(QStringLiteral("cihazlar/X")), {{"acik", true}}));
    ASSERT_TRUE(waitUntil([&] { return seen.size() >= 3; }));
    EXPECT_EQ(seen[2].data, (Map{{"acik", true}, {"ad", "Lamba"}}));

    run(store().remove(doc(QStringLiteral("cihazlar/X"))));
    ASSERT_TRUE(waitUntil([&] { return seen.size() >= 4; }));
    EXPECT_FALSE(seen[3].exists);
    EXPECT_TRUE(seen[3].data.isEmpty());

    set(QStringLiteral("cihazlar/X"), {{"isaret", 1}}); // marker: nothing came after the removal
    ASSERT_TRUE(waitUntil([&] { return seen.size() >= 5; }));
    EXPECT_EQ(seen[4].data, (Map{{"isaret", 1}}));
    // Exactly five snapshots arrived, so nothing came beyond the expected ones.
    EXPECT_EQ(seen.size(), 5u);
    EXPECT_EQ(errors, 0);
}

// Traced: the first snapshot is empty, then a enters. b outside the filter and odalar/c cause
// nothing. a leaves, giving an empty list, then b enters. The marker z ends the sequence with b
// and z.
TEST_P(StoreSuite, QueryListenerFollowsAnEqualityFilter)
{
    QueryStates states;
    std::vector<QStringList> &seen = states.seen;
    Subscription sub = store().listen(Query(col(QStringLiteral("cihazlar"))).whereEquals("tip", "lamba"), states.recorder());
    EXPECT_TRUE(seen.empty());
    ASSERT_TRUE(waitUntil([&] { return seen.size() >= 1; }));

    set(QStringLiteral("cihazlar/a"), {{"tip", "lamba"}});
    ASSERT_TRUE(waitUntil([&] { return seen.size() >= 2; }));
    set(QStringLiteral("cihazlar/b"), {{"tip", "priz"}}); // outside the filter
    set(QStringLiteral("odalar/c"), {{"tip", "lamba"}});  // another collection
    run(store().update(doc(QStringLiteral("cihazlar/a")), {{"tip", "priz"}})); // leaves the filter
    ASSERT_TRUE(waitUntil([&] { return seen.size() >= 3; }));
    run(store().update(doc(QStringLiteral("cihazlar/b")), {{"tip", "lamba"}})); // enters it
    ASSERT_TRUE(waitUntil([&] { return seen.size() >= 4; }));
    set(QStringLiteral("cihazlar/z"), {{"tip", "lamba"}}); // marker
    ASSERT_TRUE(waitUntil([&] { return seen.size() >= 5; }));
    EXPECT_EQ(seen, (std::vector<QStringList>{{}, {"a"}, {}, {"b"}, {"b", "z"}}));
}

// Traced for the top two by n: b(2), a(1) first. d(3) enters above a. e(0) and c without n change
// nothing, and a(5) rises to first, giving a d. Removing d lets b(2) back in, although it was
// outside the last result. The marker m(4) then pushes b out.
TEST_P(StoreSuite, QueryListenerFollowsOrderAndLimit)
{
    set(QStringLiteral("kayitlar/a"), {{"n", 1}});
    set(QStringLiteral("kayitlar/b"), {{"n", 2}});
    set(QStringLiteral("kayitlar/c"), {{"baska", 1}}); // no "n": never listed
    QueryStates states;
    std::vector<QStringList> &seen = states.seen;
    Subscription sub = store().listen(Query(col(QStringLiteral("kayitlar"))).orderDescending("n").limitTo(2), states.recorder());
    ASSERT_TRUE(waitUntil([&] { return seen.size() >= 1; }));

    set(QStringLiteral("kayitlar/d"), {{"n", 3}});
    ASSERT_TRUE(waitUntil([&] { return seen.size() >= 2; }));
    set(QStringLiteral("kayitlar/e"), {{"n", 0}}); // below the top two: no change
    run(store().update(doc(QStringLiteral("kayitlar/c")), {{"baska", 2}}));
    run(store().update(doc(QStringLiteral("kayitlar/a")), {{"n", 5}}));
    ASSERT_TRUE(waitUntil([&] { return seen.size() >= 3; }));
    run(store().remove(doc(QStringLiteral("kayitlar/d"))));
    ASSERT_TRUE(waitUntil([&] { return seen.size() >= 4; }));
    set(QStringLiteral("kayitlar/m"), {{"n", 4}}); // marker
    ASSERT_TRUE(waitUntil([&] { return seen.size() >= 5; }));
    EXPECT_EQ(seen, (std::vector<QStringList>{{"b", "a"}, {"d", "b"}, {"a", "d"}, {"a", "b"}, {"a", "m"}}));
}

// One query listener watches the subcollection and one document listener watches a document inside
// it. Writes to the parent document, and to a document with the same id under another parent, must
// reach neither.
TEST_P(StoreSuite, SubcollectionListenersSeeOnlyTheirOwnDocuments)
{
    std::vector<QStringList> shared;
    std::vector<DocumentSnapshot> member;
    Subscription q = store().listen(Query(col(QStringLiteral("cihazlar/X/paylasilan_kullanicilar"))),
        [&](const QuerySnapshot &s) { shared.push_back(idsOf(s)); });
    Subscription d = store().listen(doc(QStringLiteral("cihazlar/X/paylasilan_kullanicilar/U")),
        [&](const DocumentSnapshot &s) { member.push_back(s); });
    ASSERT_TRUE(waitUntil([&] { return shared.size() >= 1 && member.size() >= 1; }));

    set(QStringLiteral("cihazlar/X"), {{"ad", "Priz"}});                             // the parent
    set(QStringLiteral("cihazlar/Y/paylasilan_kullanicilar/U"), {{"rol", "sahip"}});  // same id, other parent
    set(QStringLiteral("cihazlar/X/paylasilan_kullanicilar/U"), {{"rol", "misafir"}});
    ASSERT_TRUE(waitUntil([&] { return shared.size() >= 2 && member.size() >= 2; }));
    EXPECT_EQ(shared[1], QStringList{"U"});
    EXPECT_EQ(member[1].data, (Map{{"rol", "misafir"}}));

    // Removing the parent document leaves the subcollection in place, so the markers still arrive
    // and the member listener gets nothing for the removal.
    run(store().remove(doc(QStringLiteral("cihazlar/X")))); // the subcollection stays
    set(QStringLiteral("cihazlar/X/paylasilan_kullanicilar/V"), {{"rol", "misafir"}}); // markers
    set(QStringLiteral("cihazlar/X/paylasilan_kullanicilar/U"), {{"rol", "sahip"}});
    // Waits until the query listener lists both markers and the member listener has its third
    // snapshot.
    ASSERT_TRUE(waitUntil([&] { return shared.size() >= 3 && shared.back().size() == 2 && member.size() >= 3; }));
    EXPECT_EQ(shared[2], (QStringList{"U", "V"}));
    EXPECT_EQ(member[2].data, (Map{{"rol", "sahip"}}));
    // The three member snapshots are the first state, misafir and sahip; none came for the
    // parent's removal.
    EXPECT_EQ(member.size(), 3u);
}

// Three listeners watch one document. The first is ended from outside after its first snapshot,
// the second ends itself inside its callback once the document exists, and the third is kept until
// the end.
TEST_P(StoreSuite, EndedListenersHearNothingMore)
{
    std::vector<DocumentSnapshot> kept, ended, selfEnded;
    std::optional<Subscription> self;
    Subscription end = store().listen(doc(QStringLiteral("a/1")), [&](const DocumentSnapshot &s) { ended.push_back(s); });
    self = store().listen(doc(QStringLiteral("a/1")), [&](const DocumentSnapshot &s) {
        selfEnded.push_back(s);
        if (s.exists)
            self.reset(); // the handle dies inside its own callback
    });
    // Registered last, so told last of each change: once it has a change, the others had
    // their turn at it.
    Subscription keep = store().listen(doc(QStringLiteral("a/1")), [&](const DocumentSnapshot &s) { kept.push_back(s); });
    ASSERT_TRUE(waitUntil([&] { return kept.size() == 1 && ended.size() == 1 && selfEnded.size() == 1; }));
    // end had received its first snapshot before this point, so it must hold exactly one.
    end.reset();
    EXPECT_FALSE(end.active());

    set(QStringLiteral("a/1"), {{"n", 1}});
    ASSERT_TRUE(waitUntil([&] { return kept.size() >= 2; }));
    set(QStringLiteral("a/1"), {{"n", 2}});
    ASSERT_TRUE(waitUntil([&] { return kept.size() >= 3; }));
    // kept holds three snapshots: the first state and both writes.
    EXPECT_EQ(kept.size(), 3u);
    EXPECT_EQ(ended.size(), 1u);
    // selfEnded holds the first, missing state and the first existing one, at which it ended
    // itself.
    EXPECT_EQ(selfEnded.size(), 2u);
    EXPECT_FALSE(self.has_value());
}

// Three listeners are opened and one write is made whose notification may still be on its way.
// Then the store is closed, and no callback may run after closeStore.
TEST_P(StoreSuite, ClosingTheStoreWithOpenListenersIsSafe)
{
    int calls = 0;
    Subscription d = store().listen(doc(QStringLiteral("a/1")), [&](const DocumentSnapshot &) { ++calls; });
    Subscription q = store().listen(Query(col(QStringLiteral("a"))), [&](const QuerySnapshot &) { ++calls; });
    Subscription pending = store().listen(doc(QStringLiteral("a/2")), [&](const DocumentSnapshot &) { ++calls; });
    // calls >= 2 waits for at least two of the three first snapshots.
    ASSERT_TRUE(waitUntil([&] { return calls >= 2; }));
    set(QStringLiteral("a/1"), {{"n", 1}}); // a notification still on its way
    const int before = calls;
    backend->closeStore();
    // A closed store has no thread of its own left: whatever it could still cause is in the
    // event queue now.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, before); // a closed store calls nobody
    // Resetting a handle after the store is closed must not fail; pending ends with the test body.
    d.reset(); // handles outliving the store end quietly
    q.reset();
}

// A second client of the same backend sees this client's write both live and through get. Its own
// update is then read back here.
TEST_P(StoreSuite, AnotherClientSeesWritesAndListensLive)
{
    std::unique_ptr<DocumentStore> other = backend->openSecondClient();
    std::vector<DocumentSnapshot> seen;
    Subscription sub = other->listen(doc(QStringLiteral("cihazlar/X")), [&](const DocumentSnapshot &s) { seen.push_back(s); });
    ASSERT_TRUE(waitUntil([&] { return seen.size() == 1; }));

    set(QStringLiteral("cihazlar/X"), {{"acik", true}});
    ASSERT_TRUE(waitUntil([&] { return seen.size() == 2; }));
    EXPECT_EQ(seen[1].data, (Map{{"acik", true}}));
    EXPECT_EQ(run(other->get(doc(QStringLiteral("cihazlar/X")))).data, (Map{{"acik", true}}));

    run(other->update(doc(QStringLiteral("cihazlar/X")), {{"acik", false}}));
    // The other client's update is visible to this client's get as soon as it returns.
    EXPECT_EQ(get(QStringLiteral("cihazlar/X")).data, (Map{{"acik", false}}));
}

// Each test name ends with the factory's name, with one instance per backend that storeBackends
// returns.
INSTANTIATE_TEST_SUITE_P(Backends, StoreSuite, testing::ValuesIn(storeBackends()),
                         [](const testing::TestParamInfo<BackendFactory> &info) { return info.param.name; });

} // namespace
} // namespace zuvek::test
