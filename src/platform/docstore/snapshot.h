#pragma once
#include "path.h"
#include "value.h"

#include <QList>

#include <optional>

namespace zuvek::docstore {

struct DocumentSnapshot {
    DocumentPath path;
    bool exists = false;
    Map data;                  // empty when !exists
    bool hasPendingWrites = false; // a local write not yet confirmed by the server
    // Read from the cloud store's local cache, not (yet) confirmed by the service; the
    // embedded store never sets it.
    bool fromCache = false;

    QString id() const { return path.id(); }
    Value get(const QString &dottedField) const;
    bool operator==(const DocumentSnapshot &) const = default;
};

// One step from a query's earlier result to its next one. The steps of a result are applied
// in their order to the earlier result's list: a removed document leaves the list at
// `oldIndex`; an added one enters at `newIndex`; a modified one leaves at `oldIndex` and
// enters again, with its new fields, at `newIndex` (the same place unless it moved). Each
// index counts in the list as the steps before it left it.
struct DocumentChange {
    enum class Type { Added, Modified, Removed };
    Type type = Type::Added;
    DocumentSnapshot document; // as it is now; a removed one as it was
    qsizetype oldIndex = -1;   // -1 for an added document
    qsizetype newIndex = -1;   // -1 for a removed document
    bool operator==(const DocumentChange &) const = default;
};

struct QuerySnapshot {
    QList<DocumentSnapshot> documents; // all exist
    bool hasPendingWrites = false;
    bool fromCache = false; // as DocumentSnapshot::fromCache
    // How `documents` differs from the result this listener was given before, where the
    // store knows it: applying the steps to that result gives `documents`. nullopt when it is
    // not known (a first result, a result read in full): compare the documents instead.
    std::optional<QList<DocumentChange>> changes;
    bool operator==(const QuerySnapshot &) const = default;
};

} // namespace zuvek::docstore
