#include "listeners.h"

namespace zuvek::docstore {

namespace {

bool sameData(const DocumentSnapshot &a, const DocumentSnapshot &b)
{
    return a.path == b.path && a.exists == b.exists && a.data == b.data;
}

bool sameData(const QuerySnapshot &a, const QuerySnapshot &b)
{
    if (a.documents.size() != b.documents.size())
        return false;
    for (qsizetype i = 0; i < a.documents.size(); ++i)
        if (!sameData(a.documents[i], b.documents[i]))
            return false;
    return true;
}

} // namespace

std::shared_ptr<ListenerRegistry> ListenerRegistry::create(bool includeMetadataChanges)
{
    return std::shared_ptr<ListenerRegistry>(new ListenerRegistry(includeMetadataChanges));
}

ListenerRegistry::ListenerPtr ListenerRegistry::documentListener(DocumentPath path, DocumentStore::DocumentCallback onSnapshot,
                                                                 DocumentStore::ErrorCallback onError)
{
    auto l = std::make_shared<Listener>();
    l->document = std::move(path);
    l->onDocument = std::move(onSnapshot);
    l->onError = std::move(onError);
    return l;
}

ListenerRegistry::ListenerPtr ListenerRegistry::queryListener(Query query, DocumentStore::QueryCallback onSnapshot,
                                                              DocumentStore::ErrorCallback onError)
{
    auto l = std::make_shared<Listener>();
    l->query = std::move(query);
    l->onQuery = std::move(onSnapshot);
    l->onError = std::move(onError);
    return l;
}

Subscription ListenerRegistry::add(const ListenerPtr &listener)
{
    {
        std::lock_guard lock(mutex_);
        listener->id = nextId_++;
        items_.emplace(listener->id, listener);
    }
    return Subscription([weak = weak_from_this(), id = listener->id] {
        if (auto registry = weak.lock())
            registry->end(id);
    });
}

void ListenerRegistry::setOnEnded(std::function<void(quint64)> onEnded)
{
    onEnded_ = std::move(onEnded);
}

void ListenerRegistry::end(quint64 id)
{
    if (closed_)
        return;
    remove(id);
    if (onEnded_)
        onEnded_(id);
}

ListenerRegistry::ListenerPtr ListenerRegistry::find(quint64 id) const
{
    std::lock_guard lock(mutex_);
    auto it = items_.find(id);
    return it == items_.end() ? nullptr : it->second;
}

std::vector<ListenerRegistry::ListenerPtr> ListenerRegistry::listeners(bool onlyDelivered) const
{
    std::lock_guard lock(mutex_);
    std::vector<ListenerPtr> out;
    out.reserve(items_.size());
    for (const auto &[id, l] : items_)
        if (!onlyDelivered || l->delivered)
            out.push_back(l);
    return out;
}

bool ListenerRegistry::empty() const
{
    std::lock_guard lock(mutex_);
    return items_.empty();
}

void ListenerRegistry::remove(quint64 id)
{
    std::lock_guard lock(mutex_);
    auto it = items_.find(id);
    if (it == items_.end())
        return;
    it->second->active = false;
    items_.erase(it);
}

void ListenerRegistry::fail(const ListenerPtr &listener, const StoreError &error)
{
    if (!listener->active)
        return;
    remove(listener->id);
    if (listener->onError)
        listener->onError(error);
}

void ListenerRegistry::deliver(const std::vector<ListenerPtr> &batch, const std::function<Outcome(Listener &)> &evaluate)
{
    // Held here: a callback may destroy the store, which drops its own reference.
    const std::shared_ptr<ListenerRegistry> self = shared_from_this();
    // Tells `l` the state `s` unless it is the one it was last given.
    const auto tell = [this](Listener &l, const auto &s, auto &last, const auto &callback) {
        // A state first read from the cache and then confirmed by the service is told twice.
        const bool changed = !l.delivered || !sameData(s, last) || s.fromCache != last.fromCache
            || (includeMetadataChanges_ && s.hasPendingWrites != last.hasPendingWrites);
        if (!changed)
            return;
        l.delivered = true;
        last = s;
        callback(s);
    };
    for (const ListenerPtr &l : batch) {
        if (closed_)
            return;
        if (!l->active)
            continue;
        Outcome outcome = evaluate(*l);
        if (auto *error = std::get_if<StoreError>(&outcome)) {
            fail(l, *error);
        } else if (auto *s = std::get_if<DocumentSnapshot>(&outcome)) {
            tell(*l, *s, l->lastDocument, l->onDocument);
        } else if (auto *s = std::get_if<QuerySnapshot>(&outcome)) {
            tell(*l, *s, l->lastQuery, l->onQuery);
        }
    }
}

void ListenerRegistry::close()
{
    closed_ = true;
    onEnded_ = nullptr;
    std::lock_guard lock(mutex_);
    for (auto &[id, l] : items_)
        l->active = false;
    items_.clear();
}

} // namespace zuvek::docstore
