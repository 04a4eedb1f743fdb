#include "engine.h"

#include "inspection.h"
#include "storedform.h"

#include "docstore/mutations.h"

#include <QDir>

#include <chrono>
#include <map>
#include <thread>

Q_LOGGING_CATEGORY(lcLocalStore, "zuvek.platform.localstore")

namespace zuvek::docstore::local {

namespace {

// The change log keeps this many recent entries; a process that falls further behind
// re-reads every listener. Pruning runs every kPruneEvery commits.
constexpr qint64 kKeepChanges = 4096;
constexpr qint64 kPruneEvery = 256;
// Parsed documents kept in memory (checked against the stored versions before use).
constexpr size_t kCacheLimit = 100000;

const char kSchema[] = R"(
CREATE TABLE IF NOT EXISTS documents (
  path TEXT PRIMARY KEY NOT NULL,
  collection TEXT NOT NULL,
  version INTEGER NOT NULL,
  create_time INTEGER NOT NULL,
  update_time INTEGER NOT NULL,
  data TEXT NOT NULL
);
CREATE INDEX IF NOT EXISTS documents_by_collection ON documents (collection, path, version);
CREATE TABLE IF NOT EXISTS changes (
  seq INTEGER PRIMARY KEY AUTOINCREMENT,
  path TEXT NOT NULL,
  collection TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS collections (
  path TEXT PRIMARY KEY NOT NULL,
  version INTEGER NOT NULL
);
)";

} // namespace

void Engine::openFile(const QString &dataDir)
{
    const QString dir = QDir::cleanPath(QDir(dataDir).absolutePath());
    if (!QDir().mkpath(dir))
        throw StoreError(QStringLiteral("permission-denied"), dir + QStringLiteral(": cannot create the data folder"));
    file = dir + QStringLiteral("/zuvek.db");
    notifyPath = file + QStringLiteral(".notify");

    const Inspection found = inspect(file, notifyPath, &closing);
    notifyFile.setFileName(notifyPath);
    if (!notifyFile.open(QIODevice::ReadWrite | QIODevice::Unbuffered))
        qCWarning(lcLocalStore) << "cannot open" << notifyPath << notifyFile.errorString() << "- relying on polling";
    db.open(file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    sqlite3_busy_handler(db.handle(), busyHandler, &busy);
    {
        // A rollback journal rather than WAL: concurrent writers from several processes stay
        // safe without the WAL-index shared memory. FULL sync makes each commit durable.
        Turnstile turn(turnstileFd(), file, &closing);
        db.exec("PRAGMA journal_mode = DELETE");
        db.exec("PRAGMA synchronous = FULL");
    }

    bool blank = false;
    try {
        ReadTransaction read(db, turnstileFd(), &closing); // a hot journal of a dead writer is rolled back here
        if (found == Inspection::OursWithHotJournal) {
            const QString problems = quickCheck(db.handle());
            if (!problems.isEmpty())
                throw refused(file, QStringLiteral("the database is damaged (%1)").arg(problems));
        }
        blank = db.scalar("PRAGMA application_id") != kApplicationId;
    } catch (const CheckFailed &e) {
        throw refused(file, QStringLiteral("the database is damaged (%1)").arg(e.message));
    }
    if (blank) {
        WriteTransaction tx(db, turnstileFd(), &closing);
        const qint64 id = db.scalar("PRAGMA application_id"); // another process may have set it up meanwhile
        if (id != kApplicationId) {
            if (id != 0 || db.scalar("SELECT count(*) FROM sqlite_master") > 0)
                throw refused(file, foreignReason());
            db.exec(kSchema);
            // Constants of this program, not outside input.
            db.exec(QStringLiteral("PRAGMA application_id = %1; PRAGMA user_version = %2")
                        .arg(kApplicationId).arg(kSchemaVersion).toUtf8().constData());
        }
        tx.commit();
    }
    ReadTransaction read(db, turnstileFd(), &closing);
    lastSeq = currentSeq();
}

class Engine::SharedValues {
public:
    // `fields` with the texts and the small maps met before replaced by those, equal ones.
    Map document(const Map &fields) { return rebuilt(fields); }

private:
    // Short texts only: longer ones are seldom alike.
    static constexpr qsizetype kLongestText = 40;
    static constexpr qsizetype kLargestMap = 16;

    QString text(const QString &s)
    {
        if (s.size() > kLongestText)
            return s;
        const auto found = texts_.constFind(s);
        if (found != texts_.cend())
            return *found;
        texts_.insert(s);
        return s;
    }
    Value value(const Value &v)
    {
        if (v.isString())
            return Value(text(v.toString()));
        if (const Map *m = v.asMap())
            return Value(map(*m));
        return v;
    }
    Map rebuilt(const Map &m)
    {
        Map out;
        for (auto it = m.cbegin(); it != m.cend(); ++it)
            out.insert(out.cend(), text(it.key()), value(it.value()));
        return out;
    }
    // Kinds of values whose equality is exact (no 1 == 1.0, no NaN).
    static bool exact(const Value &v) { return v.isNull() || v.isBool() || v.isInteger() || v.isString(); }
    // A small map of exact values (relay states, relay names) met before is that one.
    Map map(const Map &m)
    {
        Map out = rebuilt(m);
        if (out.size() > kLargestMap)
            return out;
        size_t hash = 0;
        for (auto it = out.cbegin(); it != out.cend(); ++it) {
            const Value &v = it.value();
            if (!exact(v))
                return out;
            hash = qHashMulti(hash, it.key(), int(v.type()), v.isString() ? qHash(v.toString()) : size_t(v.toInteger(v.toBool())));
        }
        const auto found = maps_.constFind(hash);
        if (found == maps_.cend()) {
            maps_.insert(hash, out);
            return out;
        }
        if (found->size() != out.size())
            return out;
        for (auto a = found->cbegin(), b = out.cbegin(); b != out.cend(); ++a, ++b)
            if (a.key() != b.key() || a.value().type() != b.value().type() || a.value() != b.value())
                return out;
        return *found;
    }

    QSet<QString> texts_;
    QHash<size_t, Map> maps_;
};

Map Engine::decoded(const QString &path, qint64 version, sqlite::Statement &row, int textColumn, SharedValues *shared)
{
    auto it = cache.constFind(path);
    if (it != cache.cend() && it->version == version)
        return it->data;
    Map data = local::parseStored(path, row.bytes(textColumn));
    if (shared)
        data = shared->document(data);
    if (size_t(cache.size()) >= kCacheLimit)
        cache.clear();
    cache.insert(path, CachedDocument{version, data});
    return data;
}

DocumentSnapshot Engine::readDocument(const DocumentPath &path)
{
    ReadTransaction read(db, turnstileFd(), &closing);
    return readDocumentIn(path);
}

DocumentSnapshot Engine::readDocumentIn(const DocumentPath &path)
{
    DocumentSnapshot snapshot;
    snapshot.path = path;
    const QString key = path.toString();
    sqlite::Use s(db.cached("SELECT version, data FROM documents WHERE path = ?1"));
    s->bind(1, key);
    if (s->step()) {
        snapshot.exists = true;
        snapshot.data = decoded(key, s->int64(0), *s, 1);
    }
    return snapshot;
}

const std::vector<Engine::CachedRow> &Engine::collectionRows(const QString &collection)
{
    qint64 version = 0;
    {
        sqlite::Use s(db.cached("SELECT version FROM collections WHERE path = ?1"));
        s->bind(1, collection);
        if (s->step())
            version = s->int64(0);
    }
    auto found = collectionCache.find(collection);
    if (found != collectionCache.end() && found->version == version)
        return found->rows;

    // List (path, version) from the index alone, in path order, and walk the cached rows
    // alongside: unchanged documents are kept, only new or changed ones are read and parsed.
    std::vector<CachedRow> old;
    if (found != collectionCache.end())
        old = std::move(found->rows);
    std::vector<CachedRow> fresh;
    fresh.reserve(old.size() + 1);
    size_t j = 0;
    auto view = [](const QByteArray &b) { return std::string_view(b.constData(), size_t(b.size())); };
    SharedValues shared;
    sqlite::Use s(db.cached("SELECT path, version FROM documents WHERE collection = ?1 ORDER BY path"));
    s->bind(1, collection);
    while (s->step()) {
        const std::string_view path = s->textView(0); // byte order, as SQLite's BINARY collation
        const qint64 rowVersion = s->int64(1);
        while (j < old.size() && view(old[j].path) < path)
            ++j;
        if (j < old.size() && view(old[j].path) == path && old[j].version == rowVersion) {
            fresh.push_back(std::move(old[j++]));
            continue;
        }
        const QByteArray utf8(path.data(), qsizetype(path.size()));
        const QString key = QString::fromUtf8(utf8);
        if (unreadable.value(key, -1) == rowVersion)
            continue; // known to be unreadable, and not written since
        sqlite::Use one(db.cached("SELECT version, data FROM documents WHERE path = ?1"));
        one->bind(1, utf8);
        if (!one->step())
            continue;
        try {
            fresh.push_back(CachedRow{utf8, key.mid(key.lastIndexOf(QLatin1Char('/')) + 1), rowVersion,
                                      decoded(key, one->int64(0), *one, 1, &shared)});
            unreadable.remove(key);
        } catch (const StoreError &e) {
            if (e.code() != QLatin1String("data-loss"))
                throw;
            // One damaged document does not take its collection down: queries and listeners
            // go on without it (reading it alone still fails). Its contents stay out of the log.
            qCWarning(lcLocalStore).noquote() << "left out of query results:" << key << "cannot be read back";
            unreadable.insert(key, rowVersion);
        }
    }

    size_t total = fresh.size();
    for (auto it = collectionCache.cbegin(); it != collectionCache.cend(); ++it)
        total += it->rows.size();
    if (total > kCacheLimit)
        collectionCache.clear();
    CachedCollection &slot = collectionCache[collection];
    slot.rows = std::move(fresh);
    slot.version = version;
    return slot.rows;
}

QuerySnapshot Engine::runQuery(const Query &query)
{
    validateQuery(query);
    std::vector<const CachedRow *> picked;
    {
        ReadTransaction read(db, turnstileFd(), &closing);
        // The direct children only, already in document id order (SQLite sorts the paths by
        // their UTF-8 bytes, as the ids are compared).
        picked = selectDocuments(
            query, collectionRows(query.collection.toString()), [](const CachedRow &r) -> const QString & { return r.id; },
            [](const CachedRow &r) -> const Map & { return r.data; });
    }
    QuerySnapshot result;
    result.documents.reserve(qsizetype(picked.size()));
    for (const CachedRow *row : picked)
        // The collection's segments and the row's id shared, not parsed again.
        result.documents.append(DocumentSnapshot{query.collection.document(row->id), true, row->data, false});
    return result;
}

void Engine::commit(const DocumentPath &path, bool readCurrent, const Apply &apply)
{
    commit(std::vector<Step>{Step{path, readCurrent, apply}});
}

void Engine::commit(const std::vector<Step> &steps)
{
    // The busy handler waits for other processes' locks. SQLite reports "busy" without
    // waiting where waiting could deadlock (or while another process rolls back a dead
    // writer's journal): such a write is tried again from the start.
    for (int attempt = 1;; ++attempt) {
        const auto started = std::chrono::steady_clock::now();
        try {
            commitOnce(steps);
            break;
        } catch (const StoreError &e) {
            if (closing && e.code() == QLatin1String("unavailable"))
                throw closedError(); // the busy handler gave up because the store is closing
            const bool quick = std::chrono::steady_clock::now() - started < std::chrono::seconds(1);
            if (e.code() != QLatin1String("unavailable") || !quick || attempt == 5)
                throw;
            qCWarning(lcLocalStore) << "retrying a write after" << e.message();
            std::this_thread::sleep_for(std::chrono::milliseconds(attempt));
        }
    }
}

void Engine::commitOnce(const std::vector<Step> &steps)
{
    static const Map noFields;
    WriteTransaction tx(db, turnstileFd(), &closing);
    const Timestamp now = Timestamp::now();
    // What this transaction wrote so far, by path: its change number and its fields
    // (nullopt: deleted). Later steps of the same document read from here, and the parsed
    // cache takes it only once the transaction committed.
    std::map<QString, std::pair<qint64, std::optional<Map>>> written;

    for (const Step &step : steps) {
        const QString key = step.path.toString();
        bool exists = false;
        Map current;
        if (const auto earlier = written.find(key); earlier != written.end()) {
            exists = earlier->second.second.has_value();
            if (exists)
                current = *earlier->second.second;
        } else {
            sqlite::Use s(db.cached("SELECT version, data FROM documents WHERE path = ?1"));
            s->bind(1, key);
            if (s->step()) {
                exists = true;
                if (step.readCurrent)
                    current = decoded(key, s->int64(0), *s, 1);
            }
        }
        const std::optional<Map> next = step.apply(exists ? (step.readCurrent ? &current : &noFields) : nullptr, now);
        if (!next && !exists)
            continue; // deleting a missing document changes nothing
        if (next)
            mutation::checkLimits(*next, true);
        QByteArray text;
        if (next)
            text = local::storedForm(*next);

        const QString collection = step.path.parent().toString();
        {
            sqlite::Use s(db.cached("INSERT INTO changes (path, collection) VALUES (?1, ?2)"));
            s->bind(1, key).bind(2, collection).step();
        }
        const qint64 seq = sqlite3_last_insert_rowid(db.handle());
        {
            sqlite::Use s(db.cached("INSERT INTO collections (path, version) VALUES (?1, ?2) "
                                    "ON CONFLICT (path) DO UPDATE SET version = excluded.version"));
            s->bind(1, collection).bind(2, seq).step();
        }
        if (next) {
            sqlite::Use s(db.cached(
                "INSERT INTO documents (path, collection, version, create_time, update_time, data) "
                "VALUES (?1, ?2, ?3, ?4, ?4, ?5) ON CONFLICT (path) DO UPDATE SET "
                "version = excluded.version, update_time = excluded.update_time, data = excluded.data"));
            s->bind(1, key).bind(2, collection).bind(3, seq).bind(4, now.micros).bind(5, text).step();
        } else {
            sqlite::Use s(db.cached("DELETE FROM documents WHERE path = ?1"));
            s->bind(1, key).step();
        }
        if (seq % kPruneEvery == 0) {
            sqlite::Use s(db.cached("DELETE FROM changes WHERE seq <= ?1"));
            s->bind(1, seq - kKeepChanges).step();
        }
        written[key] = {seq, next};
    }
    if (written.empty())
        return;
    tx.commit();
    if (notifyFile.isOpen()) {
        // Wakes the file watchers of other processes now that the commit is visible.
        notifyFile.seek(0);
        notifyFile.write("1", 1);
    }

    for (auto &[key, entry] : written) {
        if (entry.second)
            cache.insert(key, CachedDocument{entry.first, std::move(*entry.second)});
        else
            cache.remove(key);
    }
}

void Engine::startFollowing()
{
    // Changes before now are in the listeners' first snapshots; follow the log from here on.
    ReadTransaction read(db, turnstileFd(), &closing);
    lastSeq = currentSeq();
    dataVersion = db.scalar("PRAGMA data_version");
}

Engine::Changes Engine::readChanges(bool onlyIfDataChanged, const Wanted &wanted)
{
    Changes changes;
    ReadTransaction read(db, turnstileFd(), &closing);
    // Changes only when another connection committed since the last look.
    const qint64 version = db.scalar("PRAGMA data_version");
    if (onlyIfDataChanged && version == dataVersion)
        return changes;
    const qint64 newest = currentSeq();
    if (newest == lastSeq) {
        dataVersion = version;
        return changes;
    }
    if (newest < lastSeq)
        changes.everything = true; // the log started over (the file was replaced)
    qint64 expected = lastSeq + 1;
    qint64 seen = lastSeq;
    sqlite::Use s(db.cached("SELECT seq, path, collection FROM changes WHERE seq > ?1 ORDER BY seq"));
    s->bind(1, lastSeq);
    while (s->step()) {
        seen = s->int64(0);
        if (seen != expected)
            changes.everything = true; // entries were pruned before this process read them
        expected = seen + 1;
        const QString path = s->text(1);
        changes.documents.insert(path);
        changes.collections[s->text(2)].insert(path);
    }
    if (seen < newest)
        changes.everything = true;
    if (wanted && !changes.everything) {
        for (auto c = changes.collections.cbegin(); c != changes.collections.cend(); ++c) {
            for (const QString &path : *c) {
                if (!wanted(path, c.key()))
                    continue;
                try {
                    changes.current.insert(path, readDocumentIn(DocumentPath(path)));
                } catch (const StoreError &e) {
                    if (e.code() != QLatin1String("data-loss"))
                        throw;
                    changes.unreadable.insert(path);
                }
            }
        }
    }
    lastSeq = std::max(seen, newest);
    dataVersion = version; // only once the log was read: a failed look is repeated by the poll
    return changes;
}

} // namespace zuvek::docstore::local
