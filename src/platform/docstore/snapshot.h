#pragma once
#include "path.h"
#include "value.h"

#include <QList>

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

struct QuerySnapshot {
    QList<DocumentSnapshot> documents; // all exist
    bool hasPendingWrites = false;
    bool fromCache = false; // as DocumentSnapshot::fromCache
    bool operator==(const QuerySnapshot &) const = default;
};

} // namespace zuvek::docstore
