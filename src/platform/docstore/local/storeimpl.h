#pragma once
// The inside of the embedded store: its engine on the worker thread and the scheduling of
// its listeners (listening.cpp); the public calls are in localstore.cpp.

#include "localstore.h"

#include "engine.h"
#include "serialworker.h"

#include "docstore/listeners.h"
#include "docstore/mutations.h"

#include <QFileSystemWatcher>
#include <QTimer>

#include <atomic>
#include <memory>

namespace zuvek::docstore {

using local::Engine;
using local::JobResult;
using local::SerialWorker;

struct LocalStore::Impl {
    using Listener = ListenerRegistry::Listener;
    using ListenerPtr = ListenerRegistry::ListenerPtr;
    using Outcome = ListenerRegistry::Outcome;

    LocalStore *q = nullptr;
    Engine engine;
    std::shared_ptr<ListenerRegistry> registry = ListenerRegistry::create();
    std::unique_ptr<QFileSystemWatcher> watcher;
    std::unique_ptr<QTimer> poll;
    std::atomic<bool> checkQueued{false};
    std::atomic<bool> fullCheckWanted{false};
    SerialWorker worker; // last: its jobs use everything above

    ~Impl()
    {
        // Listeners end first; lock waits give up; the jobs still queued run (and fail fast if
        // they would wait) before the connection closes. Their results posted to the store
        // object are discarded with it.
        registry->close();
        engine.closing = true;
        poll.reset();
        watcher.reset();
        worker.finish();
    }

    // Runs `job` on the worker; the future holds its value or its exception.
    template<typename F>
    auto submit(F job)
    {
        return local::submitJob(worker, std::move(job));
    }

    void attach(LocalStore *store);
    void watchNotifyFile();

    // On the worker: a commit, then a look at the change log for this store's listeners.
    void commit(const DocumentPath &path, bool readCurrent, const Engine::Apply &apply);
    void commit(const std::vector<Engine::Step> &steps);
    // Every write but add: checks `write` before taking the write lock, commits it on the
    // worker and finishes with its outcome. Touches nothing of the store once it resumes.
    QCoro::Task<> submitWrite(Write write);
    // Several writes in one transaction, checked as submitWrite checks one.
    QCoro::Task<> submitBatch(QList<Write> writes);

    Subscription addListener(const ListenerPtr &listener);
    // Queues a look at the change log on the worker (from any thread); `full` also reads the
    // log when no other connection committed (after a commit of this store).
    void scheduleCheck(bool full);
    // On the worker: reads the log, reads the state of every listener it concerns and posts
    // the results to the store's thread.
    void runCheck(bool onlyIfDataChanged);
    Outcome evaluate(const Listener &l);
    // On the store's thread.
    void deliverResults(const std::vector<ListenerPtr> &listeners, const std::vector<Outcome> &outcomes, bool initial);
};

} // namespace zuvek::docstore
