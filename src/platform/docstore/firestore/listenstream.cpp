// The cloud store's Listen stream: opening it with a token, reconnecting with backoff, and
// the messages it receives, gathered per target until the stream is consistent.

#include "storeimpl.h"

#include <QCoro/QCoroTask>
#include <QPointer>

namespace zuvek::docstore {

// Opens a stream only when none is open or starting, when there are targets, and when no reconnect
// delay is running, so a closed stream waits out its backoff.
void FirestoreStore::Impl::ensureStream()
{
    if (stream || streamStarting || targets.empty() || reconnectTimer.isActive())
        return;
    startStream();
}

// The token fetch may suspend. By the time it resumes, the store may be gone, another stream may
// be open, or every target may have ended, and each of these cases is checked. streamStarting
// keeps ensureStream from starting a second one in the meantime.
QCoro::Task<> FirestoreStore::Impl::startStream()
{
    streamStarting = true;
    QPointer<FirestoreStore> self(q);
    // The forced refresh is used up by this one fetch; onClosed sets it again after an
    // UNAUTHENTICATED close.
    const bool force = std::exchange(forceTokenRefresh, false);
    QCoro::Task<QString> pending = fetchToken(force);
    const QString token = co_await std::move(pending);
    if (!self)
        co_return;
    streamStarting = false;
    if (stream || targets.empty())
        co_return;
    streamToken = token;
    // Both handlers compare against the current generation. onClosed and every new stream raise
    // it, so messages or a close from an earlier stream that are still queued on the receiver's
    // thread are dropped.
    const quint64 generation = ++streamGeneration;
    // The first message of this stream resets the backoff (see onMessage).
    streamHeardFrom = false;
    ++streamsOpened;
    stream = grpc->listen(
        metadata(token), receiver.get(),
        [this, generation](v1::ListenResponse m) {
            if (generation == streamGeneration)
                receive(m);
        },
        [this, generation](RpcStatus s) {
            if (generation == streamGeneration)
                onClosed(s);
        });
    // Every target not marked forming is added again on the new stream.
    for (auto &[id, t] : targets)
        if (!t.forming)
            sendAdd(t);
}

// When the fetched token differs from the stream's, the stream is cancelled with restartWanted
// set, so onClosed reopens it at once without backoff.
QCoro::Task<> FirestoreStore::Impl::listenAgainIfTokenChanged()
{
    QPointer<FirestoreStore> self(q);
    const quint64 generation = streamGeneration;
    QCoro::Task<QString> pending = fetchToken(false);
    const QString token = co_await std::move(pending);
    // A stream opened since asked for its own token.
    if (!self || !stream || generation != streamGeneration || restartWanted || token == streamToken)
        co_return;
    restartWanted = true;
    stream->cancel();
}

// State that only means something on this stream is dropped: gathered changes, the current flag,
// tokens not yet made consistent and unanswered requests. resumeToken is kept so that adding a
// target again resumes it.
void FirestoreStore::Impl::onClosed(const RpcStatus &status)
{
    stream.reset();
    stallChecks.reset();
    ++streamGeneration;
    for (auto &[id, t] : targets) {
        t.current = false;
        t.changes.clear();
        t.resetPending = false;
        t.pendingToken.clear();
        t.unacknowledged = 0;
    }
    // A restart that was asked for reopens the stream at once, with no backoff and no forced token
    // refresh.
    if (std::exchange(restartWanted, false)) {
        ensureStream();
        return;
    }
    if (status.code == grpc::StatusCode::UNAUTHENTICATED)
        forceTokenRefresh = true;
    if (targets.empty())
        return;
    // The delay grows with each close that follows without any message in between, because the
    // first message of a stream resets the backoff.
    const int delay = backoff.nextDelayMs();
    qCInfo(lcFirestore) << "listen stream ended (" << statusCodeName(status.code) << status.message
                        << "); reconnecting in" << delay << "ms";
    reconnectTimer.start(delay);
}

// A message that cannot be read cancels the stream. The close then follows through onClosed with
// backoff, and the targets resume from their last consistent token.
void FirestoreStore::Impl::receive(const v1::ListenResponse &m)
{
    try {
        onMessage(m);
    } catch (const StoreError &e) {
        qCWarning(lcFirestore).noquote() << "unreadable listen message:" << e.message() << "- opening the stream again";
        if (stream)
            stream->cancel();
    }
}

void FirestoreStore::Impl::onMessage(const v1::ListenResponse &m)
{
    // A first message shows that the connection works, so the next failure starts again from the
    // shortest delay.
    if (!streamHeardFrom) {
        streamHeardFrom = true;
        backoff.reset();
    }
    if (lcFirestore().isDebugEnabled()) {
        // The message's kind and targets; documents' contents and resume tokens stay out.
        if (m.has_target_change())
            qCDebug(lcFirestore) << "target change" << int(m.target_change().target_change_type()) << "targets"
                                 << QList<int>(m.target_change().target_ids().begin(), m.target_change().target_ids().end())
                                 << "read time"
                                 << (m.target_change().has_read_time() ? fromProto(m.target_change().read_time()).toRfc3339()
                                                                       : QStringLiteral("none"));
        else if (m.has_document_change())
            qCDebug(lcFirestore) << "document change" << QString::fromStdString(m.document_change().document().name())
                                 << "updated" << fromProto(m.document_change().document().update_time()).toRfc3339() << "targets"
                                 << QList<int>(m.document_change().target_ids().begin(), m.document_change().target_ids().end())
                                 << "removed from"
                                 << QList<int>(m.document_change().removed_target_ids().begin(),
                                               m.document_change().removed_target_ids().end());
        else if (m.has_filter())
            qCDebug(lcFirestore) << "existence filter" << m.filter().target_id() << m.filter().count();
        else
            qCDebug(lcFirestore) << "document removed or deleted";
    }
    // Records when each target was last heard from before the message is applied.
    markHeard(m);
    switch (m.response_type_case()) {
    case v1::ListenResponse::kTargetChange:
        onTargetChange(m.target_change());
        break;
    case v1::ListenResponse::kDocumentChange: {
        const v1::DocumentChange &c = m.document_change();
        // Names that do not map to a path of this database are skipped.
        const auto path = names.pathOf(c.document().name());
        if (!path)
            break;
        const QString key = path->toString();
        const Map data = fromProto(c.document().fields());
        const Timestamp version = fromProto(c.document().update_time());
        // changes maps a document key to its new data, or to nullopt when the document is gone. A
        // target takes the change only if takesVersion accepts that version for the key.
        for (int id : c.target_ids())
            if (Target *t = following(id); t && t->takesVersion(key, version))
                t->changes[key] = data;
        for (int id : c.removed_target_ids())
            if (Target *t = following(id); t && t->takesVersion(key, version))
                t->changes[key] = std::nullopt;
        break;
    }
    case v1::ListenResponse::kDocumentDelete:
        // Without a read time, the default Timestamp is used.
        removeFromTargets(m.document_delete().document(), m.document_delete().removed_target_ids(),
                          m.document_delete().has_read_time() ? fromProto(m.document_delete().read_time()) : Timestamp{});
        break;
    case v1::ListenResponse::kDocumentRemove:
        removeFromTargets(m.document_remove().document(), m.document_remove().removed_target_ids(),
                          m.document_remove().has_read_time() ? fromProto(m.document_remove().read_time()) : Timestamp{});
        break;
    case v1::ListenResponse::kFilter:
        onExistenceFilter(m.filter());
        break;
    case v1::ListenResponse::RESPONSE_TYPE_NOT_SET:
        break;
    }
}

// Only target changes and document changes count as hearing a target; deletes, removes and filters
// do not. Ids that match no target are ignored, and a target change with no ids marks nothing.
void FirestoreStore::Impl::markHeard(const v1::ListenResponse &m)
{
    auto mark = [this](const google::protobuf::RepeatedField<int32_t> &ids) {
        for (int id : ids)
            if (auto t = targets.find(id); t != targets.end())
                t->second.heardAtMs = clock->nowMs();
    };
    if (m.has_target_change())
        mark(m.target_change().target_ids());
    else if (m.has_document_change()) {
        mark(m.document_change().target_ids());
        mark(m.document_change().removed_target_ids());
    }
}

void FirestoreStore::Impl::removeFromTargets(const std::string &name, const google::protobuf::RepeatedField<int32_t> &ids, Timestamp at)
{
    const auto path = names.pathOf(name);
    if (!path)
        return;
    const QString key = path->toString();
    for (int id : ids)
        if (Target *t = following(id); t && t->takesVersion(key, at))
            t->changes[key] = std::nullopt;
}

// The service's count is compared with the count the target would have after its gathered changes.
// If they match, nothing happens; otherwise the target is removed and added again without a resume
// token.
void FirestoreStore::Impl::onExistenceFilter(const v1::ExistenceFilter &f)
{
    Target *followed = following(f.target_id());
    if (!followed)
        return;
    Target &t = *followed;
    // For example, 5 documents here against 4 at the service means one deletion was missed.
    if (t.countAfterChanges() == size_t(f.count()))
        return;
    // Documents were deleted or left the target while this client did not follow it:
    // listen again from scratch; the state shown stays until the new one is complete.
    qCInfo(lcFirestore) << "target" << t.id << "is out of step (" << t.countAfterChanges() << "documents here," << f.count()
                        << "at the service); listening again";
    if (!stream)
        return;
    v1::ListenRequest r;
    r.set_database(names.database());
    r.set_remove_target(t.id);
    stream->send(std::move(r));
    ++t.unacknowledged;
    t.resumeToken.clear();
    sendAdd(t);
}

void FirestoreStore::Impl::onTargetChange(const v1::TargetChange &c)
{
    // Only a REMOVE that carries a cause with a non-OK code counts as a refusal.
    const bool refused = c.target_change_type() == v1::TargetChange::REMOVE && c.has_cause()
        && grpc::StatusCode(c.cause().code()) != grpc::StatusCode::OK;
    // Acknowledgements first: they count down the requests still unanswered.
    if (c.target_change_type() == v1::TargetChange::ADD || (c.target_change_type() == v1::TargetChange::REMOVE && !refused)) {
        for (int id : c.target_ids())
            if (auto t = targets.find(id); t != targets.end() && t->second.unacknowledged > 0)
                --t->second.unacknowledged;
    }
    std::vector<int> ids = idsOf(c.target_ids());
    // ids keeps only the targets that are followed; the refusal loop below instead walks every id
    // in the message.
    std::erase_if(ids, [&](int id) { return !following(id); });
    switch (c.target_change_type()) {
    case v1::TargetChange::REMOVE:
        if (refused) {
            // A refusal ends the listener whichever registration it answers.
            const QString message = QString::fromStdString(c.cause().message());
            const StoreError error(statusCodeName(grpc::StatusCode(c.cause().code())),
                                   message.isEmpty() ? QStringLiteral("the listener was ended by the service") : message);
            // The shared pointer keeps the registry alive, and the loop stops once a callback has
            // closed it.
            const std::shared_ptr<ListenerRegistry> keep = registry; // an error callback may close the store
            for (int id : idsOf(c.target_ids())) {
                // Documents followed together are refused together: each is followed on its
                // own again, so that only the listeners of a refused one hear it.
                if (auto t = targets.find(id); t != targets.end() && t->second.documents.size() > 1) {
                    splitTarget(id);
                    continue;
                }
                failTarget(id, error);
                if (keep->isClosed())
                    return;
            }
        }
        return;
    case v1::TargetChange::CURRENT:
        for (int id : ids)
            targets.at(id).current = true;
        break;
    case v1::TargetChange::RESET:
        // The service is about to send the whole result again, so what was gathered is dropped and
        // resetPending tells onConsistentSnapshot to rebuild docs from the changes.
        for (int id : ids) {
            Target &t = targets.at(id);
            t.changes.clear();
            t.resetPending = true;
            t.current = false;
        }
        break;
    case v1::TargetChange::ADD:
    case v1::TargetChange::NO_CHANGE:
    default:
        break;
    }
    // The token stays pending until a consistent snapshot promotes it, so a reconnect never
    // resumes past a state the listeners have not seen.
    if (!c.resume_token().empty()) {
        const QByteArray token(c.resume_token().data(), qsizetype(c.resume_token().size()));
        for (int id : ids)
            targets.at(id).pendingToken = token;
    }
    // A NO_CHANGE with no target ids and a read time marks every target as consistent at that
    // time.
    if (c.target_change_type() == v1::TargetChange::NO_CHANGE && c.target_ids().empty() && c.has_read_time())
        onConsistentSnapshot(fromProto(c.read_time()));
}

void FirestoreStore::Impl::onConsistentSnapshot(Timestamp readTime)
{
    for (auto &[id, t] : targets) {
        if (!t.current)
            continue;
        TargetSave save;
        const bool reset = std::exchange(t.resetPending, false);
        // The whole result is taken (and saved) the first time and over a state from the
        // cache; then what changed.
        const bool whole = t.fromCache || !t.committed;
        save.replaced = whole;
        if (whole)
            t.wholeChanged = true;
        if (reset) {
            // The service sent the whole result again (the emulator does so at every change
            // of a query's result): what changed is what differs from the state held.
            std::map<QString, Map> next;
            // For example, held {a:1, b:2} and resent {a:1, c:3}: next becomes {a, c}, and b
            // (gone) and c (new) are marked changed, while a is not.
            for (auto &[key, change] : t.changes)
                if (change)
                    next.emplace(key, std::move(*change));
            if (!whole) {
                for (const auto &[key, data] : t.docs)
                    if (auto now = next.find(key); now == next.end() || now->second != data)
                        save.changed.insert(key);
                for (const auto &[key, data] : next)
                    if (!t.docs.count(key))
                        save.changed.insert(key);
                t.touched.insert(save.changed.begin(), save.changed.end());
            }
            t.docs = std::move(next);
        } else {
            for (auto &[key, change] : t.changes) {
                save.changed.insert(key);
                t.touched.insert(key);
                if (change)
                    t.docs[key] = std::move(*change);
                else
                    t.docs.erase(key);
            }
        }
        t.changes.clear();
        t.committed = true;
        t.fromCache = false;
        t.unknown.clear();
        t.readTime = readTime;
        if (!t.pendingToken.isEmpty())
            t.resumeToken = std::exchange(t.pendingToken, {});
        // Accumulates across snapshots until the next save, and replaced stays set once any
        // snapshot sets it.
        if (cache) {
            Unsaved &u = unsaved[id];
            u.replaced = u.replaced || save.replaced;
            u.changed.merge(save.changed);
        }
    }
    // Drops acknowledged writes committed at or before the read time, unless some target covering
    // the path is not current yet. For example, a write committed at 5 with a read time of 7 is
    // dropped once every covering target is current.
    std::erase_if(writes, [&](const WritePtr &w) {
        if (!w->acked || w->commitTime > readTime)
            return false;
        for (const auto &[id, t] : targets)
            if (t.covers(w->path()) && !t.current)
                return false;
        return true;
    });
    // Listener callbacks may destroy the store, so the pointer is checked before saving.
    QPointer<FirestoreStore> self(q);
    deliver(registry->listeners(false));
    if (self && !unsaved.empty())
        saveSoon(); // (the store saves what is unsaved when it closes in a callback)
}

} // namespace zuvek::docstore
