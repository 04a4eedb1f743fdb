// The cloud store's use of its local cache: opening the signed-in user's, starting targets
// from it, saving what the service sent, and keeping the in-memory write queue in line with
// the one in the file.

#include "storeimpl.h"

#include <QCryptographicHash>

namespace zuvek::docstore {

void FirestoreStore::Impl::setUser(const QString &uid)
{
    if (options.cacheDir.isEmpty() || uid == cacheUid)
        return;
    const QString previous = cache ? cache->file() : QString();
    const bool signedOut = !cacheUid.isEmpty() && uid.isEmpty();
    qsizetype lost = 0;
    if (signedOut && cache) {
        try {
            lost = qsizetype(cache->queued().size());
        } catch (const StoreError &) {
        }
    }
    closeCache(signedOut ? QStringLiteral("the user signed out before the write was sent")
                         : QStringLiteral("another user signed in before the write was sent"));
    if (signedOut && !previous.isEmpty()) {
        // Nothing of the user stays behind on this machine; writes the service had not
        // confirmed yet are lost with the queue. Another process still signed in as the
        // user (the app, zuvekctl) keeps the file and sends them.
        if (!LocalCache::removeUnlessInUse(previous))
            qCInfo(lcFirestore) << "signed out: the local cache stays for another process of the user";
        else if (lost > 0)
            qCWarning(lcFirestore) << "signed out:" << lost << "queued writes were never sent and are lost";
        else
            qCInfo(lcFirestore) << "signed out: the local cache was removed";
    }
    cacheUid = uid;
    if (uid.isEmpty())
        return;
    const QString file = LocalCache::fileFor(options.cacheDir, options.projectId, uid);
    try {
        cache = std::make_unique<LocalCache>(file, options.cacheSizeBytes);
    } catch (const StoreError &e) {
        // The store still works, with nothing kept across restarts.
        qCWarning(lcFirestore).noquote() << "no local cache:" << e.message();
        return;
    }
    ++cacheGeneration;
    for (auto &[id, t] : targets)
        if (!t.forming && fillFromCache(t))
            for (quint64 listenerId : t.listeners)
                if (ListenerPtr l = registry->find(listenerId))
                    QMetaObject::invokeMethod(receiver.get(), [this, l] { deliver({l}); }, Qt::QueuedConnection);
    syncQueue();
    if (!pumping && !returnWhenQueued && nextUnconfirmed())
        pump();
}

void FirestoreStore::Impl::closeCache(const QString &reason)
{
    if (!cache)
        return;
    saveUnsaved();
    queueWatch.stop();
    // Queued writes belong to the user whose cache this is: they stay in the file (unless
    // it is removed) and leave this store.
    bool dropped = false;
    std::erase_if(writes, [&](const WritePtr &w) {
        if (w->queueId == 0 || w->acked)
            return false;
        w->finish({false, QStringLiteral("cancelled"), reason});
        dropped = true;
        return true;
    });
    cache.reset();
    ++cacheGeneration;
    if (dropped)
        scheduleRaise();
}

QByteArray FirestoreStore::Impl::cacheKeyOf(const v1::Target &definition)
{
    // A digest, not the definition itself: a documents target names up to 100 documents
    // (about 6 KB), and the cache stores the key with each of the target's documents.
    std::string bytes;
    definition.SerializeToString(&bytes);
    return QCryptographicHash::hash(QByteArrayView(bytes.data(), qsizetype(bytes.size())), QCryptographicHash::Sha256);
}

bool FirestoreStore::Impl::fillFromCache(Target &t)
{
    if (!cache || t.committed)
        return false;
    try {
        if (std::optional<CachedTarget> cached = cache->target(t.cacheKey)) {
            t.docs = std::move(cached->docs);
            t.resumeToken = cached->resumeToken;
            t.readTime = cached->readTime;
        } else if (!t.query) {
            // Documents read once, seen in a query's result or followed by another target.
            std::map<QString, std::optional<Map>> known = cache->documents(t.documents);
            if (known.empty())
                return false;
            t.docs.clear();
            t.unknown.clear();
            for (const QString &key : t.documents) {
                auto it = known.find(key);
                if (it == known.end())
                    t.unknown.insert(key);
                else if (it->second)
                    t.docs.emplace(key, std::move(*it->second));
            }
            t.readTime = Timestamp{};
        } else {
            return false;
        }
    } catch (const StoreError &e) {
        qCWarning(lcFirestore).noquote() << "the local cache could not be read:" << e.message();
        return false;
    }
    t.committed = true;
    t.fromCache = true;
    t.wholeChanged = true;
    return true;
}

void FirestoreStore::Impl::saveToCache(const std::vector<TargetSave> &saves)
{
    if (!cache || saves.empty())
        return;
    std::set<QByteArray> kept;
    for (const auto &[id, t] : targets)
        kept.insert(t.cacheKey);
    try {
        cache->save(saves, kept);
    } catch (const StoreError &e) {
        qCWarning(lcFirestore).noquote() << "the local cache could not be written:" << e.message();
    }
}

void FirestoreStore::Impl::saveSoon()
{
    if (saveQueued)
        return;
    saveQueued = true;
    QMetaObject::invokeMethod(receiver.get(), [this] {
        saveQueued = false;
        saveUnsaved();
    }, Qt::QueuedConnection);
}

void FirestoreStore::Impl::saveUnsaved()
{
    if (unsaved.empty())
        return;
    std::vector<TargetSave> saves;
    for (auto &[id, u] : unsaved) {
        auto found = targets.find(id);
        if (found == targets.end() || !found->second.committed || found->second.fromCache)
            continue;
        const Target &t = found->second;
        TargetSave save;
        save.key = t.cacheKey;
        save.documents = t.query ? nullptr : &t.documents;
        save.replaced = u.replaced;
        save.docs = &t.docs;
        save.changed = std::move(u.changed);
        save.resumeToken = t.resumeToken;
        save.readTime = t.readTime;
        saves.push_back(std::move(save));
    }
    unsaved.clear();
    saveToCache(saves);
}

void FirestoreStore::Impl::syncQueue()
{
    if (!cache)
        return;
    std::vector<QueuedWrite> rows;
    try {
        rows = cache->queued();
    } catch (const StoreError &e) {
        qCWarning(lcFirestore).noquote() << "the write queue could not be read:" << e.message();
        return;
    }
    std::set<qint64> inFile;
    for (const QueuedWrite &r : rows)
        inFile.insert(r.id);
    bool changed = false;
    // Own writes that another process sent: their answer is in the file.
    std::vector<WritePtr> settled;
    for (const WritePtr &w : writes)
        if (w->queueId && !w->acked && !inFile.count(w->queueId))
            settled.push_back(w);
    for (const WritePtr &w : settled) {
        std::erase(writes, w);
        std::optional<std::pair<QString, QString>> refusal;
        try {
            refusal = cache->takeRefusal(w->queueId);
        } catch (const StoreError &) {
        }
        if (refusal) {
            qCWarning(lcFirestore).noquote() << "write of" << w->path().toString() << "refused:" << refusal->first
                                             << refusal->second;
            w->finish({false, refusal->first, refusal->second});
        } else {
            w->finish({});
        }
        changed = true;
    }
    // Writes queued elsewhere: shown as pending and sent in their place in the order.
    std::set<qint64> known;
    for (const WritePtr &w : writes)
        if (w->queueId)
            known.insert(w->queueId);
    for (QueuedWrite &r : rows) {
        if (known.count(r.id))
            continue;
        auto w = std::make_shared<PendingWrite>();
        try {
            mutation::check(r.write);
            w->proto = wireWrite(names, r.write);
        } catch (const StoreError &e) {
            // Cannot be sent as it is: it leaves the queue as refused.
            qCWarning(lcFirestore).noquote() << "a queued write of" << r.write.path.toString() << "is unusable:" << e.message();
            try {
                cache->refused(r.id, e.code(), e.message());
            } catch (const StoreError &) {
            }
            continue;
        }
        w->write = std::move(r.write);
        w->localTime = r.localTime;
        w->queueId = r.id;
        w->batch = queuedBatch(r.batch);
        w->adopted = true;
        w->promise->start();
        auto before = std::find_if(writes.begin(), writes.end(),
                                   [&](const WritePtr &o) { return !o->acked && o->queueId > r.id; });
        writes.insert(before, w);
        changed = true;
    }
    if (changed)
        scheduleRaise();
}

std::optional<DocumentSnapshot> FirestoreStore::Impl::cachedDocument(const DocumentPath &path)
{
    DocState base = knownState(path, nullptr);
    if (base.kind == DocState::Unknown && cache) {
        try {
            if (std::optional<std::optional<Map>> doc = cache->document(path))
                base = *doc ? DocState{DocState::Found, std::move(**doc)} : DocState{DocState::Missing, {}};
        } catch (const StoreError &e) {
            qCWarning(lcFirestore).noquote() << "the local cache could not be read:" << e.message();
        }
    }
    if (base.kind == DocState::Unknown)
        return std::nullopt;
    DocumentSnapshot s = documentView(path, std::move(base), std::nullopt);
    s.fromCache = true;
    return s;
}

std::optional<QuerySnapshot> FirestoreStore::Impl::cachedQuery(const Query &query)
{
    const QByteArray key = cacheKeyOf(targetDefinition(names, query));
    const Target *held = nullptr;
    for (const auto &[id, t] : targets)
        if (t.cacheKey == key && t.committed)
            held = &t;
    std::optional<CachedTarget> cached;
    if (!held && cache) {
        try {
            cached = cache->target(key);
        } catch (const StoreError &e) {
            qCWarning(lcFirestore).noquote() << "the local cache could not be read:" << e.message();
        }
    }
    if (!held && !cached)
        return std::nullopt;
    std::optional<QuerySnapshot> s = queryView(query, held ? held->docs : cached->docs, std::nullopt, nullptr);
    if (!s)
        return std::nullopt;
    s->fromCache = true;
    for (DocumentSnapshot &d : s->documents)
        d.fromCache = true;
    return s;
}

} // namespace zuvek::docstore
