/*
 * Keeps one user's cloud-store cache in an SQLite file: documents in stored form, each listen
 * target's members, resume token and read time, and a queue of writes with their refusals. The
 * constructor creates the file readable by the account alone and holds a shared lock on its
 * ".users" side file. Only when user_version is below kDigestKeysVersion does it build the tables
 * and drop targets whose keys are not kLocalCacheKeyBytes long. Reads only note their time in
 * usedDocuments_ and usedTargets_, and markUsed writes those times inside the next write
 * transaction (save, evict or the destructor), so a read alone takes no write lock. Queued writes
 * are stored as compact JSON, and an exclusive lock on the ".send" side file decides which process
 * sends them.
 */
#include "localcache.h"

#include "docstore/json.h"
#include "docstore/storedform.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <sqlite3.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zuvek::docstore::firestore {

namespace {

// How long SQLite retries a locked file before a statement fails as busy; the destructor lowers it
// to 100 ms for its last marks.
constexpr int kBusyTimeoutMs = 10000;
// The file's layout version (PRAGMA user_version): 1 since targets are keyed by a digest.
constexpr qint64 kDigestKeysVersion = 1;

// Write values in JSON: the wire form, with the two sentinels (which the wire form has no
// words for) as {"$serverTimestamp":true} and {"$delete":true}; maps are walked so that
// sentinels inside them survive.
QJsonObject encodeFields(const Map &fields);

// Only the two sentinels and maps are handled here; every other type goes to json::toWire. A map
// is walked rather than handed to toWire so its entries come back through this function: {a: {b:
// serverTimestamp}} becomes mapValue.fields.a.mapValue.fields.b = {"$serverTimestamp":true}.
QJsonObject encodeValue(const Value &v)
{
    switch (v.type()) {
    case Value::Type::ServerTimestamp:
        return {{QStringLiteral("$serverTimestamp"), true}};
    case Value::Type::Delete:
        return {{QStringLiteral("$delete"), true}};
    case Value::Type::Map:
        return {{QStringLiteral("mapValue"), QJsonObject{{QStringLiteral("fields"), encodeFields(*v.asMap())}}}};
    default:
        return json::toWire(v);
    }
}

QJsonObject encodeFields(const Map &fields)
{
    QJsonObject o;
    for (auto it = fields.begin(); it != fields.end(); ++it)
        o.insert(it.key(), encodeValue(it.value()));
    return o;
}

Map decodeFields(const QJsonObject &o);

// The sentinel keys are checked first, so an object holding "$delete" decodes to the delete
// sentinel whatever else it holds. A mapValue without "fields" decodes to an empty Map, because
// toObject of a missing value is empty.
Value decodeValue(const QJsonObject &o)
{
    if (o.contains(QStringLiteral("$serverTimestamp")))
        return Value::serverTimestamp();
    if (o.contains(QStringLiteral("$delete")))
        return Value::deleteField();
    if (o.contains(QStringLiteral("mapValue")))
        return decodeFields(o.value(QStringLiteral("mapValue")).toObject().value(QStringLiteral("fields")).toObject());
    return json::fromWire(o);
}

Map decodeFields(const QJsonObject &o)
{
    Map m;
    for (auto it = o.begin(); it != o.end(); ++it)
        m.insert(it.key(), decodeValue(it.value().toObject()));
    return m;
}

// encodeWrite indexes this table by Write::Kind and decodeWrite searches it, so entry k must name
// kind k; the queue stores the name, not the number.
const char *const kKinds[] = {"set", "merge", "update", "delete"};

QByteArray encodeWrite(const Write &w)
{
    QJsonObject o{{QStringLiteral("kind"), QString::fromLatin1(kKinds[w.kind])}, {QStringLiteral("path"), w.path.toString()}};
    // Only set and merge carry "data" and only update carries "updates"; a delete is stored as
    // kind and path alone.
    if (w.kind == Write::Set || w.kind == Write::Merge)
        o.insert(QStringLiteral("data"), encodeFields(w.data));
    if (w.kind == Write::Update) {
        // Each update is stored as {"field": [segments], "value": v}, with the field path kept as
        // its list of segments rather than joined.
        QJsonArray updates;
        for (const auto &[field, value] : w.updates)
            updates.append(QJsonObject{{QStringLiteral("field"), QJsonArray::fromStringList(field)},
                                       {QStringLiteral("value"), encodeValue(value)}});
        o.insert(QStringLiteral("updates"), updates);
    }
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// Only the kind and the path are checked: an unknown kind or an invalid path throws "data-loss"
// naming the file. A missing "data" or "updates" key decodes to an empty Map or list.
Write decodeWrite(const QByteArray &text, const QString &file)
{
    const QJsonObject o = QJsonDocument::fromJson(text).object();
    Write w;
    const QString kind = o.value(QStringLiteral("kind")).toString();
    int k = 0;
    // A linear search; k ends at 4 when no name matches.
    while (k < 4 && kind != QLatin1String(kKinds[k]))
        ++k;
    const QString path = o.value(QStringLiteral("path")).toString();
    if (k == 4 || !DocumentPath::isValid(path))
        throw StoreError(QStringLiteral("data-loss"), file + QStringLiteral(": a queued write is unreadable"));
    w.kind = Write::Kind(k);
    w.path = DocumentPath(path);
    // Read for every kind; for update and delete the key is absent, so data stays an empty Map.
    w.data = decodeFields(o.value(QStringLiteral("data")).toObject());
    for (const QJsonValue &u : o.value(QStringLiteral("updates")).toArray()) {
        const QJsonObject uo = u.toObject();
        QStringList field;
        for (const QJsonValue &s : uo.value(QStringLiteral("field")).toArray())
            field.append(s.toString());
        w.updates.append({field, decodeValue(uo.value(QStringLiteral("value")).toObject())});
    }
    return w;
}

// Microseconds, the unit of read_at, used_at and refused_writes.at.
qint64 nowMicros()
{
    return Timestamp::now().micros;
}

} // namespace

// The result is cacheDir/<project>/<uid>.sqlite. A name of 1 to 128 letters, digits, underscores
// or hyphens is used as it is; anything else, including an empty name, a slash or a dot, becomes
// its 64-character hex SHA-256. Either way the file sits exactly one folder below cacheDir.
QString LocalCache::fileFor(const QString &cacheDir, const QString &projectId, const QString &uid)
{
    // Names from the service go into a file name: anything but plain characters is hashed.
    auto safe = [](const QString &name) {
        static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_-]{1,128}$"));
        if (plain.match(name).hasMatch())
            return name;
        return QString::fromLatin1(QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha256).toHex());
    };
    return QDir(cacheDir).filePath(safe(projectId) + QLatin1Char('/') + safe(uid) + QStringLiteral(".sqlite"));
}

// The non-blocking exclusive flock on ".users" fails while any open LocalCache, in any process,
// holds its shared lock there; then nothing is removed. If the lock file cannot be opened, the
// files are removed anyway.
bool LocalCache::removeUnlessInUse(const QString &file)
{
    const QByteArray lockName = QFile::encodeName(file + QStringLiteral(".users"));
    const int fd = ::open(lockName.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    // SQLite's side files and both lock files. The ".users" file may be unlinked while its
    // descriptor stays open; the lock ends with the close below.
    for (const char *suffix : {"", "-wal", "-shm", "-journal", ".send", ".users"})
        QFile::remove(file + QLatin1String(suffix));
    if (fd >= 0)
        ::close(fd);
    return true;
}

// The order matters: the folder is created and narrowed, the file is made with mode 0600 and the
// shared lock is taken, and only then does SQLite open the file.
LocalCache::LocalCache(const QString &file, qint64 sizeBound) : sizeBound_(sizeBound)
{
    const QString dir = QFileInfo(file).absolutePath();
    if (!QDir().mkpath(dir))
        throw StoreError(QStringLiteral("unavailable"), dir + QStringLiteral(": cannot create the cache folder"));
    // Only the project folder holding the file is narrowed to the owner; cacheDir keeps its mode.
    QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Created readable by the account alone before SQLite writes anything into it; SQLite
    // gives its side files the main file's mode.
    const QByteArray name = QFile::encodeName(file);
    // open's mode applies only when it creates the file; the fchmod after it also narrows a file
    // that already existed.
    const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        throw StoreError(QStringLiteral("unavailable"), file + QStringLiteral(": cannot create the cache file"));
    ::fchmod(fd, 0600);
    ::close(fd);

    // Processes that have the file open hold a shared lock on a side file: a sign-out in one
    // of them leaves the file to the others.
    const QByteArray users = QFile::encodeName(file + QStringLiteral(".users"));
    // Without LOCK_NB this waits while another process holds the exclusive lock in
    // removeUnlessInUse. If the side file cannot be opened, the cache still opens but holds no
    // mark of use.
    inUseFd_ = ::open(users.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (inUseFd_ >= 0)
        ::flock(inUseFd_, LOCK_SH);

    // With NOMUTEX SQLite does not serialize calls on this connection, so one object must be used
    // from one thread at a time.
    db_.open(file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX);
    sqlite3_busy_timeout(db_.handle(), kBusyTimeoutMs);
    // WAL with NORMAL: a commit survives the process being killed (not a power cut).
    db_.exec("PRAGMA synchronous = NORMAL");
    // A file this version made or brought up to date (its version is set with its tables)
    // needs nothing written: a start from it takes no write lock.
    if (db_.scalar("PRAGMA user_version") >= kDigestKeysVersion)
        return;
    // Deleted pages are given back to the file system as the cache shrinks.
    db_.exec("PRAGMA auto_vacuum = INCREMENTAL");
    // auto_vacuum takes effect only when set before the first table exists, and the journal mode
    // is stored in the file, so opens that return early above still run with both.
    db_.exec("PRAGMA journal_mode = WAL");
    // The tables, the cleanup and the version are committed together, so a file whose user_version
    // reads 1 has every table.
    sqlite::ImmediateTransaction t(db_);
    // fields is NULL for a document known missing; read_at, indexed below, orders eviction.
    db_.exec("CREATE TABLE IF NOT EXISTS documents ("
             " path TEXT PRIMARY KEY,"
             " fields TEXT,"               // stored form; NULL: known missing
             " read_at INTEGER NOT NULL)"); // microseconds, for eviction
    db_.exec("CREATE INDEX IF NOT EXISTS documents_read ON documents(read_at)");
    db_.exec("CREATE TABLE IF NOT EXISTS targets ("
             " key BLOB PRIMARY KEY,"
             " resume_token BLOB,"
             " read_time INTEGER NOT NULL,"
             " used_at INTEGER NOT NULL)");
    // A target's members. The path index serves eviction's NOT EXISTS checks and the join in
    // target().
    db_.exec("CREATE TABLE IF NOT EXISTS target_documents ("
             " target BLOB NOT NULL, path TEXT NOT NULL, PRIMARY KEY (target, path)) WITHOUT ROWID");
    db_.exec("CREATE INDEX IF NOT EXISTS target_documents_path ON target_documents(path)");
    // With AUTOINCREMENT, SQLite never hands out an id again, even after the newest row is
    // deleted, so a refusal or a waiting process's id cannot match a later write. batch holds the
    // id of its group's first write.
    db_.exec("CREATE TABLE IF NOT EXISTS queued_writes ("
             " id INTEGER PRIMARY KEY AUTOINCREMENT,"
             " batch INTEGER NOT NULL,"
             " local_time INTEGER NOT NULL,"
             " write TEXT NOT NULL)");
    db_.exec("CREATE TABLE IF NOT EXISTS refused_writes ("
             " id INTEGER PRIMARY KEY, code TEXT NOT NULL, message TEXT NOT NULL, at INTEGER NOT NULL)");
    // Checked again inside the write transaction: another process may have upgraded the file since
    // the unlocked check above.
    if (db_.scalar("PRAGMA user_version") < kDigestKeysVersion) {
        // Rows under old-style keys are dropped. Their documents stay but now belong to no target,
        // so eviction removes them first.
        sqlite::Use s(db_.cached("DELETE FROM target_documents WHERE length(target) <> ?"));
        s->bind(1, qint64(kLocalCacheKeyBytes));
        s->step();
        sqlite::Use old(db_.cached("DELETE FROM targets WHERE length(key) <> ?"));
        old->bind(1, qint64(kLocalCacheKeyBytes));
        old->step();
        db_.exec(QByteArray("PRAGMA user_version = " + QByteArray::number(kDigestKeysVersion)).constData());
    }
    t.commit();
}

// Pending read marks are written with a short busy timeout, and a StoreError is swallowed so the
// destructor never throws. The send lock is released before the database closes; closing inUseFd_
// ends the shared lock.
LocalCache::~LocalCache()
{
    if (!usedTargets_.empty() || !usedDocuments_.empty()) {
        // Not worth waiting for: another process writing now loses this process's marks.
        sqlite3_busy_timeout(db_.handle(), 100);
        try {
            sqlite::ImmediateTransaction t(db_);
            markUsed();
            t.commit();
        } catch (const StoreError &) {
        }
    }
    unlockSending();
    db_.close();
    if (inUseFd_ >= 0)
        ::close(inUseFd_); // and with it the shared lock
}

// No row gives the outer nullopt and records no read; a NULL fields column gives the inner
// nullopt; otherwise the stored form is parsed. Only found rows are touched.
std::optional<std::optional<Map>> LocalCache::document(const DocumentPath &path)
{
    const QString key = path.toString();
    std::optional<std::optional<Map>> out;
    {
        sqlite::Use s(db_.cached("SELECT fields FROM documents WHERE path = ?"));
        s->bind(1, key);
        if (!s->step())
            return std::nullopt;
        out = s->isNull(0) ? std::optional<Map>() : std::optional<Map>(parseStored(key, s->bytes(0)));
    }
    touch(key);
    return out;
}

// Paths without a row are left out of the map. The read transaction makes every lookup see one
// snapshot.
std::map<QString, std::optional<Map>> LocalCache::documents(const std::set<QString> &paths)
{
    std::map<QString, std::optional<Map>> out;
    sqlite::ReadTransaction t(db_);
    for (const QString &key : paths) {
        {
            sqlite::Use s(db_.cached("SELECT fields FROM documents WHERE path = ?"));
            s->bind(1, key);
            if (!s->step())
                continue;
            out.emplace(key, s->isNull(0) ? std::optional<Map>() : std::optional<Map>(parseStored(key, s->bytes(0))));
        }
        touch(key);
    }
    t.commit();
    return out;
}

void LocalCache::touch(const QString &path)
{
    // Kept only in memory. A later read replaces the time, and markUsed takes the max, so an older
    // mark never lowers read_at.
    usedDocuments_[path] = nowMicros(); // marked with the next write, as targets are
}

// A key without a row returns nullopt and is not marked; a found one is marked used for every
// document in its result.
std::optional<CachedTarget> LocalCache::target(const QByteArray &key)
{
    CachedTarget out;
    sqlite::ReadTransaction t(db_);
    {
        sqlite::Use s(db_.cached("SELECT resume_token, read_time FROM targets WHERE key = ?"));
        s->bind(1, key);
        if (!s->step())
            return std::nullopt;
        out.resumeToken = s->isNull(0) ? QByteArray() : s->bytes(0);
        out.readTime = Timestamp{s->int64(1)};
    }
    {
        // The inner join and the NULL check leave out members that have no documents row or are
        // known missing.
        sqlite::Use s(db_.cached("SELECT d.path, d.fields FROM target_documents m JOIN documents d ON d.path = m.path"
                                 " WHERE m.target = ? AND d.fields IS NOT NULL"));
        s->bind(1, key);
        while (s->step()) {
            const QString path = s->text(0);
            out.docs.emplace(path, parseStored(path, s->bytes(1)));
        }
    }
    t.commit();
    // Marked as used with the next write: a start from the cache writes nothing.
    usedTargets_[key] = nowMicros();
    return out;
}

// Callers hold a write transaction. A used target also raises read_at for each of its members, so
// they sort later in the first phase of eviction. The maps are cleared, so if that transaction
// rolls back these marks are lost.
void LocalCache::markUsed()
{
    for (const auto &[path, at] : usedDocuments_) {
        sqlite::Use s(db_.cached("UPDATE documents SET read_at = max(read_at, ?) WHERE path = ?"));
        s->bind(1, at).bind(2, path);
        s->step();
    }
    usedDocuments_.clear();
    for (const auto &[key, at] : usedTargets_) {
        {
            sqlite::Use s(db_.cached("UPDATE documents SET read_at = max(read_at, ?)"
                                     " WHERE path IN (SELECT path FROM target_documents WHERE target = ?)"));
            s->bind(1, at).bind(2, key);
            s->step();
        }
        sqlite::Use s(db_.cached("UPDATE targets SET used_at = max(used_at, ?) WHERE key = ?"));
        s->bind(1, at).bind(2, key);
        s->step();
    }
    usedTargets_.clear();
}

// Example: replaced, docs {a, b}, changed {c}, documents {a, c, d}. All membership is cleared and
// keys = {a, b, c}. Then a and b are stored and added as members; c loses membership and, being in
// documents, is put with no fields; the loop after the keys does the same for d.
void LocalCache::save(const std::vector<TargetSave> &saves, const std::set<QByteArray> &kept)
{
    // With nothing to save, no write lock is taken and no eviction runs.
    if (saves.empty())
        return;
    // One time for every row this call writes, both read_at and used_at.
    const qint64 now = nowMicros();
    sqlite::ImmediateTransaction t(db_);
    markUsed();
    for (const TargetSave &save : saves) {
        // The upsert also resets read_at to now on a row that already exists. With a null fields
        // pointer, nothing is bound to the fields column.
        auto putDocument = [&](const QString &path, const Map *fields) {
            sqlite::Use s(db_.cached("INSERT INTO documents(path, fields, read_at) VALUES (?, ?, ?)"
                                     " ON CONFLICT(path) DO UPDATE SET fields = excluded.fields, read_at = excluded.read_at"));
            s->bind(1, path);
            if (fields)
                s->bind(2, storedForm(*fields));
            s->bind(3, now);
            s->step();
        };
        // OR IGNORE makes adding an existing member harmless; removing a path that is not a member
        // changes nothing.
        auto member = [&](const QString &path, bool in) {
            sqlite::Use s(db_.cached(in ? "INSERT OR IGNORE INTO target_documents(target, path) VALUES (?, ?)"
                                        : "DELETE FROM target_documents WHERE target = ? AND path = ?"));
            s->bind(1, save.key).bind(2, path);
            s->step();
        };
        // A replaced result starts from no members, so paths missing from the new docs leave the
        // target.
        if (save.replaced) {
            sqlite::Use s(db_.cached("DELETE FROM target_documents WHERE target = ?"));
            s->bind(1, save.key);
            s->step();
        }
        // keys is changed alone, or for a replaced result every path in docs together with
        // changed.
        const std::set<QString> *keys = &save.changed;
        std::set<QString> all;
        if (save.replaced) {
            for (const auto &[path, data] : *save.docs)
                all.insert(path);
            all.insert(save.changed.begin(), save.changed.end());
            keys = &all;
        }
        for (const QString &path : *keys) {
            auto it = save.docs->find(path);
            if (it != save.docs->end()) {
                putDocument(path, &it->second);
                member(path, true);
            } else {
                member(path, false);
                // A documents target says the document is gone; a query only that it left.
                if (save.documents && save.documents->count(path))
                    putDocument(path, nullptr);
            }
        }
        // For a replaced documents target, each listed path not stored above is also put with no
        // fields.
        if (save.documents && save.replaced)
            for (const QString &path : *save.documents)
                if (!save.docs->count(path) && !keys->count(path))
                    putDocument(path, nullptr);
        // used_at is set to now, so a target just saved sorts last among eviction victims.
        sqlite::Use s(db_.cached("INSERT INTO targets(key, resume_token, read_time, used_at) VALUES (?, ?, ?, ?)"
                                 " ON CONFLICT(key) DO UPDATE SET resume_token = excluded.resume_token,"
                                 " read_time = excluded.read_time, used_at = excluded.used_at"));
        s->bind(1, save.key).bind(2, save.resumeToken).bind(3, save.readTime.micros).bind(4, now);
        s->step();
    }
    t.commit();
    // The size is checked after the commit; evict runs in its own transaction.
    if (usedBytes() > sizeBound_)
        evict(kept);
}

// No transaction of its own: alone it commits by itself, and inside saveDocuments it joins that
// one. It writes no read marks.
void LocalCache::saveDocument(const DocumentPath &path, const std::optional<Map> &data)
{
    sqlite::Use s(db_.cached("INSERT INTO documents(path, fields, read_at) VALUES (?, ?, ?)"
                             " ON CONFLICT(path) DO UPDATE SET fields = excluded.fields, read_at = excluded.read_at"));
    s->bind(1, path.toString());
    if (data)
        s->bind(2, storedForm(*data));
    s->bind(3, nowMicros());
    s->step();
}

void LocalCache::saveDocuments(const std::map<QString, std::optional<Map>> &docs)
{
    if (docs.empty())
        return;
    sqlite::ImmediateTransaction t(db_);
    for (const auto &[path, data] : docs)
        saveDocument(DocumentPath(path), data);
    t.commit();
}

// Pages on the free list are not counted, so deletes lower this at once, before any vacuum.
// Example: 1000 pages with 200 free at 4096 bytes gives 800 × 4096 = 3,276,800.
qint64 LocalCache::usedBytes()
{
    const qint64 pages = db_.scalar("PRAGMA page_count");
    const qint64 free = db_.scalar("PRAGMA freelist_count");
    return (pages - free) * db_.scalar("PRAGMA page_size");
}

// markUsed runs first, so this process's recent reads count before victims are chosen.
void LocalCache::evict(const std::set<QByteArray> &kept)
{
    sqlite::ImmediateTransaction t(db_);
    markUsed();
    evictLocked(kept);
    t.commit();
    // With no count, incremental_vacuum frees every page on the free list; this works only in
    // files whose auto_vacuum was set to INCREMENTAL when they were created.
    db_.exec("PRAGMA incremental_vacuum");
    // Hands the shrunk pages back to the main file (and so the file system) now.
    sqlite3_wal_checkpoint_v2(db_.handle(), nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
}

// The caller holds the write transaction. Queued writes and refusals are never touched, and the
// size is checked again after each step.
void LocalCache::evictLocked(const std::set<QByteArray> &kept)
{
    // Documents in no target's result, least recently read first, a few at a time.
    while (usedBytes() > sizeBound_) {
        sqlite::Use s(db_.cached("DELETE FROM documents WHERE path IN (SELECT path FROM documents d"
                                 " WHERE NOT EXISTS (SELECT 1 FROM target_documents m WHERE m.path = d.path)"
                                 " ORDER BY read_at LIMIT 32)"));
        s->step();
        // Zero rows deleted means every remaining document belongs to some target, so the first
        // phase ends.
        if (sqlite3_changes(db_.handle()) == 0)
            break;
    }
    // Then whole targets that no listener uses now, least recently used first.
    while (usedBytes() > sizeBound_) {
        QByteArray victim;
        {
            // Walks targets oldest first and takes the first one not in kept.
            sqlite::Use s(db_.cached("SELECT key FROM targets ORDER BY used_at"));
            while (s->step()) {
                const QByteArray key = s->bytes(0);
                if (!kept.count(key)) {
                    victim = key;
                    break;
                }
            }
        }
        // No victim means every remaining target is in kept, or none is left; the cache may then
        // stay over its bound.
        if (victim.isNull())
            break;
        {
            sqlite::Use s(db_.cached("DELETE FROM targets WHERE key = ?"));
            s->bind(1, victim);
            s->step();
        }
        {
            sqlite::Use s(db_.cached("DELETE FROM target_documents WHERE target = ?"));
            s->bind(1, victim);
            s->step();
        }
        // Removes every document now in no target, not only the victim's, including rows known
        // missing.
        sqlite::Use s(db_.cached("DELETE FROM documents WHERE NOT EXISTS (SELECT 1 FROM target_documents m WHERE m.path = documents.path)"));
        s->step();
    }
}

// The first insert gets id N with batch 0 and is then set to batch N; later writes go in with
// batch N. So ids 41, 42 and 43 all get batch 41. An empty list returns no ids.
std::vector<qint64> LocalCache::enqueue(const QList<Write> &writes, Timestamp localTime)
{
    std::vector<qint64> ids;
    sqlite::ImmediateTransaction t(db_);
    qint64 batch = 0;
    for (const Write &w : writes) {
        sqlite::Use s(db_.cached("INSERT INTO queued_writes(batch, local_time, write) VALUES (?, ?, ?)"));
        s->bind(1, batch).bind(2, localTime.micros).bind(3, encodeWrite(w));
        s->step();
        // The last insert on this connection; inside the immediate transaction no other insert on
        // it comes between.
        const qint64 id = sqlite3_last_insert_rowid(db_.handle());
        if (!batch) {
            batch = id;
            sqlite::Use b(db_.cached("UPDATE queued_writes SET batch = ? WHERE id = ?"));
            b->bind(1, id).bind(2, id);
            b->step();
        }
        ids.push_back(id);
    }
    t.commit();
    return ids;
}

std::vector<QueuedWrite> LocalCache::queued()
{
    std::vector<QueuedWrite> out;
    // Queue order is id order. decodeWrite throws on an unreadable row, so one bad row fails the
    // whole call.
    sqlite::Use s(db_.cached("SELECT id, batch, local_time, write FROM queued_writes ORDER BY id"));
    while (s->step())
        out.push_back(QueuedWrite{s->int64(0), s->int64(1), decodeWrite(s->bytes(3), db_.file()), Timestamp{s->int64(2)}});
    return out;
}

// False once any process has confirmed or refused the write; takeRefusal then tells which.
bool LocalCache::isQueued(qint64 id)
{
    sqlite::Use s(db_.cached("SELECT 1 FROM queued_writes WHERE id = ?"));
    s->bind(1, id);
    return s->step();
}

// No transaction of its own; inside refused it joins that one.
void LocalCache::confirmed(qint64 id)
{
    sqlite::Use s(db_.cached("DELETE FROM queued_writes WHERE id = ?"));
    s->bind(1, id);
    s->step();
}

// The removal, the refusal and the pruning commit together, so a waiter finds the write either
// still queued or refused.
void LocalCache::refused(qint64 id, const QString &code, const QString &message)
{
    sqlite::ImmediateTransaction t(db_);
    confirmed(id);
    {
        sqlite::Use s(db_.cached("INSERT OR REPLACE INTO refused_writes(id, code, message, at) VALUES (?, ?, ?, ?)"));
        s->bind(1, id).bind(2, code).bind(3, message).bind(4, nowMicros());
        s->step();
    }
    // Refusals nobody came for within a day (their process ended) are dropped.
    sqlite::Use s(db_.cached("DELETE FROM refused_writes WHERE at < ?"));
    // A day in microseconds: 24 × 3600 × 1000000 = 86,400,000,000; the qint64 cast keeps the
    // product out of int.
    s->bind(1, nowMicros() - qint64(24) * 3600 * 1000000);
    s->step();
    t.commit();
}

// No row means the write was confirmed, is still queued, was already taken, or was pruned after a
// day.
std::optional<std::pair<QString, QString>> LocalCache::takeRefusal(qint64 id)
{
    std::optional<std::pair<QString, QString>> out;
    {
        sqlite::Use s(db_.cached("SELECT code, message FROM refused_writes WHERE id = ?"));
        s->bind(1, id);
        if (!s->step())
            return std::nullopt;
        out = std::pair{s->text(0), s->text(1)};
    }
    sqlite::Use s(db_.cached("DELETE FROM refused_writes WHERE id = ?"));
    s->bind(1, id);
    s->step();
    return out;
}

// Returns true at once if this object already holds the lock; otherwise it tries without waiting.
// The descriptor stays open for as long as the lock is held.
bool LocalCache::tryLockSending()
{
    if (sendLockFd_ >= 0)
        return true;
    const QByteArray name = QFile::encodeName(db_.file() + QStringLiteral(".send"));
    const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    sendLockFd_ = fd;
    return true;
}

// Does nothing when the lock is not held; resetting the descriptor lets tryLockSending take the
// lock again.
void LocalCache::unlockSending()
{
    if (sendLockFd_ < 0)
        return;
    ::flock(sendLockFd_, LOCK_UN);
    ::close(sendLockFd_);
    sendLockFd_ = -1;
}

} // namespace zuvek::docstore::firestore
