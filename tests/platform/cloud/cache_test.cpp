// The cloud store's local cache on the emulators: listeners that start from the last state
// seen while the service does not answer, one-time reads that fall back to it, writes that
// wait in the queue across a restart of the store and land when the service is back (or
// are taken back when it refuses them), the size bound and the removal at sign-out.

#include "cloudtesting.h"
#include "docstore/firestore/localcache.h"
#include "docstore/sqlite.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QThread>
#include <sqlite3.h>

namespace zuvek::test {
namespace {

using namespace zuvek::docstore;
using firestore::LocalCache;
using firestore::QueuedWrite;

const FieldUpdates relayOn{{{QStringLiteral("kontrol"), QStringLiteral("role_1")}, Value(true)}};

// Lets the emulator go on when a test ends, whatever happened.
struct Thaw {
    ~Thaw() { FirestoreEmulator::instance().freeze(false); }
};

std::vector<QueuedWrite> queuedIn(const QString &file)
{
    LocalCache cache(file, qint64(1) << 30);
    return cache.queued();
}

QCoro::Task<> updateAndFlag(DocumentStore &s, DocumentPath path, FieldUpdates updates, QString &outcome)
{
    try {
        co_await s.update(path, updates);
        outcome = QStringLiteral("ok");
    } catch (const StoreError &e) {
        outcome = e.code();
    }
}

QCoro::Task<> commitAndFlag(DocumentStore &s, QList<Write> writes, QString &outcome)
{
    try {
        co_await s.commit(writes);
        outcome = QStringLiteral("ok");
    } catch (const StoreError &e) {
        outcome = e.code();
    }
}

struct DocLog {
    std::vector<DocumentSnapshot> seen;
    Subscription sub;
    DocLog(DocumentStore &s, const DocumentPath &p) : sub(s.listen(p, [this](const DocumentSnapshot &d) { seen.push_back(d); })) {}
    Value relay(size_t i) const { return seen.at(i).get(QStringLiteral("kontrol.role_1")); }
    const DocumentSnapshot &last() const { return seen.back(); }
};

struct QueryLog {
    std::vector<QuerySnapshot> seen;
    Subscription sub;
    QueryLog(DocumentStore &s, const Query &q) : sub(s.listen(q, [this](const QuerySnapshot &d) { seen.push_back(d); })) {}
};

TEST(FirestoreCache, ListenersStartFromTheCacheAndAQueuedWriteSurvivesARestartAndLands)
{
    auto admin = ownerStore();
    const CollectionPath col(QStringLiteral("cached_") + DocumentStore::generateId());
    const DocumentPath device = col.document(QStringLiteral("d1"));
    const Map state{{"durum", "online"}, {"kontrol", Map{{"role_1", false}, {"role_2", true}}}};
    run(admin->set(device, state));
    run(admin->set(col.document(QStringLiteral("d2")), {{"durum", "offline"}}));
    QTemporaryDir dir;
    const QString uid = QStringLiteral("user-") + DocumentStore::generateId();

    // A first run sees the service's answer and keeps it.
    {
        auto first = cachedStore(dir.path(), uid, nullptr);
        DocLog doc(*first, device);
        QueryLog list(*first, Query(col));
        ASSERT_TRUE(waitUntil([&] { return !doc.seen.empty() && !list.seen.empty() && list.seen.back().documents.size() == 2; }, 15000));
        EXPECT_FALSE(doc.seen.front().fromCache) << "nothing was cached yet";
        const QFileInfo file(first->cacheFile());
        EXPECT_EQ(file.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther), 0);
    }
    auto other = ownerStore();
    DocLog theirs(*other, device);
    ASSERT_TRUE(waitUntil([&] { return !theirs.seen.empty(); }, 15000));

    Thaw thaw;
    FirestoreEmulator::instance().freeze(true);
    QString outcome, batchOutcome;
    std::optional<QCoro::Task<>> write, batch;
    {
        // Started while the service answers nothing: the last state, marked as from the cache.
        auto second = cachedStore(dir.path(), uid, nullptr);
        DocLog doc(*second, device);
        QueryLog list(*second, Query(col));
        ASSERT_TRUE(waitUntil([&] { return !doc.seen.empty() && !list.seen.empty(); }));
        EXPECT_TRUE(doc.seen[0].fromCache);
        EXPECT_EQ(doc.seen[0].data, state);
        EXPECT_TRUE(list.seen[0].fromCache);
        EXPECT_EQ(list.seen[0].documents.size(), 2);

        // One-time reads answer from the cache, and say so; what was never seen fails.
        const DocumentSnapshot read = run(second->get(device));
        EXPECT_TRUE(read.fromCache);
        EXPECT_EQ(read.data, state);
        EXPECT_TRUE(run(second->query(Query(col))).fromCache);
        EXPECT_THROW(run(second->get(col.document(QStringLiteral("never-seen")))), StoreError);

        write.emplace(updateAndFlag(*second, device, relayOn, outcome));
        ASSERT_TRUE(waitUntil([&] { return doc.last().hasPendingWrites && doc.relay(doc.seen.size() - 1) == Value(true); }));
        // A batch is queued as one group behind it.
        batch.emplace(commitAndFlag(*second, {Write::set(col.document(QStringLiteral("d3")), {{"durum", "online"}}),
                                              Write::remove(col.document(QStringLiteral("d2")))}, batchOutcome));
        ASSERT_TRUE(waitUntil([&] { return list.seen.back().documents.size() == 2 && list.seen.back().documents.back().id() == QStringLiteral("d3"); }));
        const std::vector<QueuedWrite> queued = queuedIn(second->cacheFile());
        ASSERT_EQ(queued.size(), 3u);
        EXPECT_NE(queued[0].batch, queued[1].batch);
        EXPECT_EQ(queued[1].batch, queued[2].batch);
    }
    EXPECT_TRUE(waitUntil([&] { return outcome == QStringLiteral("cancelled"); }))
        << "the closed store's caller hears it was not confirmed: " << outcome.toStdString();

    auto third = cachedStore(dir.path(), uid, nullptr);
    DocLog doc(*third, device);
    ASSERT_TRUE(waitUntil([&] { return !doc.seen.empty(); }));
    EXPECT_TRUE(doc.seen[0].fromCache);
    EXPECT_TRUE(doc.seen[0].hasPendingWrites) << "the queued write is shown again after the restart";
    EXPECT_EQ(doc.relay(0), Value(true));

    FirestoreEmulator::instance().freeze(false);
    ASSERT_TRUE(waitUntil([&] { return !doc.last().hasPendingWrites && !doc.last().fromCache; }, 30000));
    EXPECT_EQ(doc.relay(doc.seen.size() - 1), Value(true));
    for (const DocumentSnapshot &s : doc.seen)
        EXPECT_EQ(s.get(QStringLiteral("kontrol.role_1")), Value(true)) << "never shown without the write";
    ASSERT_TRUE(waitUntil([&] { return theirs.relay(theirs.seen.size() - 1) == Value(true); }, 30000));
    // The second client sees the relay change once, and nothing taken back.
    std::vector<Value> relays;
    for (size_t i = 0; i < theirs.seen.size(); ++i)
        relays.push_back(theirs.relay(i));
    EXPECT_EQ(relays, (std::vector<Value>{false, true}));
    EXPECT_TRUE(waitUntil([&] { return queuedIn(third->cacheFile()).empty(); }, 30000));
    EXPECT_EQ(run(admin->get(device)).get(QStringLiteral("kontrol.role_2")), Value(true));
    EXPECT_TRUE(run(admin->get(col.document(QStringLiteral("d3")))).exists);
    EXPECT_FALSE(run(admin->get(col.document(QStringLiteral("d2")))).exists);
}

TEST(FirestoreCache, AQueuedWriteTheRulesRefuseIsTakenBackAfterTheRestart)
{
    // A stranger switches a relay of a device that is neither theirs nor shared with them.
    auto admin = ownerStore();
    const DocumentPath device(QStringLiteral("cihazlar/ZUVEK-") + DocumentStore::generateId());
    const Map registered{{"kullanici_id", "someone-else"}, {"durum", "online"}, {"kontrol", Map{{"role_1", false}}}};
    run(admin->set(device, registered));
    CloudClient stranger = newAccount(QStringLiteral("queued-stranger"));
    QTemporaryDir dir;
    {
        auto first = cachedStore(dir.path(), stranger.uid, stranger.auth.get());
        DocLog doc(*first, device);
        ASSERT_TRUE(waitUntil([&] { return !doc.seen.empty(); }, 15000));
    }
    Thaw thaw;
    FirestoreEmulator::instance().freeze(true);
    QString outcome;
    std::optional<QCoro::Task<>> write;
    {
        auto second = cachedStore(dir.path(), stranger.uid, stranger.auth.get());
        DocLog doc(*second, device);
        write.emplace(updateAndFlag(*second, device, relayOn, outcome));
        ASSERT_TRUE(waitUntil([&] { return !doc.seen.empty() && doc.last().hasPendingWrites; }));
    }
    auto third = cachedStore(dir.path(), stranger.uid, stranger.auth.get());
    DocLog doc(*third, device);
    ASSERT_TRUE(waitUntil([&] { return !doc.seen.empty(); }));
    EXPECT_TRUE(doc.seen[0].hasPendingWrites);
    EXPECT_EQ(doc.relay(0), Value(true));

    FirestoreEmulator::instance().freeze(false);
    ASSERT_TRUE(waitUntil([&] { return !doc.last().hasPendingWrites && !doc.last().fromCache; }, 30000));
    EXPECT_EQ(doc.relay(doc.seen.size() - 1), Value(false)) << "the refused write is taken back";
    EXPECT_TRUE(queuedIn(third->cacheFile()).empty());
    EXPECT_EQ(run(admin->get(device)).data, registered);
}

TEST(FirestoreCache, TheCacheStaysUnderItsBoundKeepingWhatListenersUse)
{
    auto admin = ownerStore();
    const QString tag = DocumentStore::generateId();
    const CollectionPath kept(QStringLiteral("kept_") + tag);
    const CollectionPath bulk(QStringLiteral("bulk_") + tag);
    const QString filler(2000, QLatin1Char('x'));
    run(admin->set(kept.document(QStringLiteral("a")), {{"n", 1}}));
    for (int group = 0; group < 6; ++group)
        for (int i = 0; i < 25; ++i)
            run(admin->set(bulk.document(QStringLiteral("g%1_%2").arg(group).arg(i)), {{"group", group}, {"text", filler}}));

    QTemporaryDir dir;
    const qint64 bound = 160 * 1024; // about three groups' worth
    const QString uid = QStringLiteral("user-") + tag;
    QString file;
    {
        auto store = cachedStore(dir.path(), uid, nullptr, bound);
        file = store->cacheFile();
        QueryLog list(*store, Query(kept));
        ASSERT_TRUE(waitUntil([&] { return !list.seen.empty() && !list.seen.back().fromCache; }, 15000));
        for (int group = 0; group < 6; ++group) {
            Query q(bulk);
            q.whereEquals(QStringLiteral("group"), group);
            ASSERT_EQ(run(store->query(q)).documents.size(), 25);
            LocalCache probe(file, qint64(1) << 40);
            EXPECT_LE(probe.usedBytes(), bound) << "after group " << group;
        }
    }
    EXPECT_LE(QFileInfo(file).size(), bound + 16 * 4096) << "the file itself shrinks";

    // What the listener used and the latest reads stay; the oldest reads went first.
    Thaw thaw;
    FirestoreEmulator::instance().freeze(true);
    auto store = cachedStore(dir.path(), uid, nullptr, bound);
    QueryLog list(*store, Query(kept));
    ASSERT_TRUE(waitUntil([&] { return !list.seen.empty(); }));
    EXPECT_TRUE(list.seen[0].fromCache);
    EXPECT_EQ(list.seen[0].documents.size(), 1);
    Query newest(bulk);
    newest.whereEquals(QStringLiteral("group"), 5);
    EXPECT_EQ(run(store->query(newest)).documents.size(), 25);
    Query oldest(bulk);
    oldest.whereEquals(QStringLiteral("group"), 0);
    EXPECT_THROW(run(store->query(oldest)), StoreError);
}

TEST(FirestoreCache, SigningOutRemovesTheUsersCacheAndQueue)
{
    auto admin = ownerStore();
    const DocumentPath device(QStringLiteral("signout/") + DocumentStore::generateId());
    run(admin->set(device, {{"kontrol", Map{{"role_1", false}}}}));
    QTemporaryDir dir;
    auto store = cachedStore(dir.path(), QStringLiteral("user-") + DocumentStore::generateId(), nullptr);
    const QString file = store->cacheFile();
    DocLog doc(*store, device);
    ASSERT_TRUE(waitUntil([&] { return !doc.seen.empty(); }, 15000));

    Thaw thaw;
    FirestoreEmulator::instance().freeze(true);
    QString outcome;
    QCoro::Task<> write = updateAndFlag(*store, device, relayOn, outcome);
    ASSERT_TRUE(waitUntil([&] { return doc.last().hasPendingWrites; }));
    ASSERT_TRUE(QFileInfo::exists(file));

    store->setUser(QString());
    EXPECT_TRUE(waitUntil([&] { return outcome == QStringLiteral("cancelled"); }))
        << "the write never sent is lost, and its caller told: " << outcome.toStdString();
    EXPECT_TRUE(store->cacheFile().isEmpty());
    QStringList left;
    QDirIterator it(dir.path(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        left << it.next();
    EXPECT_TRUE(left.isEmpty()) << left.join(' ').toStdString();
    ASSERT_TRUE(waitUntil([&] { return !doc.last().hasPendingWrites; })) << "the write is taken back";
    EXPECT_EQ(doc.relay(doc.seen.size() - 1), Value(false));
}

// Files written before targets were keyed by a digest of their definition: those targets
// are dropped when the file is opened; their documents and the queued writes stay.
TEST(FirestoreCache, AFileFromBeforeDigestKeysKeepsItsDocumentsAndQueue)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("cache.db"));
    const QByteArray whole(600, 'd'), digest(firestore::kLocalCacheKeyBytes, 'k');
    const std::map<QString, Map> wholeDocs{{QStringLiteral("c/a"), Map{{"n", 1}}}};
    const std::map<QString, Map> digestDocs{{QStringLiteral("c/b"), Map{{"n", 2}}}};
    {
        LocalCache cache(file, qint64(1) << 30);
        cache.save({{whole, nullptr, true, &wholeDocs, {}, QByteArray("token-1"), Timestamp{1}},
                    {digest, nullptr, true, &digestDocs, {}, QByteArray("token-2"), Timestamp{2}}},
                   {});
        cache.enqueue({Write::set(DocumentPath(QStringLiteral("c/q")), {{"n", 3}})}, Timestamp{3});
        ASSERT_TRUE(cache.target(whole)); // kept as given while the file is of this version
    }
    sqlite::Database raw;
    raw.open(file, SQLITE_OPEN_READWRITE);
    raw.exec("PRAGMA user_version = 0");
    raw.close();

    for (int open = 0; open < 2; ++open) { // the second opening finds nothing more to do
        LocalCache cache(file, qint64(1) << 30);
        EXPECT_FALSE(cache.target(whole));
        const std::optional<firestore::CachedTarget> kept = cache.target(digest);
        ASSERT_TRUE(kept);
        EXPECT_EQ(kept->resumeToken, QByteArray("token-2"));
        EXPECT_EQ(kept->docs, digestDocs);
        const auto known = cache.documents({QStringLiteral("c/a"), QStringLiteral("c/b")});
        ASSERT_EQ(known.size(), 2u);
        EXPECT_EQ(known.at(QStringLiteral("c/a")), std::optional<Map>(Map{{"n", 1}}));
        ASSERT_EQ(cache.queued().size(), 1u);
        EXPECT_EQ(cache.queued()[0].write.path, DocumentPath(QStringLiteral("c/q")));
    }
}

// A list's rows that follow each listed document (listeners made in the list's callback)
// get their states from the cache in the same turn as the list: no event comes between,
// so no frame shows the rows without their states.
TEST(FirestoreCache, RowsMadeInAListsCallbackStartFromTheCacheInTheSameTurn)
{
    auto admin = ownerStore();
    const CollectionPath col(QStringLiteral("rows_") + DocumentStore::generateId());
    for (const char *id : {"d1", "d2", "d3"})
        run(admin->set(col.document(QString::fromLatin1(id)), {{"durum", "online"}}));
    QTemporaryDir dir;
    const QString uid = QStringLiteral("user-") + DocumentStore::generateId();
    struct Rows {
        Subscription list;
        std::map<QString, std::vector<DocumentSnapshot>> rows;
        std::vector<Subscription> rowSubs;
        std::map<QString, bool> beforeTheNextEvent; // a row's first state came before an event posted by the list's callback
        bool posted = false, eventRan = false;
        Rows(DocumentStore &s, const CollectionPath &col)
        {
            list = s.listen(Query(col), [this, &s](const QuerySnapshot &q) {
                if (!posted) {
                    posted = true;
                    QMetaObject::invokeMethod(qApp, [this] { eventRan = true; }, Qt::QueuedConnection);
                }
                for (const DocumentSnapshot &d : q.documents) {
                    const QString id = d.id();
                    if (rows.count(id))
                        continue;
                    rows[id];
                    rowSubs.push_back(s.listen(d.path, [this, id](const DocumentSnapshot &row) {
                        if (rows[id].empty())
                            beforeTheNextEvent[id] = !eventRan;
                        rows[id].push_back(row);
                    }));
                }
            });
        }
        bool live() const
        {
            return rows.size() == 3 && std::all_of(rows.begin(), rows.end(), [](const auto &r) { return !r.second.empty(); });
        }
    };
    {
        auto first = cachedStore(dir.path(), uid, nullptr);
        Rows seen(*first, col);
        ASSERT_TRUE(waitUntil([&] { return seen.live() && !seen.rows.begin()->second.back().fromCache; }, 15000));
    }
    auto second = cachedStore(dir.path(), uid, nullptr);
    Rows seen(*second, col);
    ASSERT_TRUE(waitUntil([&] { return seen.live(); }));
    for (const auto &[id, states] : seen.rows) {
        SCOPED_TRACE(id.toStdString());
        EXPECT_TRUE(states.front().fromCache);
        EXPECT_TRUE(seen.beforeTheNextEvent.at(id));
    }
}

// A target's cached state goes out before its add request is written to the stream. A
// listener that leaves in that delivery takes its target with it: the service never hears of
// it (neither its add nor a remove of a target it does not know; the emulator would let the
// latter pass, so that part is not seen here), and the targets made after it are followed on
// the same stream.
TEST(FirestoreCache, ATargetLeftInItsCachedStateIsNeverSentAndTheStreamGoesOn)
{
    auto admin = ownerStore();
    const CollectionPath col(QStringLiteral("left_") + DocumentStore::generateId());
    const DocumentPath d1 = col.document(QStringLiteral("d1")), d2 = col.document(QStringLiteral("d2"));
    run(admin->set(d1, {{"durum", "online"}}));
    run(admin->set(d2, {{"durum", "online"}}));
    QTemporaryDir dir;
    const QString uid = QStringLiteral("user-") + DocumentStore::generateId();
    {
        auto first = cachedStore(dir.path(), uid, nullptr);
        DocLog one(*first, d1);
        ASSERT_TRUE(waitUntil([&] { return !one.seen.empty() && !one.last().fromCache; }, 15000));
        DocLog two(*first, d2);
        ASSERT_TRUE(waitUntil([&] { return !two.seen.empty() && !two.last().fromCache; }, 15000));
    }
    auto second = cachedStore(dir.path(), uid, nullptr);
    // The stream is open (for d2) before d1's target forms, so d1's add would go on it at once.
    DocLog two(*second, d2);
    ASSERT_TRUE(waitUntil([&] { return !two.seen.empty() && !two.last().fromCache; }, 15000));
    ASSERT_EQ(second->listenStreamsOpened(), 1);
    std::vector<DocumentSnapshot> once;
    Subscription leaving;
    leaving = second->listen(d1, [&](const DocumentSnapshot &d) {
        once.push_back(d);
        leaving.reset();
    });
    ASSERT_TRUE(waitUntil([&] { return !once.empty(); }));
    ASSERT_EQ(once.size(), 1u);
    EXPECT_TRUE(once.front().fromCache);
    // Changes of d2 still arrive on the first stream, and a new listener of d1 is followed.
    // (d1 changes before that listener comes: the emulator sometimes loses a write made while
    // it sends a resumed target's state, and the store then opens the stream again.)
    run(admin->set(d2, {{"durum", "offline"}}));
    ASSERT_TRUE(waitUntil([&] { return two.last().get(QStringLiteral("durum")) == Value("offline"); }, 15000));
    run(admin->set(d1, {{"durum", "offline"}}));
    DocLog again(*second, d1);
    ASSERT_TRUE(waitUntil([&] { return !again.seen.empty() && !again.last().fromCache; }, 15000));
    EXPECT_EQ(again.last().get(QStringLiteral("durum")), Value("offline"));
    EXPECT_EQ(second->listenStreamsOpened(), 1);
    EXPECT_EQ(once.size(), 1u);
}

// Opening a file this version made writes nothing: a start is not held up by another
// process writing to the cache (zuvekctl sending its queue), and reads the last states.
TEST(FirestoreCache, AFileAnotherProcessIsWritingOpensAndReads)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("cache.db"));
    const QByteArray key(firestore::kLocalCacheKeyBytes, 'k');
    const std::map<QString, Map> docs{{QStringLiteral("c/a"), Map{{"n", 1}}}};
    {
        LocalCache cache(file, qint64(1) << 30);
        cache.save({{key, nullptr, true, &docs, {}, {}, Timestamp{1}}}, {});
    }
    sqlite::Database other;
    other.open(file, SQLITE_OPEN_READWRITE);
    sqlite::ImmediateTransaction writing(other); // held to the end of the test
    other.exec("INSERT INTO refused_writes VALUES (1, 'x', 'y', 0)");
    std::optional<firestore::CachedTarget> target;
    EXPECT_NO_THROW({
        LocalCache cache(file, qint64(1) << 30);
        target = cache.target(key);
    });
    ASSERT_TRUE(target);
    EXPECT_EQ(target->docs, docs);
}

// A target read from the cache counts as used for eviction: marked with the next write, or
// when the cache is closed before any; the least recently used target goes first.
TEST(FirestoreCache, ATargetReadIsKeptOverOneUsedLongerAgo)
{
    for (const bool reopened : {false, true}) {
        SCOPED_TRACE(reopened ? "marked when closed" : "marked by the next write");
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("cache.db"));
        const QString filler(20000, QLatin1Char('x'));
        auto docs = [&](const char *path) { return std::map<QString, Map>{{QString::fromLatin1(path), Map{{"text", filler}}}}; };
        const auto a = docs("c/a"), b = docs("c/b"), c = docs("c/c");
        const QByteArray keyA(firestore::kLocalCacheKeyBytes, 'a'), keyB(firestore::kLocalCacheKeyBytes, 'b'),
            keyC(firestore::kLocalCacheKeyBytes, 'c');
        qint64 bound = 0;
        {
            LocalCache cache(file, qint64(1) << 30);
            cache.save({{keyA, nullptr, true, &a, {}, {}, Timestamp{1}}}, {});
            QThread::msleep(2);
            cache.save({{keyB, nullptr, true, &b, {}, {}, Timestamp{2}}}, {});
            bound = cache.usedBytes() + 4096; // room for these two, not a third
        }
        QThread::msleep(2);
        auto cache = std::make_unique<LocalCache>(file, bound);
        ASSERT_TRUE(cache->target(keyA)); // now A was used after B
        if (reopened)
            cache = std::make_unique<LocalCache>(file, bound);
        cache->save({{keyC, nullptr, true, &c, {}, {}, Timestamp{3}}}, {keyC});
        EXPECT_TRUE(cache->target(keyA)) << "the target read last stays";
        EXPECT_FALSE(cache->target(keyB)) << "the one used longer ago went";
        EXPECT_TRUE(cache->target(keyC));
    }
}

} // namespace
} // namespace zuvek::test
