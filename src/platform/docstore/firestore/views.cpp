// What the cloud store's listeners and reads see: the service's state with this client's
// own writes on top, pending ones flagged.

#include "storeimpl.h"

#include <algorithm>
#include <set>

namespace zuvek::docstore {

namespace {

const QString &idOf(const DocumentSnapshot &d)
{
    return d.path.segments().last();
}

const Map &dataOf(const DocumentSnapshot &d)
{
    return d.data;
}

} // namespace

DocState firestore::applyWrite(const PendingWrite &w, DocState base)
{
    const Timestamp t = w.acked ? w.serverTime : w.localTime;
    // An update needs the document to exist; on one this client does not know it shows
    // nothing yet. A merge onto a document this client has not seen shows the merged fields alone.
    if (w.write.kind == Write::Update && base.kind != DocState::Found)
        return base;
    std::optional<Map> after = mutation::apply(w.write, base.kind == DocState::Found ? &base.data : nullptr, t);
    if (!after)
        return DocState{DocState::Missing, {}};
    return DocState{DocState::Found, std::move(*after)};
}

DocState FirestoreStore::Impl::knownState(const DocumentPath &path, const Target *preferred) const
{
    const QString key = path.toString();
    auto look = [&](const Target &t) -> std::optional<DocState> {
        if (!t.committed)
            return std::nullopt;
        auto it = t.docs.find(key);
        if (it != t.docs.end())
            return DocState{DocState::Found, it->second};
        if (t.documents.count(key) && !t.unknown.count(key))
            return DocState{DocState::Missing, {}};
        return std::nullopt;
    };
    if (preferred)
        if (auto s = look(*preferred))
            return *s;
    for (const auto &[id, t] : targets)
        if (auto s = look(t))
            return *s;
    return {};
}

bool FirestoreStore::Impl::writeApplies(const PendingWrite &w, std::optional<Timestamp> readTime) const
{
    return !readTime || !w.acked || w.commitTime > *readTime;
}

DocumentSnapshot FirestoreStore::Impl::documentView(const DocumentPath &path, DocState base, std::optional<Timestamp> readTime) const
{
    bool pending = false;
    const QString key = path.toString();
    for (const WritePtr &w : writes) {
        if (w->path().toString() != key || !writeApplies(*w, readTime))
            continue;
        base = applyWrite(*w, std::move(base));
        pending = pending || !w->acked;
    }
    DocumentSnapshot s;
    s.path = path;
    s.exists = base.kind == DocState::Found;
    if (s.exists)
        s.data = std::move(base.data);
    s.hasPendingWrites = pending;
    return s;
}

std::optional<QuerySnapshot> FirestoreStore::Impl::queryView(const Query &query, const std::map<QString, Map> &serverDocs,
                                       std::optional<Timestamp> readTime, const Target *target) const
{
    std::map<QString, DocState> states;
    std::set<QString> pending;
    for (const auto &[key, data] : serverDocs)
        states[key] = DocState{DocState::Found, data};
    bool touched = false;
    for (const WritePtr &w : writes) {
        if (w->path().parent() != query.collection || !writeApplies(*w, readTime))
            continue;
        const QString key = w->path().toString();
        auto it = states.find(key);
        if (it == states.end())
            it = states.emplace(key, knownState(w->path(), target)).first;
        it->second = applyWrite(*w, std::move(it->second));
        if (!w->acked)
            pending.insert(key);
        touched = true;
    }
    std::vector<DocumentSnapshot> found;
    for (auto &[key, state] : states)
        if (state.kind == DocState::Found)
            found.push_back(DocumentSnapshot{DocumentPath(key), true, std::move(state.data), pending.count(key) > 0});
    QuerySnapshot snapshot;
    for (const DocumentSnapshot *d : selectDocuments(query, found, idOf, dataOf))
        snapshot.documents.append(*d);
    if (touched && query.limit && target && qsizetype(serverDocs.size()) >= *query.limit
        && snapshot.documents.size() < *query.limit)
        return std::nullopt;
    for (const DocumentSnapshot &d : snapshot.documents)
        snapshot.hasPendingWrites = snapshot.hasPendingWrites || d.hasPendingWrites;
    return snapshot;
}

std::optional<QuerySnapshot> FirestoreStore::Impl::incrementalQueryView(Listener &l, Target &t) const
{
    const Query &query = *l.query;
    // The own writes that apply to the query's documents now, and the documents whose view
    // changed since the listener's last result: what the service changed, and the documents
    // of own writes that began or stopped applying (or were confirmed) meanwhile.
    std::map<const PendingWrite *, Target::AppliedWrite> applied;
    std::set<QString> pendingKeys;
    std::set<QString> touched = std::move(t.touched);
    t.touched.clear();
    for (const WritePtr &w : writes) {
        if (w->path().parent() != query.collection || !writeApplies(*w, t.readTime))
            continue;
        const QString key = w->path().toString();
        applied.emplace(w.get(), Target::AppliedWrite{w, w->acked, w->serverTime, key});
        if (!w->acked)
            pendingKeys.insert(key);
        auto before = t.appliedWrites.find(w.get());
        if (before == t.appliedWrites.end() || before->second.write.lock() != w || before->second.acked != w->acked
            || before->second.serverTime != w->serverTime)
            touched.insert(key);
    }
    for (const auto &[w, was] : t.appliedWrites) {
        auto now = applied.find(w);
        if (now == applied.end() || now->second.write.lock() != was.write.lock())
            touched.insert(was.key);
    }
    t.appliedWrites = std::move(applied);

    std::optional<QList<DocumentSnapshot>> updated;
    std::optional<QList<DocumentChange>> steps;
    // A full evaluation takes in whatever changed as a whole.
    const bool whole = std::exchange(t.wholeChanged, false);
    if (l.evaluated && !whole) {
        DocumentChanges changed;
        for (const QString &key : touched) {
            // As queryView has it: the service's document, or for one that only own writes
            // touch, what this client knows of it otherwise; then the own writes on top.
            const DocumentPath path(key);
            auto server = t.docs.find(key);
            bool written = false;
            for (const WritePtr &w : writes)
                written = written || (w->path().toString() == key && writeApplies(*w, t.readTime));
            DocState state = server != t.docs.end() ? DocState{DocState::Found, server->second}
                           : written                ? knownState(path, &t)
                                                    : DocState{DocState::Missing, {}};
            for (const WritePtr &w : writes)
                if (w->path().toString() == key && writeApplies(*w, t.readTime))
                    state = applyWrite(*w, std::move(state));
            changed.emplace(path, state.kind == DocState::Found ? std::optional<Map>(std::move(state.data)) : std::nullopt);
        }
        // The changed documents come with their pending flags; the others keep theirs from
        // the last result (a flag changes only with an own write, which touches its document).
        updated = updateQueryResult(query, *l.evaluated, changed, &steps,
                                    [&](const DocumentPath &p) { return pendingKeys.count(p.toString()) > 0; });
    }
    QuerySnapshot s;
    if (updated) {
        s.documents = std::move(*updated);
        // The steps lead from the last result to this one. Without metadata changes a state
        // that differs in pending flags alone is not told, so the last result told may not
        // be the last one worked out: the listener compares the lists then.
        if (options.includeMetadataChanges)
            s.changes = std::move(steps);
    } else {
        l.evaluated.reset();
        std::optional<QuerySnapshot> whole = queryView(query, t.docs, t.readTime, &t);
        if (!whole)
            return std::nullopt;
        s = std::move(*whole);
    }
    // Read through a const list: the documents stay shared with the kept result.
    const QList<DocumentSnapshot> &documents = s.documents;
    s.hasPendingWrites = !pendingKeys.empty()
        && std::any_of(documents.cbegin(), documents.cend(), [](const DocumentSnapshot &d) { return d.hasPendingWrites; });
    l.evaluated = s.documents;
    return s;
}

void FirestoreStore::Impl::deliver(const std::vector<ListenerPtr> &batch)
{
    const std::shared_ptr<ListenerRegistry> keep = registry; // the store may go in a callback
    keep->deliver(batch, [this](Listener &l) -> Outcome {
        auto found = targetOf.find(l.id);
        if (found == targetOf.end())
            return {};
        auto t = targets.find(found->second);
        if (t == targets.end() || !t->second.committed)
            return {};
        const bool fromCache = t->second.fromCache;
        if (l.document) {
            if (t->second.unknown.count(l.document->toString()))
                return {};
            DocumentSnapshot d = documentView(*l.document, knownState(*l.document, &t->second), t->second.readTime);
            d.fromCache = fromCache;
            return d;
        }
        std::optional<QuerySnapshot> s = incrementalQueryView(l, t->second);
        if (!s)
            return {};
        s->fromCache = fromCache;
        // Worked-out documents are not from the cache; only a state from it is marked (the
        // unmarked list stays shared with the kept result).
        if (fromCache) {
            for (DocumentSnapshot &d : s->documents)
                d.fromCache = true;
            if (s->changes)
                for (DocumentChange &c : *s->changes)
                    c.document.fromCache = true;
        }
        return *s;
    });
    // Listeners made by these callbacks (a list following each document it shows) start
    // from the cache in this same turn, so their rows are drawn with their state at once.
    if (!keep->isClosed() && sendFormedQueued)
        sendFormed();
}

void FirestoreStore::Impl::scheduleRaise()
{
    if (raiseQueued)
        return;
    raiseQueued = true;
    QMetaObject::invokeMethod(receiver.get(), [this] {
        raiseQueued = false;
        deliver(registry->listeners(true));
    }, Qt::QueuedConnection);
}

} // namespace zuvek::docstore
