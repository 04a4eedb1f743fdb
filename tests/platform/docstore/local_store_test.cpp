// What only the embedded store has: its file (refusing damaged and foreign ones, recovery
// after a crash), several processes sharing it, and documents that cannot be read back.

#include "docstore/local/localstore.h"
#include "storetesting.h"
#include "support/testsupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>
#include <mutex>
#include <sqlite3.h>

namespace zuvek::test {
namespace {

using namespace zuvek::docstore;

// Direct SQLite access, for what the store's interface cannot do: build foreign files,
// damage stored rows, check the file's integrity.
class RawDb {
public:
    // Opens the file read-write and creates it when absent, which is how the "SQLite file without
    // tables" case gets a fresh file. The busy timeout lets statements wait up to 10 s for a lock
    // held by the store or a child process, instead of failing at once with SQLITE_BUSY.
    explicit RawDb(const QString &file)
    {
        sqlite3_open_v2(qPrintable(file), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        sqlite3_busy_timeout(db_, 10000);
    }
    ~RawDb() { sqlite3_close(db_); }
    // Runs every statement in the string, since sqlite3_exec accepts several separated by
    // semicolons. A failure records a non-fatal gtest failure naming the SQL and SQLite's message,
    // and the test goes on.
    void exec(const char *sql)
    {
        char *error = nullptr;
        if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
            ADD_FAILURE() << sql << ": " << error;
            // sqlite3_exec allocates the message with SQLite's allocator, so it must be released
            // with sqlite3_free rather than delete.
            sqlite3_free(error);
        }
    }
    // Returns the first column of the first row as text. If preparing fails or there is no row, it
    // returns "error: " plus SQLite's message, so a check such as EXPECT_EQ(..., "ok") prints the
    // cause instead of crashing on a null column.
    QString text(const char *sql)
    {
        sqlite3_stmt *st = nullptr;
        QString out;
        // A length of -1 reads the SQL up to its terminating NUL. Only one step is taken, so a
        // statement such as integrity_check that reports several rows is compared by its first row
        // alone.
        if (sqlite3_prepare_v2(db_, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            out = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
        else
            out = QStringLiteral("error: ") + QString::fromUtf8(sqlite3_errmsg(db_));
        // Finalizing a null statement is a no-op in SQLite, so this also covers a failed prepare.
        sqlite3_finalize(st);
        return out;
    }

private:
    sqlite3 *db_ = nullptr;
};

// A file that cannot be opened reads as an empty array. A missing file therefore compares equal
// before and after a failed open.
QByteArray readAll(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString &file, const QByteArray &bytes)
{
    QFile f(file);
    // ASSERT_TRUE in a void helper records a fatal failure and returns from this helper only.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The same seed always gives the same bytes, so a damaged file is identical on every run.
// bounded(256) yields 0..255, one value per byte.
QByteArray randomBytes(qsizetype n, quint32 seed)
{
    QRandomGenerator rng(seed);
    // Qt::Uninitialized skips zero-filling because the loop overwrites every byte.
    QByteArray out(n, Qt::Uninitialized);
    for (char &c : out)
        c = char(rng.bounded(256));
    return out;
}

// A child process writing into the same data folder (tests/support/store_child.cpp).
class Child {
public:
    // Arguments start with the data folder and then a command word for the child. Separate
    // channels keep stderr apart, so lines() sees only what the child prints on stdout and
    // errors() holds its diagnostics.
    explicit Child(const QStringList &args)
    {
        process_.setProgram(QStringLiteral(STORE_CHILD_PATH));
        process_.setArguments(args);
        process_.setProcessChannelMode(QProcess::SeparateChannels);
        process_.start();
    }
    // A child still running when the test ends is killed and waited for, so no process outlives
    // the test while holding the folder or its locks.
    ~Child()
    {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished();
        }
    }
    // The complete lines printed so far.
    QStringList lines()
    {
        // readAllStandardOutput consumes what it returns, so output_ accumulates everything and
        // each call can return all complete lines seen so far, not just new ones.
        output_ += process_.readAllStandardOutput();
        QStringList out = QString::fromUtf8(output_).split(QLatin1Char('\n'));
        // Splitting on '\n' leaves one last element after the final newline, empty or partial. For
        // example "a1\na2\na" gives a1, a2, a and this returns a1, a2. With no output at all,
        // split gives one empty string and the result is empty.
        out.removeLast(); // unterminated: the process may have died while printing it
        return out;
    }
    void killNow()
    {
        // The wait makes the process surely gone before the test looks at files or locks it held.
        process_.kill(); // SIGKILL
        process_.waitForFinished();
    }
    bool finishedOk()
    {
        // Waits up to 10 s for a running child. The result is true only for a normal exit with
        // code 0; a crash, a kill or a child still running gives false.
        if (process_.state() != QProcess::NotRunning)
            process_.waitForFinished(10000);
        return process_.state() == QProcess::NotRunning && process_.exitStatus() == QProcess::NormalExit
            && process_.exitCode() == 0;
    }
    // Reads what is buffered on stderr and consumes it, so a second call returns only newer
    // output.
    QString errors() { return QString::fromUtf8(process_.readAllStandardError()); }

private:
    QProcess process_;
    QByteArray output_;
};

// Writes and records when the write ended (a coroutine owns what it writes after a wait).
QCoro::Task<> setAndRecord(LocalStore &store, DocumentPath path, Map data, const QElapsedTimer &clock, qint64 &doneAt,
                           std::exception_ptr &error)
{
    try {
        // Any exception is kept in error rather than thrown, so the test can wait on doneAt and
        // rethrow afterwards on its own stack.
        co_await store.set(path, data);
    } catch (...) {
        error = std::current_exception();
    }
    // Reached after success and after failure alike, so a test polling doneAt >= 0 wakes in both
    // cases.
    doneAt = clock.elapsed();
}

// Each test gets its own temporary folder, removed with everything in it when the fixture is
// destroyed.
class LocalStoreTest : public testing::Test {
public:
    QString file() const { return dir.path() + QStringLiteral("/zuvek.db"); }
    // Each call opens a new store on the same folder. Two live results act as two connections to
    // one file.
    std::unique_ptr<LocalStore> open() { return LocalStore::open(dir.path()); }
    // Writes documents dolgu/0 to dolgu/N-1, each with a 200-character text to give the rows bulk.
    // The store is closed when the function returns, so the file is complete on disk for the
    // caller.
    void fillStore(int documents)
    {
        auto store = open();
        for (int i = 0; i < documents; ++i)
            run(store->set(DocumentPath(QStringLiteral("dolgu/%1").arg(i)), {{"text", QString(200, QLatin1Char('x'))}, {"n", i}}));
    }

    QTemporaryDir dir;
};

// Each case builds a file that open must refuse with failed-precondition, a message prefixed by
// the file's path and naming the reason. Both the file's bytes and the folder's file list must be
// unchanged, so open neither repairs nor truncates anything and leaves no journal behind.
TEST_F(LocalStoreTest, RefusesDamagedAndForeignFilesAndLeavesThemAsTheyWere)
{
    struct Case {
        const char *name;
        std::function<void(LocalStoreTest &)> prepare;
        const char *reason;
    };
    const std::vector<Case> cases = {
        {"random bytes", [](auto &t) { writeFile(t.file(), randomBytes(8192, 1)); }, "not a database file"},
        {"short text", [](auto &t) { writeFile(t.file(), "hello\n"); }, "not a database file"},
        {"another program's database", [](auto &t) {
             // The connection closes at the end of the lambda, before the store tries the file.
             RawDb db(t.file());
             db.exec("CREATE TABLE notes (body TEXT); INSERT INTO notes VALUES ('keep me');");
         }, "another program"},
        {"damaged pages", [](auto &t) {
             t.fillStore(20);
             QByteArray bytes = readAll(t.file());
             // Page 1, the first 4096 bytes holding SQLite's header, stays intact, so the file is
             // still recognised as a database and only the damage itself can be reported.
             bytes.replace(4096, 8192, randomBytes(8192, 2)); // pages 2 and 3
             writeFile(t.file(), bytes);
         }, "damaged"},
        {"a newer version's file", [](auto &t) {
             t.fillStore(1);
             RawDb(t.file()).exec("PRAGMA user_version = 99");
         }, "newer version"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Removing and recreating the folder gives every case an empty folder, independent of what
        // the previous case left.
        QDir(dir.path()).removeRecursively();
        QDir().mkpath(dir.path());
        c.prepare(*this);
        const QByteArray before = readAll(file());
        const QStringList filesBefore = QDir(dir.path()).entryList(QDir::Files);
        try {
            // The returned store is discarded at once; reaching the next line means the open
            // succeeded.
            open();
            ADD_FAILURE() << "opened";
        } catch (const StoreError &e) {
            EXPECT_EQ(e.code(), QStringLiteral("failed-precondition"));
            EXPECT_TRUE(e.message().startsWith(file() + QStringLiteral(": "))) << e.what();
            EXPECT_TRUE(e.message().contains(QLatin1String(c.reason))) << e.what();
        }
        EXPECT_EQ(readAll(file()), before);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), filesBefore);
    }
}

// Three starting states must each be taken as a new store: no file, a zero-length file, and a
// SQLite file with only a user_version set. The write is closed and reopened to show it persisted.
TEST_F(LocalStoreTest, StartsNewEmptyAndBlankFiles)
{
    struct Case {
        const char *name;
        QString folder;
        std::function<void(const QString &file)> prepare;
    };
    const std::vector<Case> cases = {
        {"missing folders", dir.path() + QStringLiteral("/a/b"), [](auto &) {}},
        {"empty file", dir.path() + QStringLiteral("/empty"), [](auto &f) { writeFile(f, {}); }},
        {"SQLite file without tables", dir.path() + QStringLiteral("/blank"), [](auto &f) { RawDb(f).exec("PRAGMA user_version = 7"); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The folder must exist before prepare can write a file into it.
        QDir().mkpath(c.folder);
        c.prepare(c.folder + QStringLiteral("/zuvek.db"));
        {
            // The inner scope closes this store before the second open reads the file back.
            auto store = LocalStore::open(c.folder);
            EXPECT_EQ(store->filePath(), c.folder + QStringLiteral("/zuvek.db"));
            run(store->set(DocumentPath(QStringLiteral("a/1")), {{"n", 1}}));
        }
        auto again = LocalStore::open(c.folder);
        EXPECT_EQ(run(again->get(DocumentPath(QStringLiteral("a/1")))).data, (Map{{"n", 1}}));
    }
}

TEST_F(LocalStoreTest, RecoversFromAWriterKilledInsideATransaction)
{
    {
        auto store = open();
        run(store->set(DocumentPath(QStringLiteral("a/1")), {{"n", 1}}));
    }
    // The child prints a line once it is inside its transaction. Waiting for that line and then
    // killing it leaves the transaction unfinished.
    Child child({dir.path(), QStringLiteral("die-mid-write")});
    ASSERT_TRUE(waitUntil([&] { return !child.lines().isEmpty(); }, 15000)) << child.errors().toStdString();
    child.killNow();
    // The "-journal" suffix is SQLite's rollback journal. It being present shows the kill left a
    // transaction that the next open must roll back.
    ASSERT_TRUE(QFile::exists(file() + QStringLiteral("-journal"))) << "no unfinished transaction was left behind";

    auto store = open();
    EXPECT_EQ(run(store->get(DocumentPath(QStringLiteral("a/1")))).data, (Map{{"n", 1}}));
    RawDb raw(file());
    // After recovery the file must be intact, a/1 must hold its committed value, and no table
    // named filler may remain in the schema.
    EXPECT_EQ(raw.text("PRAGMA integrity_check"), QStringLiteral("ok"));
    EXPECT_EQ(raw.text("SELECT count(*) FROM sqlite_master WHERE name = 'filler'"), QStringLiteral("0"));
}

TEST_F(LocalStoreTest, WritesOfAnotherProcessReachListeners)
{
    auto store = open();
    std::vector<DocumentSnapshot> document;
    std::vector<QuerySnapshot> query;
    Subscription d = store->listen(DocumentPath(QStringLiteral("cihazlar/X/paylasilan_kullanicilar/U")),
                                   [&](const DocumentSnapshot &s) { document.push_back(s); });
    Subscription q = store->listen(Query(CollectionPath(QStringLiteral("cihazlar/X/paylasilan_kullanicilar"))),
                                   [&](const QuerySnapshot &s) { query.push_back(s); });
    // Both first snapshots arrive before the child starts, so a second snapshot can only come from
    // the child's write.
    ASSERT_TRUE(waitUntil([&] { return document.size() == 1 && query.size() == 1; }));

    Child child({dir.path(), QStringLiteral("set"), QStringLiteral("cihazlar/X/paylasilan_kullanicilar/U"), QStringLiteral("n"), QStringLiteral("42")});
    // Waiting for the child's clean exit means its write has committed before the listeners are
    // awaited.
    ASSERT_TRUE(child.finishedOk()) << child.errors().toStdString();
    ASSERT_TRUE(waitUntil([&] { return document.size() == 2 && query.size() == 2; }));
    EXPECT_EQ(document[1].data, (Map{{"n", 42}}));
    ASSERT_EQ(query[1].documents.size(), 1);
    EXPECT_EQ(query[1].documents[0].id(), QStringLiteral("U"));
}

// A query listener is told how its result changed, step by step from the result it was
// given before, for its own writes, a batch and another process's writes alike; a write
// that changes nothing tells nothing.
TEST_F(LocalStoreTest, QueryListenersGetTheStepsOfEachChange)
{
    auto store = open();
    const CollectionPath col(QStringLiteral("siralar"));
    for (const auto &[id, n] : std::vector<std::pair<const char *, int>>{{"a", 1}, {"b", 3}, {"c", 2}})
        run(store->set(col.document(id), {{"n", n}}));
    QueryStates states;
    std::vector<QuerySnapshot> told;
    auto record = states.recorder();
    Subscription sub = store->listen(Query(col).orderDescending("n"), [&](const QuerySnapshot &s) {
        record(s);
        told.push_back(s);
    });
    ASSERT_TRUE(waitUntil([&] { return told.size() == 1; }));
    EXPECT_FALSE(told[0].changes.has_value()) << "a first result has no steps";

    using Type = DocumentChange::Type;
    // The order becomes c(2), a(1), b(0), so b goes from index 0 to index 2 in a single Modified
    // change.
    run(store->update(col.document("b"), {{"n", 0}})); // moves from the top to the end
    ASSERT_TRUE(waitUntil([&] { return told.size() == 2; }));
    ASSERT_TRUE(told[1].changes.has_value());
    ASSERT_EQ(told[1].changes->size(), 1);
    const DocumentChange &moved = told[1].changes->at(0);
    EXPECT_EQ(moved.type, Type::Modified);
    EXPECT_EQ(moved.document.data, (Map{{"n", 0}}));
    EXPECT_EQ(std::make_pair(moved.oldIndex, moved.newIndex), std::make_pair(qsizetype(0), qsizetype(2)));

    // This set produces no snapshot. The next wait for exactly 3 results therefore shows the batch
    // alone added one, not this write.
    run(store->set(col.document("a"), {{"n", 1}})); // the same fields again: nothing to tell
    // The batch gives one result: d(9) added, c removed, a changed to 4, for the order d, a, b.
    run(store->commit({Write::set(col.document("d"), {{"n", 9}}), Write::remove(col.document("c")),
                       Write::update(col.document("a"), FieldUpdates{{{QStringLiteral("n")}, 4}})}));
    ASSERT_TRUE(waitUntil([&] { return told.size() == 3; }));
    // e(5) sorts between d(9) and a(4), giving d, e, a, b.
    Child child({dir.path(), QStringLiteral("set"), QStringLiteral("siralar/e"), QStringLiteral("n"), QStringLiteral("5")});
    ASSERT_TRUE(child.finishedOk()) << child.errors().toStdString();
    ASSERT_TRUE(waitUntil([&] { return told.size() == 4; }));

    EXPECT_EQ(states.seen, (std::vector<QStringList>{{"b", "c", "a"}, {"c", "a", "b"}, {"d", "a", "b"}, {"d", "e", "a", "b"}}));
    EXPECT_EQ(states.stepped, 3) << "every result after the first comes with its steps";
    ASSERT_TRUE(told[2].changes.has_value());
    EXPECT_EQ(told[2].changes->size(), 3) << "d added, c removed, a modified";
}

// A collection read at once keeps what its documents hold alike once (the field names,
// short texts, small maps such as relay states), and every document still reads back with
// its own values and their exact types.
TEST_F(LocalStoreTest, DocumentsOfACollectionShareWhatTheyHoldAlike)
{
    auto store = open();
    const CollectionPath col(QStringLiteral("paylasim"));
    // a and d hold equal maps; b differs only by 1.0 against 1, c by true, and e holds nulls. The
    // sharing checks rest on these pairs.
    const std::vector<std::pair<QString, Map>> docs = {
        {"a", {{"m", Map{{"x", 1}, {"ad", "Röle 1"}}}, {"durum", "online"}}},
        {"b", {{"m", Map{{"x", 1.0}, {"ad", "Röle 1"}}}, {"durum", "online"}}},
        {"c", {{"m", Map{{"x", true}, {"ad", "Röle 1"}}}, {"durum", "offline"}}},
        {"d", {{"m", Map{{"x", 1}, {"ad", "Röle 1"}}}, {"durum", "online"}}},
        {"e", {{"m", Map{{"x", Value()}, {"ad", "Röle 1"}}}, {"durum", Value()}}},
    };
    for (const auto &[id, data] : docs)
        run(store->set(col.document(id), data));
    auto reopened = open(); // nothing read yet: the collection is read at once
    const QuerySnapshot s = run(reopened->query(Query(col)));
    // The loop matches results to docs by index, so the query is expected to return them in id
    // order a to e.
    ASSERT_EQ(s.documents.size(), qsizetype(docs.size()));
    for (qsizetype i = 0; i < s.documents.size(); ++i)
        EXPECT_TRUE(strictEqual(Value(s.documents[i].data), Value(docs[size_t(i)].second))) << docs[size_t(i)].first.toStdString() << ": "
            << show(s.documents[i].data).toStdString();
    // Copies the map stored under "m" of the i-th result, which a..e makes the i-th entry of docs.
    const auto m = [&](int i) { return *s.documents[i].data.value("m").asMap(); };
    EXPECT_TRUE(m(0).isSharedWith(m(3))) << "equal maps are kept once";
    EXPECT_FALSE(m(0).isSharedWith(m(1))) << "1 and 1.0 stay apart";
    EXPECT_FALSE(m(0).isSharedWith(m(2)));
}

TEST_F(LocalStoreTest, AWriteWaitingForALockOfAnotherProcessLeavesTheEventLoopRunning)
{
    // Each case runs the same write against a child holding the lock; the second also passes
    // "turnstile" to the child.
    const std::vector<std::pair<const char *, QStringList>> cases = {
        {"the database's write lock", {}},
        {"the turnstile and the database's write lock", {QStringLiteral("turnstile")}},
    };
    for (const auto &[name, extra] : cases) {
        SCOPED_TRACE(name);
        auto store = open();
        const DocumentPath path(QStringLiteral("cihazlar/X"));
        // The child prints "locked" once it holds the lock and "releasing" before giving it up.
        Child holder(QStringList{dir.path(), QStringLiteral("hold-lock"), QStringLiteral("2000")} + extra);
        ASSERT_TRUE(waitUntil([&] { return holder.lines().contains(QStringLiteral("locked")); }, 15000))
            << holder.errors().toStdString();

        // A 10 ms timer ticks while the write waits for the lock; the gaps between the write's
        // start, the ticks and its end show whether the event loop was held up.
        QElapsedTimer clock;
        clock.start();
        std::vector<qint64> marks;
        QTimer ticker;
        ticker.setInterval(10);
        QObject::connect(&ticker, &QTimer::timeout, [&] { marks.push_back(clock.elapsed()); });
        ticker.start();
        qint64 doneAt = -1;
        std::exception_ptr error;
        // The first mark is the write's start, so the first gap is measured from there.
        marks.push_back(clock.elapsed());
        auto write = setAndRecord(*store, path, {{"n", 7}}, clock, doneAt, error);
        // The write runs while waitUntil spins the event loop, which is what lets the ticker fire
        // meanwhile.
        ASSERT_TRUE(waitUntil([&] { return doneAt >= 0; }, 15000));
        ticker.stop();
        if (error)
            std::rethrow_exception(error);
        // "releasing" already printed shows the write really waited for the other process's lock.
        EXPECT_TRUE(holder.lines().contains(QStringLiteral("releasing"))) << "the write went through while the lock was held";
        // Ticks after the write ended are dropped and doneAt appended, so the gaps cover exactly
        // start to end. For example marks 0, 10, 20, 31 with doneAt 25 become 0, 10, 20, 25,
        // longest gap 10.
        while (!marks.empty() && marks.back() > doneAt)
            marks.pop_back();
        marks.push_back(doneAt);
        qint64 longest = 0;
        for (size_t i = 1; i < marks.size(); ++i)
            longest = std::max(longest, marks[i] - marks[i - 1]);
        EXPECT_LE(longest, 50) << "the event loop stood still for " << longest << " ms of the " << doneAt << " ms wait";
        // More than 20 ticks at 10 ms means the wait lasted long enough for the gap check to mean
        // something.
        EXPECT_GT(marks.size(), 20u);
        EXPECT_EQ(run(store->get(path)).data, (Map{{"n", 7}}));
        EXPECT_TRUE(holder.finishedOk()) << holder.errors().toStdString();
    }
}

TEST_F(LocalStoreTest, ClosingTheStoreGivesUpAWriteWaitingForALockOfAnotherProcess)
{
    const std::vector<std::pair<const char *, QStringList>> cases = {
        {"the database's write lock", {}},
        {"the turnstile and the database's write lock", {QStringLiteral("turnstile")}},
    };
    int round = 0;
    for (const auto &[name, extra] : cases) {
        SCOPED_TRACE(name);
        // Each round writes its own path, X0 then X1, so a leftover from one round cannot answer
        // the other's final check.
        const DocumentPath path(QStringLiteral("cihazlar/X%1").arg(round++));
        auto store = open();
        Child holder(QStringList{dir.path(), QStringLiteral("hold-lock"), QStringLiteral("5000")} + extra);
        ASSERT_TRUE(waitUntil([&] { return holder.lines().contains(QStringLiteral("locked")); }, 15000))
            << holder.errors().toStdString();
        QElapsedTimer clock;
        clock.start();
        qint64 doneAt = -1;
        std::exception_ptr error;
        auto write = setAndRecord(*store, path, {{"n", 7}}, clock, doneAt, error);
        // Closing must end the pending write with "cancelled" instead of waiting for the holder to
        // let go.
        store.reset(); // the write is queued or waiting for the lock on the worker
        ASSERT_TRUE(waitUntil([&] { return doneAt >= 0; }));
        EXPECT_FALSE(holder.lines().contains(QStringLiteral("releasing"))) << "closing waited for the other process";
        ASSERT_TRUE(error);
        try {
            std::rethrow_exception(error);
        } catch (const StoreError &e) {
            EXPECT_EQ(e.code(), QStringLiteral("cancelled")) << e.what();
        }
        holder.killNow(); // it took the lock and wrote nothing
        // A fresh store reading the path shows nothing was written by the given-up write.
        EXPECT_FALSE(run(open()->get(path)).exists);
    }
}

TEST_F(LocalStoreTest, KilledConcurrentWritersLoseNoAcknowledgedWrite)
{
    // Creating the file first keeps the two writers from both creating it at once.
    open(); // create the file before the writers race
    QStringList acknowledged;
    // Round r kills both writers once each has printed at least killAfter[r] lines.
    const int killAfter[] = {20, 45, 70};
    for (int round = 0; round < 3; ++round) {
        std::vector<std::unique_ptr<Child>> writers;
        // Each writer streams into the collection with an id prefix of its name and round, such as
        // a0 or b2, so ids never clash across writers or rounds. Each printed line is an id the
        // writer reports as stored.
        for (const QString &who : {QStringLiteral("a"), QStringLiteral("b")})
            writers.push_back(std::make_unique<Child>(QStringList{dir.path(), QStringLiteral("stream"), QStringLiteral("yazilar"),
                                                                  QStringLiteral("%1%2").arg(who).arg(round)}));
        // Both writers are mid-stream when killed, wherever they are in a write.
        ASSERT_TRUE(waitUntil([&] {
            return std::all_of(writers.begin(), writers.end(), [&](auto &w) { return w->lines().size() >= killAfter[round]; });
        }, 20000)) << writers[0]->errors().toStdString() << writers[1]->errors().toStdString();
        for (auto &w : writers)
            w->killNow();
        // Reading after the kill also collects lines printed before it but not yet read.
        for (auto &w : writers)
            acknowledged += w->lines();
    }

    EXPECT_EQ(RawDb(file()).text("PRAGMA integrity_check"), QStringLiteral("ok"));
    auto store = open();
    QSet<QString> stored;
    for (const DocumentSnapshot &s : run(store->query(Query(CollectionPath(QStringLiteral("yazilar"))))).documents)
        stored.insert(s.id());
    // Only the first five losses are reported one by one; the count covers all of them.
    int missing = 0;
    for (const QString &id : acknowledged)
        if (!stored.contains(id) && ++missing <= 5)
            ADD_FAILURE() << "acknowledged write lost: " << id.toStdString();
    EXPECT_EQ(missing, 0);
    // At least 2 × (20 + 45 + 70) = 270 ids, since each round waited for both writers to reach its
    // threshold.
    EXPECT_GE(acknowledged.size(), 2 * (20 + 45 + 70));
}

// Collects the messages logged meanwhile (from any thread).
class LogCapture {
public:
    // Installs this handler and keeps the previous one, which the destructor puts back.
    LogCapture() { previous_ = qInstallMessageHandler(&LogCapture::handle); }
    ~LogCapture() { qInstallMessageHandler(previous_); }
    QStringList messages()
    {
        // The list lives in static storage for the whole process and is never cleared, so it also
        // holds messages captured by any earlier LogCapture.
        std::lock_guard lock(mutex());
        return captured();
    }

private:
    // Only the message text is kept; type and context are ignored. The lock is needed because
    // messages may come from the store's worker thread.
    static void handle(QtMsgType, const QMessageLogContext &, const QString &message)
    {
        std::lock_guard lock(mutex());
        captured().append(message);
    }
    static std::mutex &mutex()
    {
        // A function-local static is initialised once, thread-safely, on first use.
        static std::mutex m;
        return m;
    }
    static QStringList &captured()
    {
        static QStringList list;
        return list;
    }
    QtMessageHandler previous_ = nullptr;
};

TEST_F(LocalStoreTest, AnUnreadableStoredDocumentFailsAloneAndIsLeftOutOfItsCollection)
{
    const QStringList damaged{"bozuk/deger", "bozuk/metin", "bozuk/derin"};
    {
        auto store = open();
        // Three documents are damaged below; one sound document shares their collection and one
        // lives elsewhere, to show the damage stays confined.
        for (const QString &path : damaged + QStringList{"bozuk/saglam", "saglam/1"})
            run(store->set(DocumentPath(path), {{"a", 1}}));
    }
    {
        // Damaged in the file: an unknown kind of value, text that is not JSON, and a value
        // nested 21 maps deep (as a version that did not check could have written it).
        QByteArray deep = "{\"integerValue\": \"1\"}";
        // Each pass wraps the value in one more map, 21 in all.
        for (int i = 0; i < 21; ++i)
            deep = "{\"mapValue\": {\"fields\": {\"x\": " + deep + "}}}";
        // Damaged directly in the file's documents table, keyed by path, bypassing the store's
        // checks.
        RawDb raw(file());
        raw.exec("UPDATE documents SET data = '{\"a\": {\"unknownValue\": 1}}' WHERE path = 'bozuk/deger'");
        raw.exec("UPDATE documents SET data = 'gizli metin' WHERE path = 'bozuk/metin'");
        raw.exec(("UPDATE documents SET data = '{\"a\": " + deep + "}' WHERE path = 'bozuk/derin'").constData());
    }
    // The capture is installed before opening, so messages from every read below are caught.
    LogCapture log;
    auto store = open();
    for (const QString &path : damaged) {
        SCOPED_TRACE(path.toStdString());
        try {
            run(store->get(DocumentPath(path)));
            ADD_FAILURE() << "no error";
        } catch (const StoreError &e) {
            EXPECT_EQ(e.code(), QStringLiteral("data-loss"));
            // The message starts with the document's path, naming which document failed.
            EXPECT_TRUE(e.message().startsWith(path + QStringLiteral(": "))) << e.what();
        }
    }
    auto idsOf = [](const QuerySnapshot &s) {
        QStringList ids;
        for (const DocumentSnapshot &d : s.documents)
            ids.append(d.id());
        return ids;
    };
    const CollectionPath bozuk(QStringLiteral("bozuk"));
    // Reading the collection skips the damaged documents instead of failing, leaving only the
    // sound one.
    EXPECT_EQ(idsOf(run(store->query(Query(bozuk)))), QStringList{"saglam"});
    EXPECT_TRUE(run(store->get(DocumentPath(QStringLiteral("saglam/1")))).exists);
    const QStringList messages = log.messages();
    for (const QString &path : damaged)
        EXPECT_TRUE(std::any_of(messages.begin(), messages.end(), [&](const QString &m) { return m.contains(path); }))
            << "not logged: " << path.toStdString();
    // Messages may name the path but never the stored contents, neither the damaged text nor the
    // JSON form of the deep value.
    for (const QString &m : messages)
        EXPECT_FALSE(m.contains(QLatin1String("gizli")) || m.contains(QLatin1String("mapValue"))) << "contents logged: " << m.toStdString();

    // Listeners: on the collection it keeps going; on a damaged document it gets the error
    // once and ends.
    std::vector<QStringList> listed;
    std::vector<StoreError> listErrors, docErrors;
    int docSnapshots = 0;
    Subscription list = store->listen(Query(bozuk), [&](const QuerySnapshot &s) { listed.push_back(idsOf(s)); },
                                      [&](const StoreError &e) { listErrors.push_back(e); });
    Subscription one = store->listen(DocumentPath(QStringLiteral("bozuk/deger")), [&](const DocumentSnapshot &) { ++docSnapshots; },
                                     [&](const StoreError &e) { docErrors.push_back(e); });
    // The collection listener gets its first result while the document listener gets its error.
    ASSERT_TRUE(waitUntil([&] { return listed.size() == 1 && docErrors.size() == 1; }));
    EXPECT_EQ(docErrors[0].code(), QStringLiteral("data-loss"));
    // A second result on the collection shows its listener kept going after the damaged documents
    // were skipped.
    run(store->set(DocumentPath(QStringLiteral("bozuk/yeni")), {{"a", 2}}));
    ASSERT_TRUE(waitUntil([&] { return listed.size() == 2; }));

    // Overwriting a damaged document repairs it. The collection's listener seeing the repair
    // means the ended document listener would have been told by now as well.
    run(store->set(DocumentPath(QStringLiteral("bozuk/deger")), {{"a", 3}}));
    EXPECT_EQ(run(store->get(DocumentPath(QStringLiteral("bozuk/deger")))).data, (Map{{"a", 3}}));
    ASSERT_TRUE(waitUntil([&] { return listed.size() == 3; }));
    // Results list ids in order, and the repaired document joins the collection at the third
    // result.
    EXPECT_EQ(listed, (std::vector<QStringList>{{"saglam"}, {"saglam", "yeni"}, {"deger", "saglam", "yeni"}}));
    EXPECT_TRUE(listErrors.empty());
    // The ended document listener got nothing after its single error, not even for the repair.
    EXPECT_EQ(docSnapshots, 0);
    EXPECT_EQ(docErrors.size(), 1u);
}

TEST_F(LocalStoreTest, ACallbackMayDestroyTheStore)
{
    std::unique_ptr<LocalStore> store = open();
    int calls = 0;
    // One generic lambda serves both the document and the query listener.
    auto destroy = [&](auto &&) {
        ++calls;
        // Calls 1 and 2 are the first snapshots. Call 3 is the first listener told of the write,
        // and it destroys the store; the other listener must then never be called.
        if (calls > 2) // after both first snapshots: the first listener told of the change ends it all
            store.reset();
    };
    Subscription d = store->listen(DocumentPath(QStringLiteral("a/1")), destroy);
    Subscription q = store->listen(Query(CollectionPath(QStringLiteral("a"))), destroy);
    ASSERT_TRUE(waitUntil([&] { return calls == 2; }));
    run(store->set(DocumentPath(QStringLiteral("a/1")), {{"n", 1}}));
    ASSERT_TRUE(waitUntil([&] { return !store; }));
    // The store's worker is gone: whatever it could still cause is in the event queue now.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 3);
}

TEST_F(LocalStoreTest, ListenersCatchUpWhenTheChangeLogWasPrunedUnread)
{
    auto store = open();
    // Changes made through writer reach store only by reading the file, as a separate process's
    // would.
    auto writer = open(); // another connection, as another process has
    std::vector<DocumentSnapshot> seen;
    Subscription sub = store->listen(DocumentPath(QStringLiteral("a/1")), [&](const DocumentSnapshot &s) { seen.push_back(s); });
    ASSERT_TRUE(waitUntil([&] { return seen.size() == 1; }));

    // Without running the event loop in between: write, then prune the log as a long run of
    // writes would, keeping only the newest entry (a write elsewhere).
    run(writer->set(DocumentPath(QStringLiteral("a/1")), {{"n", 1}}));
    run(writer->set(DocumentPath(QStringLiteral("b/1")), {{"n", 1}}));
    // The entry left is b/1's write, so the listener cannot learn of a/1 from the log and must
    // catch up another way. The temporary RawDb closes after this statement.
    RawDb(file()).exec("DELETE FROM changes WHERE seq < (SELECT max(seq) FROM changes)");
    ASSERT_TRUE(waitUntil([&] { return seen.size() == 2; }));
    EXPECT_EQ(seen[1].data, (Map{{"n", 1}}));
}

} // namespace
} // namespace zuvek::test
