#pragma once
// A store for tests: forwards every call to a real store, and on the test's word holds
// chosen calls at a gate until the test lets them go on, or refuses chosen calls the way the
// cloud database refuses a write its rules forbid. Gates make two operations overlap exactly
// where a test wants them to, without waiting for time to pass.

#include "support/testsupport.h"

#include "docstore/documentstore.h"

#include <deque>
#include <functional>
#include <memory>

namespace zuvek::test {

class GatedStore : public docstore::DocumentStore {
public:
    // The calls, as flags: a gate or a refusal names the calls it applies to.
    enum Call : unsigned {
        Get = 1,
        Query = 2,
        Set = 4,
        Merge = 8,
        Update = 16,
        Add = 32,
        Remove = 64,
        Commit = 128,
        Reads = Get | Query,
        Writes = Set | Merge | Update | Add | Remove | Commit,
    };
    // "get", "query", "set", "merge", "update", "add", "remove" or "commit".
    static QString nameOf(Call call);

    explicit GatedStore(docstore::DocumentStore &inner);
    ~GatedStore() override;

    // From now on, calls of `calls` wait before they reach the real store, each until the
    // test lets it go on.
    void hold(unsigned calls);
    // Lets the call that has waited longest go on; the others keep waiting.
    void releaseOne();
    // Lets every waiting call go on, in the order they came, and holds nothing more.
    void release();
    // Calls waiting now.
    int held() const { return int(waiting_.size()); }
    // Runs the event loop until at least `n` calls wait; false when they do not in time.
    bool waitForHeld(int n = 1);

    // The `nth` call of `calls` from now on (1: the next one) is refused.
    void refuseNth(unsigned calls, int nth);
    // Every call of `calls` is refused (0: none).
    void refuseAll(unsigned calls);
    // Refuses nothing more.
    void refuseNone();

    QCoro::Task<docstore::DocumentSnapshot> get(docstore::DocumentPath path) override;
    QCoro::Task<docstore::QuerySnapshot> query(docstore::Query query) override;
    QCoro::Task<> set(docstore::DocumentPath path, docstore::Map data) override;
    QCoro::Task<> setMerge(docstore::DocumentPath path, docstore::Map data) override;
    QCoro::Task<> update(docstore::DocumentPath path, docstore::FieldUpdates updates) override;
    using DocumentStore::update;
    QCoro::Task<docstore::DocumentPath> add(docstore::CollectionPath collection, docstore::Map data) override;
    QCoro::Task<> remove(docstore::DocumentPath path) override;
    // A batch passes as one call, named after its first write's path.
    QCoro::Task<> commit(QList<docstore::Write> writes) override;
    Subscription listen(docstore::DocumentPath path, DocumentCallback onSnapshot, ErrorCallback onError = {}) override;
    Subscription listen(docstore::Query query, QueryCallback onSnapshot, ErrorCallback onError = {}) override;

protected:
    // For stores that record what passes, called on the store's thread: a call arrived
    // (before any gate), the real store answered it, or it failed (refused here or by the
    // real store; the error is rethrown to the caller afterwards).
    virtual void started(Call call, const QString &path);
    virtual void finished(Call call, const QString &path);
    virtual void failed(Call call, const QString &path, const docstore::StoreError &error);
    // Whether the call is refused here (counting it towards refuseNth), and the error it
    // then fails with: "permission-denied" with the cloud database's text.
    virtual bool refuses(Call call, const QString &path);
    virtual docstore::StoreError refusal(Call call, const QString &path) const;

private:
    // Waits at the gate when `call` is held, then throws refusal() when it is refused.
    QCoro::Task<> pass(Call call, const QString &path);
    template<typename T>
    QCoro::Task<T> through(Call call, QString at, std::function<QCoro::Task<T>()> forward);

    docstore::DocumentStore &inner_;
    unsigned holding_ = 0;
    std::deque<std::shared_ptr<Gate>> waiting_;
    unsigned refusedCalls_ = 0;  // every call of these
    unsigned countedCalls_ = 0;  // the n-th call of these
    int untilRefusal_ = 0;       // calls of countedCalls_ still to pass before the refused one
};

// How a test hands a query result on to a list model: with the store's steps as given,
// without them (as a store that does not know them), or with steps that do not lead from the
// last result (each place one further on). The models must follow the results all the same.
enum class Steps { AsGiven, None, Misplaced };
docstore::QuerySnapshot withSteps(docstore::QuerySnapshot snapshot, Steps steps);

} // namespace zuvek::test
