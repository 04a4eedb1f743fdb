#include "listeners.h"

#include <QSet>

#include <algorithm>
#include <limits>
#include <type_traits>
#include <utility>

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

// Whether steps lead from a list of `before` documents to one of `after`.
bool stepsFit(const QList<DocumentChange> &steps, qsizetype before, qsizetype after)
{
    for (const DocumentChange &c : steps) {
        if (c.oldIndex >= before || (c.type != DocumentChange::Type::Added && c.oldIndex < 0))
            return false;
        if (c.type != DocumentChange::Type::Added)
            --before;
        if (c.type != DocumentChange::Type::Removed) {
            if (c.newIndex < 0 || c.newIndex > before)
                return false;
            ++before;
        }
    }
    return before == after;
}

bool inCollection(const DocumentPath &path, const CollectionPath &collection)
{
    const QStringList &p = path.segments(), &c = collection.segments();
    return p.size() == c.size() + 1 && std::equal(c.cbegin(), c.cend(), p.cbegin());
}

// More steps than this are not told one by one: a user compares the lists instead, which
// then costs no more.
constexpr size_t kMaxSteps = 256;

// The steps from `last` to `next` (see DocumentChange), as a sorted set of documents would
// take them: first the documents that left, from the last one up, then the ones that entered
// or changed, from the first place in `next` on. At each step the list is in the query's
// order, with every document not yet taken at its old place and fields. `enteredAt` gives
// the place each changed or new document took in `next` (in increasing order; at or past its
// end when the limit cut it), `cutFrom` the indexes in `last` of unchanged documents the limit
// cut from the end, and `changedAt` the changed documents' indexes in `last`.
std::optional<QList<DocumentChange>> changeSteps(const Query &query, const QList<DocumentSnapshot> &last,
                                                 const QList<DocumentSnapshot> &next, const std::vector<qsizetype> &enteredAt,
                                                 const std::vector<qsizetype> &cutFrom,
                                                 const QHash<QString, qsizetype> &changedAt)
{
    struct Entering {
        qsizetype newIndex;
        qsizetype oldIndex; // -1: a new document
        const Value *oldKey = nullptr;
        const Value *newKey = nullptr;
    };
    std::vector<qsizetype> leaving(cutFrom); // indexes in `last`; first the ones cut by the limit
    std::vector<Entering> entering;
    QSet<qsizetype> stayed;         // changed documents still in the result
    for (const qsizetype p : enteredAt) {
        if (p >= next.size())
            break; // cut by the limit, as all after it
        const DocumentSnapshot &now = next[p];
        const qsizetype was = changedAt.value(now.id(), -1);
        if (was >= 0 && last[was] == now) {
            stayed.insert(was); // kept its fields: no step
            continue;
        }
        entering.push_back(Entering{p, was});
        if (entering.size() + leaving.size() > kMaxSteps)
            return std::nullopt;
    }
    if (leaving.size() > kMaxSteps)
        return std::nullopt;
    for (const Entering &e : entering)
        if (e.oldIndex >= 0)
            stayed.insert(e.oldIndex); // back with new fields: not leaving
    for (auto it = changedAt.cbegin(); it != changedAt.cend(); ++it) {
        if (!stayed.contains(*it))
            leaving.push_back(*it);
        if (entering.size() + leaving.size() > kMaxSteps)
            return std::nullopt;
    }

    const auto idOf = [](const DocumentSnapshot &d) -> const QString & { return d.path.segments().constLast(); };
    for (Entering &e : entering) {
        queryMatches(query, next[e.newIndex].data, &e.newKey);
        if (e.oldIndex >= 0)
            queryMatches(query, last[e.oldIndex].data, &e.oldKey);
    }
    // Whether `a` (with the order field `keyA`) comes before `b` in the query's order.
    const auto before = [&](const DocumentSnapshot &a, const Value *keyA, const DocumentSnapshot &b, const Value *keyB) {
        return queryOrdersBefore(query, idOf(a), keyA, idOf(b), keyB);
    };

    QList<DocumentChange> out;
    out.reserve(qsizetype(leaving.size() + entering.size()));
    std::sort(leaving.begin(), leaving.end());
    // From the last one up, each leaves at its own index: nothing before it moved yet.
    for (auto it = leaving.crbegin(); it != leaving.crend(); ++it)
        out.append(DocumentChange{DocumentChange::Type::Removed, last[*it], *it, -1});
    for (size_t t = 0; t < entering.size(); ++t) {
        const Entering &e = entering[t];
        const DocumentSnapshot &now = next[e.newIndex];
        // Its new place: the documents before it in `next` (all in the list by now, at their
        // places) and the changed ones still at their old fields that come before it.
        qsizetype newIndex = e.newIndex;
        for (size_t u = t + 1; u < entering.size(); ++u)
            if (entering[u].oldIndex >= 0 && before(last[entering[u].oldIndex], entering[u].oldKey, now, e.newKey))
                ++newIndex;
        if (e.oldIndex < 0) {
            out.append(DocumentChange{DocumentChange::Type::Added, now, -1, newIndex});
            continue;
        }
        // Its place now: its index in `last`, less the documents before it there that left
        // or were taken already, plus the ones taken that came back before it.
        const DocumentSnapshot &was = last[e.oldIndex];
        qsizetype oldIndex = e.oldIndex - (std::lower_bound(leaving.cbegin(), leaving.cend(), e.oldIndex) - leaving.cbegin());
        for (size_t u = 0; u < t; ++u) {
            const Entering &d = entering[u];
            if (d.oldIndex >= 0 && d.oldIndex < e.oldIndex)
                --oldIndex;
            if (before(next[d.newIndex], d.newKey, was, e.oldKey))
                ++oldIndex;
        }
        out.append(DocumentChange{DocumentChange::Type::Modified, now, oldIndex, newIndex});
    }
    return out;
}

} // namespace

std::optional<QList<DocumentSnapshot>> updateQueryResult(const Query &query, const QList<DocumentSnapshot> &last,
                                                         const DocumentChanges &changed,
                                                         std::optional<QList<DocumentChange>> *steps,
                                                         const std::function<bool(const DocumentPath &)> &pending)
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
            fresh.push_back(DocumentSnapshot{path, true, *data, pending && pending(path)});
    }
    if (changedIds.isEmpty()) {
        if (steps)
            steps->emplace();
        return last;
    }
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

    // The places in `last` of the changed documents found there, in order. A result in id
    // order finds each one by a binary search; in the order of a field, whose old value is
    // not known, by a look at every id.
    std::vector<qsizetype> gone;
    if (!query.orderByDesc) {
        for (const QString &id : std::as_const(changedIds)) {
            const auto found = std::partition_point(last.cbegin(), last.cend(), [&](const DocumentSnapshot &d) {
                return queryOrdersBefore(query, idOf(d), nullptr, id, nullptr);
            });
            if (found != last.cend() && idOf(*found) == id)
                gone.push_back(found - last.cbegin());
        }
        std::sort(gone.begin(), gone.end());
    } else {
        for (qsizetype i = 0; i < last.size(); ++i)
            if (changedIds.contains(idOf(last[i])))
                gone.push_back(i);
    }

    // The unchanged documents keep their places (all of them at or before the bound); the
    // entering ones go in between. They are copied a stretch at a time, so the cost per
    // unchanged document is its copy alone.
    QList<DocumentSnapshot> next;
    next.reserve(last.size() - qsizetype(gone.size()) + qsizetype(entering.size()));
    // Where each entering document went in `next`, and the unchanged documents placed past
    // the limit (their indexes in `last`), which the limit cuts from the end.
    std::vector<qsizetype> enteredAt;
    enteredAt.reserve(entering.size());
    std::vector<qsizetype> cutFrom;
    const qsizetype tailStart = query.limit ? qsizetype(*query.limit) : std::numeric_limits<qsizetype>::max();
    qsizetype known = last.size() - qsizetype(gone.size()); // places at or before the bound
    qsizetype i = 0;
    size_t g = 0;
    const auto copyUpTo = [&](qsizetype end) {
        while (i < end) {
            const qsizetype stop = g < gone.size() && gone[g] < end ? gone[g] : end;
            for (; i < stop; ++i) {
                if (next.size() >= tailStart)
                    cutFrom.push_back(i);
                next.append(last[i]);
            }
            if (stop < end) {
                ++i; // a changed document: it leaves its old place
                ++g;
            }
        }
    };
    for (size_t k = 0; k < entering.size(); ++k) {
        copyUpTo(at[k]);
        const Entry &e = entering[k];
        if (!bound || !before(*bound, e))
            ++known; // after the bound a document never seen may come before it
        enteredAt.push_back(next.size());
        next.append(*e.doc);
    }
    copyUpTo(last.size());

    if (query.limit) {
        if (cut && known < *query.limit)
            return std::nullopt;
        if (next.size() > *query.limit)
            next.resize(*query.limit);
    }
    if (steps) {
        QHash<QString, qsizetype> changedAt;
        for (const qsizetype at : gone)
            changedAt.insert(idOf(last[at]), at);
        *steps = changeSteps(query, last, next, enteredAt, cutFrom, changedAt);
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

void ListenerRegistry::deliver(const std::vector<ListenerPtr> &batch, const std::function<Outcome(Listener &)> &evaluate,
                               const std::function<void(QuerySnapshot &&)> &retire)
{
    // Held here: a callback may destroy the store, which drops its own reference.
    const std::shared_ptr<ListenerRegistry> self = shared_from_this();
    // Tells `l` the state `s` unless it is the one it was last given.
    const auto tell = [this, &retire](Listener &l, auto &s, auto &last, const auto &callback) {
        bool differs;
        if constexpr (std::is_same_v<std::decay_t<decltype(s)>, QuerySnapshot>) {
            // Steps describe the way from the state last given; a first state has none.
            if (s.changes && (!l.delivered || !stepsFit(*s.changes, last.documents.size(), s.documents.size())))
                s.changes.reset();
            differs = s.changes ? !s.changes->isEmpty() : !sameData(s, last);
        } else {
            differs = !sameData(s, last);
        }
        // A state first read from the cache and then confirmed by the service is told twice.
        const bool changed = !l.delivered || differs || s.fromCache != last.fromCache
            || (includeMetadataChanges_ && s.hasPendingWrites != last.hasPendingWrites);
        if (!changed)
            return;
        l.delivered = true;
        if constexpr (std::is_same_v<std::decay_t<decltype(s)>, QuerySnapshot>) {
            if (retire) {
                QuerySnapshot old = std::exchange(last, s);
                retire(std::move(old));
            } else {
                last = s;
            }
        } else {
            last = s;
        }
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
    std::optional<QList<DocumentChange>> steps;
    if (changed && l.evaluated)
        updated = updateQueryResult(*l.query, *l.evaluated, *changed, &steps);
    QuerySnapshot s;
    if (updated) {
        s.documents = std::move(*updated);
        s.changes = std::move(steps);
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
