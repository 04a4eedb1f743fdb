// The cloud store's listen targets: one per listener, added to and removed from the Listen
// stream, and opened again where the service left one incomplete.

#include "storeimpl.h"

namespace zuvek::docstore {

v1::Target firestore::targetDefinition(const Names &names, const DocumentPath &path)
{
    v1::Target t;
    t.mutable_documents()->add_documents(names.document(path));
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
    Target t;
    t.id = nextTargetId++;
    t.listenerId = l->id;
    if (l->document) {
        t.document = l->document;
        t.definition = targetDefinition(names, *l->document);
    } else {
        t.query = l->query;
        t.definition = targetDefinition(names, *l->query);
    }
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

void FirestoreStore::Impl::removeListener(quint64 listenerId)
{
    auto it = targetOf.find(listenerId);
    if (it == targetOf.end())
        return;
    const int targetId = it->second;
    targetOf.erase(it);
    if (targets.erase(targetId) && stream) {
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
    const quint64 listenerId = t->second.listenerId;
    targets.erase(t);
    targetOf.erase(listenerId);
    if (ListenerPtr listener = registry->find(listenerId))
        registry->fail(listener, error);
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
        if (t.current)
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
    return t == targets.end() || t->second.unacknowledged > 0 ? nullptr : &t->second;
}

std::vector<int> FirestoreStore::Impl::idsOf(const google::protobuf::RepeatedField<int32_t> &ids) const
{
    std::vector<int> out;
    if (ids.empty()) {
        for (const auto &[id, t] : targets)
            out.push_back(id);
    } else {
        for (int id : ids)
            if (targets.count(id))
                out.push_back(id);
    }
    return out;
}

} // namespace zuvek::docstore
