#pragma once
// Listener bookkeeping shared by the stores: the registry of live listeners with their ids,
// the Subscription handles (which may outlive the store), and the delivery rule: a listener
// hears its first state, then only states that differ from the last one it was given; an
// error ends it. Each store decides what a listener's current state is.

#include "documentstore.h"

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <variant>
#include <vector>

namespace zuvek::docstore {

// Documents that changed: each one's new fields, or nullopt when it is gone.
using DocumentChanges = std::map<DocumentPath, std::optional<Map>>;

// The result of `query` after `changed`, worked out from its result `last` before them
// with the query evaluator's matching and order (changes to other collections do not
// count); nullopt when the changes alone cannot tell it: a result cut by the query's limit
// lost a place that a document never seen may take. Unchanged documents keep their
// snapshots from `last`, so the cost follows the changes, not the collection's size.
// `steps` (when given) receives the steps from `last` to the new result (see
// DocumentChange), or nullopt when they are too many to be worth telling one by one.
// `pending` (when given) tells which changed documents carry a write not yet confirmed
// (their hasPendingWrites); a document whose flag alone changed is a modified step.
std::optional<QList<DocumentSnapshot>> updateQueryResult(const Query &query, const QList<DocumentSnapshot> &last,
                                                         const DocumentChanges &changed,
                                                         std::optional<QList<DocumentChange>> *steps = nullptr,
                                                         const std::function<bool(const DocumentPath &)> &pending = {});

class ListenerRegistry : public std::enable_shared_from_this<ListenerRegistry> {
public:
    struct Listener {
        quint64 id = 0;
        // Exactly one of the two; neither changes after the listener was made, so a store's
        // worker thread may read them.
        std::optional<DocumentPath> document;
        std::optional<Query> query;
        DocumentStore::DocumentCallback onDocument;
        DocumentStore::QueryCallback onQuery;
        DocumentStore::ErrorCallback onError;
        std::atomic<bool> active{true};
        // On the store's thread only.
        bool delivered = false; // the first snapshot went out
        DocumentSnapshot lastDocument;
        QuerySnapshot lastQuery;
        // A query listener's last evaluated result, on the thread that evaluates it (see
        // queryState).
        std::optional<QList<DocumentSnapshot>> evaluated;
    };
    using ListenerPtr = std::shared_ptr<Listener>;

    // What a store found for a listener: nothing to tell now, its current state, or an error.
    using Outcome = std::variant<std::monostate, DocumentSnapshot, QuerySnapshot, StoreError>;

    // `includeMetadataChanges`: a state that differs from the last one only in
    // hasPendingWrites counts as a change.
    static std::shared_ptr<ListenerRegistry> create(bool includeMetadataChanges = false);

    static ListenerPtr documentListener(DocumentPath path, DocumentStore::DocumentCallback onSnapshot,
                                        DocumentStore::ErrorCallback onError);
    static ListenerPtr queryListener(Query query, DocumentStore::QueryCallback onSnapshot, DocumentStore::ErrorCallback onError);

    // Registers `listener` under a new id and returns the handle that ends it. Ending it by
    // the handle calls `onEnded` (see setOnEnded) while the registry is open.
    Subscription add(const ListenerPtr &listener);
    // Called with the id of a listener its handle ended (the cloud store stops its target).
    void setOnEnded(std::function<void(quint64 id)> onEnded);

    ListenerPtr find(quint64 id) const;
    // The registered listeners in the order they were added. Thread-safe.
    std::vector<ListenerPtr> listeners(bool onlyDelivered = false) const;
    bool empty() const;
    // Ends a listener without telling it.
    void remove(quint64 id);
    // Ends a listener with `error`.
    void fail(const ListenerPtr &listener, const StoreError &error);

    // Tells each listener of `batch`, in order, what `evaluate` finds for it, following the
    // delivery rule; a query state that carries its steps from the last one given is told
    // when it has any, without comparing the documents. A callback may end any listener or destroy the store (which closes the
    // registry): nothing more is evaluated or told after that. `retire` (when given) takes
    // each query state a listener held before its new one, to release it elsewhere: a large
    // result's last copy is freed document by document.
    void deliver(const std::vector<ListenerPtr> &batch, const std::function<Outcome(Listener &)> &evaluate,
                 const std::function<void(QuerySnapshot &&)> &retire = {});

    // A query listener's current state: its last evaluated result brought up to date with
    // `changed` where updateQueryResult can tell it, else `evaluate()` (which may throw);
    // without `changed` (the changes are not known) always `evaluate()`. The result is kept
    // for the next time. A state brought up to date carries its steps from the kept result
    // (QuerySnapshot::changes): a store hands every state on in order, so that the kept
    // result is the one its listener was given last. On the thread that evaluates the
    // listener.
    static QuerySnapshot queryState(Listener &l, const DocumentChanges *changed, const std::function<QuerySnapshot()> &evaluate);

    // The store is going away: every listener ends silently; handles outliving the store
    // end quietly.
    void close();
    bool isClosed() const { return closed_; }

private:
    explicit ListenerRegistry(bool includeMetadataChanges) : includeMetadataChanges_(includeMetadataChanges) {}
    void end(quint64 id);

    const bool includeMetadataChanges_;
    mutable std::mutex mutex_;
    std::map<quint64, ListenerPtr> items_;
    quint64 nextId_ = 1;
    std::function<void(quint64)> onEnded_;
    bool closed_ = false;
};

} // namespace zuvek::docstore
