#pragma once
// The embedded document store: one SQLite file (<data dir>/zuvek.db) shared by every
// process on the machine (app, zuvekctl, simulators). Documents are kept in the cloud
// database's JSON value encoding. A commit in one process reaches the listeners of all
// others through a change log, woken by file notifications and a fallback poll.
//
// All SQLite work (reads, commits, the change log, waiting for another process's lock) runs
// on one worker thread owned by the store; the coroutines resume and the listeners are
// called on the thread that owns the store, which never waits for the file.

#include "docstore/documentstore.h"

#include <QString>
#include <memory>

namespace zuvek::docstore {

class LocalStore : public DocumentStore {
    Q_OBJECT
public:
    // Opens or creates <dataDir>/zuvek.db (creating dataDir as needed) and waits until it is
    // ready. A damaged file or one that is not ours throws StoreError("failed-precondition")
    // with a message naming the file; such a file is never modified.
    static std::unique_ptr<LocalStore> open(const QString &dataDir, QObject *parent = nullptr);
    // Waits for the SQLite work already started; operations still waiting for another
    // process's lock give up ("cancelled"). Listeners hear nothing more.
    ~LocalStore() override;

    QString filePath() const;

    QCoro::Task<DocumentSnapshot> get(DocumentPath path) override;
    QCoro::Task<QuerySnapshot> query(Query query) override;
    QCoro::Task<> set(DocumentPath path, Map data) override;
    QCoro::Task<> setMerge(DocumentPath path, Map data) override;
    QCoro::Task<> update(DocumentPath path, FieldUpdates updates) override;
    using DocumentStore::update;
    QCoro::Task<DocumentPath> add(CollectionPath collection, Map data) override;
    QCoro::Task<> remove(DocumentPath path) override;
    QCoro::Task<> commit(QList<Write> writes) override;

    Subscription listen(DocumentPath path, DocumentCallback onSnapshot, ErrorCallback onError = {}) override;
    Subscription listen(Query query, QueryCallback onSnapshot, ErrorCallback onError = {}) override;

private:
    struct Impl;
    explicit LocalStore(std::unique_ptr<Impl> impl, QObject *parent);
    std::unique_ptr<Impl> d;
};

} // namespace zuvek::docstore
