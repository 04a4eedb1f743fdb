#pragma once
// The document database as the app uses it. Two implementations: the embedded SQLite
// store (local/) and the cloud database (firestore/).

#include "path.h"
#include "query.h"
#include "snapshot.h"
#include "storeerror.h"
#include "util/subscription.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <functional>

namespace zuvek::docstore {

using FieldUpdates = QList<std::pair<FieldPath, Value>>;

// One write of a document, as the store's write operations describe it.
struct Write {
    enum Kind { Set, Merge, Update, Delete };
    Kind kind = Set;
    DocumentPath path;
    Map data;             // Set and Merge
    FieldUpdates updates; // Update

    static Write set(DocumentPath path, Map data) { return {Set, std::move(path), std::move(data), {}}; }
    static Write merge(DocumentPath path, Map data) { return {Merge, std::move(path), std::move(data), {}}; }
    static Write update(DocumentPath path, FieldUpdates updates) { return {Update, std::move(path), {}, std::move(updates)}; }
    static Write remove(DocumentPath path) { return {Delete, std::move(path), {}, {}}; }
};

// The most writes one commit takes (the cloud database's limit, kept by both stores).
inline constexpr int kMaxBatchWrites = 500;

class DocumentStore : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~DocumentStore() override = default;

    using DocumentCallback = std::function<void(const DocumentSnapshot &)>;
    using QueryCallback = std::function<void(const QuerySnapshot &)>;
    using ErrorCallback = std::function<void(const StoreError &)>;

    // Every operation throws StoreError on failure.
    virtual QCoro::Task<DocumentSnapshot> get(DocumentPath path) = 0;
    virtual QCoro::Task<QuerySnapshot> query(Query query) = 0;
    // Create or overwrite: afterwards the document holds exactly `data`.
    virtual QCoro::Task<> set(DocumentPath path, Map data) = 0;
    // Create or merge: only the given fields (nested maps merged) are written.
    virtual QCoro::Task<> setMerge(DocumentPath path, Map data) = 0;
    // Update fields of an existing document ("not-found" when it does not exist).
    virtual QCoro::Task<> update(DocumentPath path, FieldUpdates updates) = 0;
    // Adds a document with a generated 20-character id and returns its path.
    virtual QCoro::Task<DocumentPath> add(CollectionPath collection, Map data) = 0;
    // Deletes the document; its subcollections stay.
    virtual QCoro::Task<> remove(DocumentPath path) = 0;
    // Commits `writes` at once: every one of them or none, in order (a later write of the
    // same document sees the earlier ones), with one commit time for their server
    // timestamps. For independent writes of one action (a bulk import): one transaction on
    // the embedded store, one Commit call on the cloud. At most kMaxBatchWrites writes
    // ("invalid-argument" otherwise); an empty batch does nothing.
    virtual QCoro::Task<> commit(QList<Write> writes) = 0;

    // Live listeners: the current state first, then every change, always delivered
    // asynchronously on this object's thread. An error ends the listener.
    virtual Subscription listen(DocumentPath path, DocumentCallback onSnapshot, ErrorCallback onError = {}) = 0;
    virtual Subscription listen(Query query, QueryCallback onSnapshot, ErrorCallback onError = {}) = 0;

    // Convenience: update with dotted field names.
    QCoro::Task<> update(DocumentPath path, std::initializer_list<std::pair<QString, Value>> fields);

    // Firestore-style random document id (20 characters of [A-Za-z0-9]).
    static QString generateId();
};

} // namespace zuvek::docstore
