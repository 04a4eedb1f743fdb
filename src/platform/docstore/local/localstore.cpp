/*
 * Implements LocalStore's public calls on top of Impl: each packs its work into a lambda for the
 * worker, awaits the resulting future and rethrows the worker's exception through take(). Writes
 * are checked on the calling thread, turned into Engine steps and committed by Impl::commit.
 * Impl::commit then schedules a full look at the change log so this process's own listeners see
 * the commit. open is the one call that blocks, waiting for the file to be opened and accepted on
 * the worker before a store exists.
 */
#include "storeimpl.h"

#include "docstore/mutations.h"

#include <QCoro/QCoroFuture>

namespace zuvek::docstore {

void LocalStore::Impl::commit(const DocumentPath &path, bool readCurrent, const Engine::Apply &apply)
{
    engine.commit(path, readCurrent, apply);
    // Runs only after a successful commit; a throwing engine.commit skips the check.
    scheduleCheck(true);
}

void LocalStore::Impl::commit(const std::vector<Engine::Step> &steps)
{
    engine.commit(steps);
    scheduleCheck(true);
}

// ---- LocalStore ----

std::unique_ptr<LocalStore> LocalStore::open(const QString &dataDir, QObject *parent)
{
    auto impl = std::make_unique<Impl>();
    // Opening waits for the result: a file that cannot be used is refused right here. The
    // connection is made and set up on the worker, as all later SQLite work is.
    Engine *engine = &impl->engine;
    QFuture<JobResult<std::monostate>> opened = impl->submit([engine, dataDir] { engine->openFile(dataDir); });
    // The calling thread blocks here; take() rethrows a refusal from openFile, so no store is made
    // for a rejected file.
    opened.waitForFinished();
    opened.result().take();
    return std::unique_ptr<LocalStore>(new LocalStore(std::move(impl), parent));
}

LocalStore::LocalStore(std::unique_ptr<Impl> impl, QObject *parent) : DocumentStore(parent), d(std::move(impl))
{
    // attach needs the constructed store as context object for the watcher, timer and queued
    // deliveries.
    d->attach(this);
}

LocalStore::~LocalStore() = default;

QString LocalStore::filePath() const
{
    return d->engine.file;
}

// The coroutines below hand their work to the worker and touch nothing of the store once
// they resume: the store may have been destroyed meanwhile.

QCoro::Task<DocumentSnapshot> LocalStore::get(DocumentPath path)
{
    // Only the engine pointer goes to the worker; the coroutine itself uses nothing but result
    // after co_await.
    Engine *engine = &d->engine;
    QFuture<JobResult<DocumentSnapshot>> job = d->submit([engine, path] { return engine->readDocument(path); });
    JobResult<DocumentSnapshot> result = co_await job;
    co_return result.take();
}

QCoro::Task<QuerySnapshot> LocalStore::query(Query query)
{
    // A bad query throws here, before any job is queued.
    validateQuery(query);
    Engine *engine = &d->engine;
    QFuture<JobResult<QuerySnapshot>> job = d->submit([engine, query] { return engine->runQuery(query); });
    JobResult<QuerySnapshot> result = co_await job;
    co_return result.take();
}

QCoro::Task<> LocalStore::Impl::submitWrite(Write write)
{
    return submitBatch(QList<Write>{std::move(write)});
}

QCoro::Task<> LocalStore::Impl::submitBatch(QList<Write> writes)
{
    // Refuses bad input before taking the write lock.
    mutation::checkBatch(writes);
    // Each Set is checked as the document it would become, with a default commit time, so limit
    // errors come before the write lock.
    for (const Write &write : writes)
        if (write.kind == Write::Set)
            mutation::checkLimits(mutation::applySet(write.data, {}), true);
    // An empty batch ends without a job or a change-log check.
    if (writes.isEmpty())
        co_return;
    QFuture<JobResult<std::monostate>> job = submit([this, writes = std::move(writes)] {
        std::vector<Engine::Step> steps;
        steps.reserve(size_t(writes.size()));
        for (const Write &write : writes) {
            // Merge and Update build on the stored fields; Set and Delete do not read them.
            const bool readCurrent = write.kind == Write::Merge || write.kind == Write::Update;
            // The step holds write by reference into the job's own list, which lives until commit
            // returns.
            steps.push_back({write.path, readCurrent,
                             [&write](const Map *current, Timestamp now) { return mutation::apply(write, current, now); }});
        }
        commit(steps);
    });
    JobResult<std::monostate> result = co_await job;
    // A commit failure is rethrown to the awaiting caller here.
    result.take();
}

// Every write but add goes through one path (Impl::submitWrite); these only describe the write.

QCoro::Task<> LocalStore::set(DocumentPath path, Map data)
{
    return d->submitWrite(Write{Write::Set, std::move(path), std::move(data), {}});
}

QCoro::Task<> LocalStore::setMerge(DocumentPath path, Map data)
{
    return d->submitWrite(Write{Write::Merge, std::move(path), std::move(data), {}});
}

QCoro::Task<> LocalStore::update(DocumentPath path, FieldUpdates updates)
{
    return d->submitWrite(Write{Write::Update, std::move(path), {}, std::move(updates)});
}

QCoro::Task<> LocalStore::remove(DocumentPath path)
{
    return d->submitWrite(Write{Write::Delete, std::move(path), {}, {}});
}

QCoro::Task<> LocalStore::commit(QList<Write> writes)
{
    return d->submitBatch(std::move(writes));
}

QCoro::Task<DocumentPath> LocalStore::add(CollectionPath collection, Map data)
{
    mutation::checkLimits(mutation::applySet(data, {}), true);
    Impl *impl = d.get();
    QFuture<JobResult<DocumentPath>> job = d->submit([impl, collection, data] {
        struct IdTaken {};
        // Up to five ids are tried; only a collision with an existing document retries, and other
        // errors propagate.
        for (int attempt = 1;; ++attempt) {
            const DocumentPath path = collection.document(generateId());
            try {
                impl->commit(path, false, [&](const Map *current, Timestamp now) -> std::optional<Map> {
                    if (current)
                        throw IdTaken{}; // rolls back; another id is drawn
                    return mutation::applySet(data, now);
                });
                return path;
            } catch (const IdTaken &) {
                // Example: four taken ids retry, and the fifth collision gives up.
                if (attempt == 5)
                    throw StoreError(QStringLiteral("internal"), QStringLiteral("could not find an unused document id"));
            }
        }
    });
    JobResult<DocumentPath> result = co_await job;
    co_return result.take();
}

Subscription LocalStore::listen(DocumentPath path, DocumentCallback onSnapshot, ErrorCallback onError)
{
    return d->addListener(ListenerRegistry::documentListener(std::move(path), std::move(onSnapshot), std::move(onError)));
}

Subscription LocalStore::listen(Query query, QueryCallback onSnapshot, ErrorCallback onError)
{
    return d->addListener(ListenerRegistry::queryListener(std::move(query), std::move(onSnapshot), std::move(onError)));
}

} // namespace zuvek::docstore
