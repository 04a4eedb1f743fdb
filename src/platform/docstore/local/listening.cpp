// The embedded store's listeners: each gets its first state from the worker, and every look
// at the change log (after an own commit, a file notification from another process, or the
// fallback poll) reads again the listeners the changes concern.

#include "storeimpl.h"

#include <QFileInfo>

namespace zuvek::docstore {

namespace {

// Fallback for missed file notifications (another folder type, a deleted notify file).
constexpr int kPollIntervalMs = 200;

// Results at least this long are freed on the worker once replaced.
constexpr qsizetype kFreeOnWorker = 256;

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
        std::vector<Outcome> outcome{evaluate(*listener, nullptr)};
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
    const std::vector<ListenerPtr> listeners = registry->listeners();
    // The changed documents that listeners follow are read with the log: a document
    // listener takes its document from there, and a query brings its last result up to
    // date with its collection's changes instead of reading the collection again.
    QSet<QString> followedDocuments, followedCollections;
    for (const ListenerPtr &l : listeners) {
        if (l->document)
            followedDocuments.insert(l->document->toString());
        else
            followedCollections.insert(l->query->collection.toString());
    }
    Engine::Changes changes;
    try {
        changes = engine.readChanges(onlyIfDataChanged, [&](const QString &path, const QString &collection) {
            return followedCollections.contains(collection) || followedDocuments.contains(path);
        });
    } catch (const StoreError &e) {
        // Busy or a passing I/O problem: the next notification or poll tries again.
        qCWarning(lcLocalStore) << "reading the change log failed:" << e.what();
        return;
    }
    if (!changes.any())
        return;

    // A collection's changes as a query applies them; none when one of them cannot be read
    // (a full evaluation leaves that document out and says so).
    std::map<QString, std::optional<DocumentChanges>> byCollection;
    const auto changesOf = [&](const QString &collection) -> const DocumentChanges * {
        auto [it, added] = byCollection.try_emplace(collection);
        if (added) {
            DocumentChanges found;
            for (const QString &path : changes.collections.value(collection)) {
                const auto current = changes.current.constFind(path);
                if (current == changes.current.cend())
                    return nullptr;
                found.emplace(current->path, current->exists ? std::optional<Map>(current->data) : std::nullopt);
            }
            it->second = std::move(found);
        }
        return it->second ? &*it->second : nullptr;
    };

    std::vector<ListenerPtr> affected;
    std::vector<Outcome> outcomes;
    for (const ListenerPtr &l : listeners) {
        const QString followed = l->document ? l->document->toString() : l->query->collection.toString();
        const bool hit = changes.everything
            || (l->document ? changes.documents.contains(followed) : changes.collections.contains(followed));
        if (!hit || !l->active)
            continue;
        affected.push_back(l);
        if (l->document && changes.current.contains(followed))
            outcomes.push_back(changes.current.value(followed));
        else
            outcomes.push_back(evaluate(*l, changes.everything ? nullptr : changesOf(followed)));
    }
    if (affected.empty())
        return;
    QMetaObject::invokeMethod(q, [this, affected = std::move(affected), outcomes = std::move(outcomes)] {
        deliverResults(affected, outcomes, false);
    }, Qt::QueuedConnection);
}

ListenerRegistry::Outcome LocalStore::Impl::evaluate(Listener &l, const DocumentChanges *changed)
{
    try {
        if (l.document)
            return engine.readDocument(*l.document);
        return ListenerRegistry::queryState(l, changed, [&] { return engine.runQuery(*l.query); });
    } catch (const StoreError &e) {
        return e;
    }
}

void LocalStore::Impl::deliverResults(const std::vector<ListenerPtr> &listeners, const std::vector<Outcome> &outcomes, bool initial)
{
    // A callback may destroy the store: the registry (held by deliver) stops telling anyone,
    // and nothing of the store is touched afterwards.
    std::shared_ptr<ListenerRegistry> keep = registry;
    keep->deliver(
        listeners,
        [&](Listener &l) -> Outcome {
            if (!initial && !l.delivered)
                return {}; // its first snapshot is still on its way and will be at least as new
            for (size_t i = 0; i < listeners.size(); ++i)
                if (listeners[i].get() == &l)
                    return outcomes[i];
            return {};
        },
        // A replaced result is freed on the worker, not document by document on this thread.
        [this](QuerySnapshot &&old) {
            if (old.documents.size() >= kFreeOnWorker)
                worker.post([old = std::move(old)] {});
        });
}

} // namespace zuvek::docstore
