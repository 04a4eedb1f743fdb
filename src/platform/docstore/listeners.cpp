#include "listeners.h"

#include <QSet>

#include <algorithm>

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

bool inCollection(const DocumentPath &path, const CollectionPath &collection)
{
    const QStringList &p = path.segments(), &c = collection.segments();
    return p.size() == c.size() + 1 && std::equal(c.cbegin(), c.cend(), p.cbegin());
}

} // namespace

std::optional<QList<DocumentSnapshot>> updateQueryResult(const Query &query, const QList<DocumentSnapshot> &last,
                                                         const DocumentChanges &changed)
{
    struct Entry {
        const DocumentSnapshot *doc;
        const Value *key;
    };
    const auto idOf = [](const DocumentSnapshot &d) -> const QString & { return d.path.segments().constLast(); };
    const auto before = [&](const Entry &a, const Entry &b) {
        return queryOrdersBefore(query, idOf(*a.doc), a.key, idOf(*b.doc), b.key);
    };

    // The changed documents of the query's collection, as snapshots, and the ones of them
    // that now belong to the result, in the query's order.
    QSet<QString> changedIds;
    std::vector<DocumentSnapshot> fresh;
    for (const auto &[path, data] : changed) {
        if (!inCollection(path, query.collection))
            continue;
        changedIds.insert(path.segments().constLast());
        if (data && queryMatches(query, *data))
            fresh.push_back(DocumentSnapshot{path, true, *data, false});
    }
    if (changedIds.isEmpty())
        return last;
    std::vector<Entry> entering;
    entering.reserve(fresh.size());
    for (const DocumentSnapshot &d : fresh) {
        Entry e{&d, nullptr};
        queryMatches(query, d.data, &e.key);
        entering.push_back(e);
    }
    std::sort(entering.begin(), entering.end(), before);

    // A result as long as the limit may have been cut: documents outside it come after its
    // last one, and only the places up to there are known.
    const bool cut = query.limit && last.size() >= *query.limit;
    std::optional<Entry> bound;
    if (cut && !last.isEmpty()) {
        bound = Entry{&last.constLast(), nullptr};
        queryMatches(query, last.constLast().data, &bound->key);
    }

    // Where each entering document goes among the result before the changes (still in the
    // query's order, with the documents that changed at their old places).
    const auto keyOf = [&](const DocumentSnapshot &d) {
        const Value *key = nullptr;
        if (query.orderByDesc)
            queryMatches(query, d.data, &key);
        return key;
    };
    std::vector<qsizetype> at;
    at.reserve(entering.size());
    for (const Entry &e : entering) {
        const auto found = std::partition_point(at.empty() ? last.cbegin() : last.cbegin() + at.back(), last.cend(),
                                                [&](const DocumentSnapshot &d) { return before(Entry{&d, keyOf(d)}, e); });
        at.push_back(found - last.cbegin());
    }

    // The unchanged documents keep their places (all of them at or before the bound); the
    // entering ones go in between.
    QList<DocumentSnapshot> next;
    next.reserve(last.size() + qsizetype(entering.size()));
    qsizetype known = 0; // places at or before the bound
    size_t j = 0;
    const auto enter = [&](const Entry &e) {
        if (!bound || !before(*bound, e))
            ++known; // after the bound a document never seen may come before it
        next.append(*e.doc);
    };
    for (qsizetype i = 0; i < last.size(); ++i) {
        for (; j < entering.size() && at[j] == i; ++j)
            enter(entering[j]);
        if (!changedIds.contains(idOf(last[i]))) {
            next.append(last[i]);
            ++known;
        }
    }
    for (; j < entering.size(); ++j)
        enter(entering[j]);

    if (query.limit) {
        if (cut && known < *query.limit)
            return std::nullopt;
        if (next.size() > *query.limit)
            next.resize(*query.limit);
    }
    return next;
}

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

QuerySnapshot ListenerRegistry::queryState(Listener &l, const DocumentChanges *changed,
                                         const std::function<QuerySnapshot()> &evaluate)
{
    std::optional<QList<DocumentSnapshot>> updated;
    if (changed && l.evaluated)
        updated = updateQueryResult(*l.query, *l.evaluated, *changed);
    QuerySnapshot s;
    if (updated) {
        s.documents = std::move(*updated);
        for (const DocumentSnapshot &d : s.documents)
            s.hasPendingWrites = s.hasPendingWrites || d.hasPendingWrites;
    } else {
        l.evaluated.reset(); // a failed evaluation leaves nothing to build on
        s = evaluate();
    }
    l.evaluated = s.documents;
    return s;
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
