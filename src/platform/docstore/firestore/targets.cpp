// The cloud store's listen targets: one per listener, added to and removed from the Listen
// stream, and opened again where the service left one incomplete.

#include "storeimpl.h"

namespace zuvek::docstore {

v1::Target firestore::targetDefinition(const Names &names, const std::set<QString> &documents)
{
    v1::Target t;
    for (const QString &path : documents)
        t.mutable_documents()->add_documents(names.document(DocumentPath(path)));
    return t;
}

v1::Target firestore::targetDefinition(const Names &names, const Query &query)
{
    v1::Target t;
    auto *qt = t.mutable_query();
    qt->set_parent(names.queryParent(query.collection));
    *qt->mutable_structured_query() = structuredQuery(query);
    return t;
}

Subscription FirestoreStore::Impl::addListener(const ListenerPtr &l)
{
    Subscription handle = registry->add(l);
    if (l->query) {
        Target t;
        t.id = nextTargetId++;
        t.listeners.insert(l->id);
        t.query = l->query;
        t.definition = targetDefinition(names, *l->query);
        t.cacheKey = cacheKeyOf(t.definition);
        targetOf[l->id] = t.id;
        const int id = t.id;
        // The last state seen goes out at once (from the event loop), marked as from the cache.
        if (fillFromCache(t))
            QMetaObject::invokeMethod(receiver.get(), [this, listener = l] { deliver({listener}); }, Qt::QueuedConnection);
        targets.emplace(id, std::move(t));
        if (stream)
            sendAdd(targets.at(id));
        else
            ensureStream();
        return handle;
    }
    const QString key = l->document->toString();
    // A target that follows the document already: its state, if it has one, goes out at once.
    for (auto &[id, t] : targets) {
        if (!t.documents.count(key))
            continue;
        t.listeners.insert(l->id);
        targetOf[l->id] = id;
        if (t.committed)
            QMetaObject::invokeMethod(receiver.get(), [this, listener = l] { deliver({listener}); }, Qt::QueuedConnection);
        return handle;
    }
    // Else the target forming in this turn of the event loop, or a new one.
    Target *forming = nullptr;
    for (auto &[id, t] : targets)
        if (t.forming && int(t.documents.size()) < kMaxTargetDocuments)
            forming = &t;
    if (!forming) {
        const int id = nextTargetId++;
        forming = &targets[id];
        forming->id = id;
        forming->forming = true;
    }
    forming->documents.insert(key);
    forming->listeners.insert(l->id);
    targetOf[l->id] = forming->id;
    if (!sendFormedQueued) {
        sendFormedQueued = true;
        QMetaObject::invokeMethod(receiver.get(), [this] { sendFormed(); }, Qt::QueuedConnection);
    }
    return handle;
}

void FirestoreStore::Impl::sendFormed()
{
    sendFormedQueued = false;
    std::vector<ListenerPtr> fromCache;
    std::vector<int> formed;
    for (auto &[id, t] : targets) {
        if (!t.forming)
            continue;
        t.forming = false;
        t.addPending = true;
        t.definition = targetDefinition(names, t.documents);
        t.cacheKey = cacheKeyOf(t.definition);
        // The last states seen go out at once, marked as from the cache.
        if (fillFromCache(t))
            for (quint64 listenerId : t.listeners)
                if (ListenerPtr l = registry->find(listenerId))
                    fromCache.push_back(l);
        formed.push_back(id);
    }
    // The cached states go out before the stream hears of the targets: writing an add request
    // to the stream takes up to a few milliseconds (gRPC does the write on this thread), and
    // what the user waits for is the states, not the request.
    if (!fromCache.empty()) {
        const std::shared_ptr<ListenerRegistry> keep = registry; // the store may go in a callback
        deliver(fromCache);
        if (keep->isClosed())
            return;
    }
    // A callback may have removed a target, or opened the stream, which sent them all.
    bool added = false;
    for (int id : formed) {
        auto t = targets.find(id);
        if (t == targets.end() || !t->second.addPending)
            continue;
        added = true;
        t->second.addPending = false;
        if (stream)
            sendAdd(t->second);
    }
    if (added && !stream)
        ensureStream();
}

void FirestoreStore::Impl::removeListener(quint64 listenerId)
{
    auto it = targetOf.find(listenerId);
    if (it == targetOf.end())
        return;
    const int targetId = it->second;
    targetOf.erase(it);
    auto t = targets.find(targetId);
    if (t == targets.end())
        return;
    t->second.listeners.erase(listenerId);
    // A documents target keeps following its documents while any of them has a listener.
    if (!t->second.listeners.empty())
        return;
    const bool sent = !t->second.forming && !t->second.addPending;
    if (unsaved.count(targetId))
        saveUnsaved(); // its last state, for a later listener of the same
    targets.erase(targetId);
    if (sent && stream) {
        v1::ListenRequest r;
        r.set_database(names.database());
        r.set_remove_target(targetId);
        stream->send(std::move(r));
    }
}

void FirestoreStore::Impl::failTarget(int targetId, const StoreError &error)
{
    auto t = targets.find(targetId);
    if (t == targets.end())
        return;
    const std::set<quint64> listeners = t->second.listeners;
    targets.erase(t);
    const std::shared_ptr<ListenerRegistry> keep = registry; // an error callback may close the store
    for (quint64 listenerId : listeners) {
        targetOf.erase(listenerId);
        if (keep->isClosed())
            return;
        if (ListenerPtr listener = keep->find(listenerId))
            keep->fail(listener, error);
    }
}

void FirestoreStore::Impl::splitTarget(int targetId)
{
    auto found = targets.find(targetId);
    if (found == targets.end())
        return;
    const Target whole = std::move(found->second);
    targets.erase(found);
    std::map<QString, int> byDocument;
    for (quint64 listenerId : whole.listeners) {
        const ListenerPtr l = registry->find(listenerId);
        if (!l || !l->document)
            continue;
        const QString key = l->document->toString();
        auto [at, fresh] = byDocument.try_emplace(key, 0);
        if (fresh) {
            Target t;
            t.id = nextTargetId++;
            t.documents = {key};
            t.definition = targetDefinition(names, t.documents);
            t.cacheKey = cacheKeyOf(t.definition);
            at->second = t.id;
            targets.emplace(t.id, std::move(t));
        }
        targets.at(at->second).listeners.insert(listenerId);
        targetOf[listenerId] = at->second;
    }
    if (stream)
        for (const auto &[key, id] : byDocument)
            sendAdd(targets.at(id));
}

void FirestoreStore::Impl::sendAdd(Target &t)
{
    v1::ListenRequest r;
    r.set_database(names.database());
    v1::Target *added = r.mutable_add_target();
    *added = t.definition;
    added->set_target_id(t.id);
    if (!t.resumeToken.isEmpty()) {
        added->set_resume_token(t.resumeToken.constData(), size_t(t.resumeToken.size()));
        added->mutable_expected_count()->set_value(int(t.docs.size()));
    }
    else {
        // Without a resume token the service sends the whole result again: it replaces
        // what is held rather than adding to it (documents gone meanwhile must go).
        t.resetPending = true;
    }
    t.current = false;
    t.changes.clear();
    t.pendingToken.clear();
    ++t.unacknowledged;
    t.heardAtMs = clock->nowMs();
    stream->send(std::move(r));
    if (!stallChecks.active())
        stallChecks = clock->every(kStallCheckMs, receiver.get(), [this] { listenAgainWhereStalled(); });
}

void FirestoreStore::Impl::listenAgainWhereStalled()
{
    if (!stream) {
        stallChecks.reset();
        return;
    }
    bool waiting = false;
    for (auto &[id, t] : targets) {
        if (t.current || t.forming)
            continue;
        waiting = true;
        const qint64 silentMs = clock->nowMs() - t.heardAtMs;
        if (silentMs < kStallMs)
            continue;
        qCInfo(lcFirestore) << "target" << id << "is not current and has heard nothing for" << silentMs / 1000
                            << "s; opening the listen stream again";
        restartWanted = true; // onClosed opens it at once
        stallChecks.reset();  // the new stream's requests start the checks again
        stream->cancel();
        return;
    }
    if (!waiting)
        stallChecks.reset();
}

FirestoreStore::Impl::Target *FirestoreStore::Impl::following(int id)
{
    auto t = targets.find(id);
    return t == targets.end() || t->second.unacknowledged > 0 || t->second.forming ? nullptr : &t->second;
}

std::vector<int> FirestoreStore::Impl::idsOf(const google::protobuf::RepeatedField<int32_t> &ids) const
{
    std::vector<int> out;
    if (ids.empty()) {
        for (const auto &[id, t] : targets)
            if (!t.forming)
                out.push_back(id);
    } else {
        for (int id : ids)
            if (targets.count(id))
                out.push_back(id);
    }
    return out;
}

} // namespace zuvek::docstore
