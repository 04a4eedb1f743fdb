// The embedded store's listeners: each gets its first state from the worker, and every look
// at the change log (after an own commit, a file notification from another process, or the
// fallback poll) reads again the listeners the changes concern.

#include "storeimpl.h"

#include <QFileInfo>

namespace zuvek::docstore {

namespace {

// Fallback for missed file notifications (another folder type, a deleted notify file).
constexpr int kPollIntervalMs = 200;

} // namespace

void LocalStore::Impl::attach(LocalStore *store)
{
    q = store;
    watcher = std::make_unique<QFileSystemWatcher>();
    QObject::connect(watcher.get(), &QFileSystemWatcher::fileChanged, q, [this] { scheduleCheck(true); });
    watchNotifyFile();
    poll = std::make_unique<QTimer>();
    poll->setInterval(kPollIntervalMs);
    QObject::connect(poll.get(), &QTimer::timeout, q, [this] {
        if (registry->empty()) {
            poll->stop();
            return;
        }
        watchNotifyFile();
        scheduleCheck(false);
    });
}

void LocalStore::Impl::watchNotifyFile()
{
    if (watcher->files().isEmpty() && QFileInfo::exists(engine.notifyPath))
        watcher->addPath(engine.notifyPath);
}

Subscription LocalStore::Impl::addListener(const ListenerPtr &listener)
{
    const bool first = registry->empty();
    Subscription handle = registry->add(listener);
    if (first) {
        worker.post([this] {
            try {
                engine.startFollowing();
            } catch (const StoreError &e) {
                qCWarning(lcLocalStore) << e.what();
            }
        });
        poll->start();
    }
    // The first snapshot is read on the worker and always delivered from the event loop.
    worker.post([this, listener] {
        if (!listener->active)
            return;
        std::vector<Outcome> outcome{evaluate(*listener)};
        QMetaObject::invokeMethod(q, [this, listener, outcome = std::move(outcome)] {
            deliverResults({listener}, outcome, true);
        }, Qt::QueuedConnection);
    });
    return handle;
}

void LocalStore::Impl::scheduleCheck(bool full)
{
    if (full)
        fullCheckWanted = true;
    if (checkQueued.exchange(true))
        return;
    worker.post([this] {
        checkQueued = false;
        runCheck(!fullCheckWanted.exchange(false));
    });
}

void LocalStore::Impl::runCheck(bool onlyIfDataChanged)
{
    if (engine.closing || registry->empty())
        return;
    Engine::Changes changes;
    try {
        changes = engine.readChanges(onlyIfDataChanged);
    } catch (const StoreError &e) {
        // Busy or a passing I/O problem: the next notification or poll tries again.
        qCWarning(lcLocalStore) << "reading the change log failed:" << e.what();
        return;
    }
    if (!changes.any())
        return;
    std::vector<ListenerPtr> affected;
    std::vector<Outcome> outcomes;
    for (const ListenerPtr &l : registry->listeners()) {
        const bool hit = changes.everything
            || (l->document && changes.documents.contains(l->document->toString()))
            || (l->query && changes.collections.contains(l->query->collection.toString()));
        if (!hit || !l->active)
            continue;
        affected.push_back(l);
        outcomes.push_back(evaluate(*l));
    }
    if (affected.empty())
        return;
    QMetaObject::invokeMethod(q, [this, affected = std::move(affected), outcomes = std::move(outcomes)] {
        deliverResults(affected, outcomes, false);
    }, Qt::QueuedConnection);
}

ListenerRegistry::Outcome LocalStore::Impl::evaluate(const Listener &l)
{
    try {
        if (l.document)
            return engine.readDocument(*l.document);
        return engine.runQuery(*l.query);
    } catch (const StoreError &e) {
        return e;
    }
}

void LocalStore::Impl::deliverResults(const std::vector<ListenerPtr> &listeners, const std::vector<Outcome> &outcomes, bool initial)
{
    // A callback may destroy the store: the registry (held by deliver) stops telling anyone,
    // and nothing of the store is touched afterwards.
    std::shared_ptr<ListenerRegistry> keep = registry;
    keep->deliver(listeners, [&](Listener &l) -> Outcome {
        if (!initial && !l.delivered)
            return {}; // its first snapshot is still on its way and will be at least as new
        for (size_t i = 0; i < listeners.size(); ++i)
            if (listeners[i].get() == &l)
                return outcomes[i];
        return {};
    });
}

} // namespace zuvek::docstore
