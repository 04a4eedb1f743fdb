#pragma once
// The text a document's row holds (in the embedded store and in the cloud store's cache):
// its fields in the cloud database's wire form ({"name": {"stringValue": "x"}, ...}) as
// compact JSON, so documents move between the backends unchanged.

#include "docstore/value.h"

#include <QByteArray>
#include <QString>

namespace zuvek::docstore {

// The row text of `fields` (no write sentinels: they are resolved before a write is stored).
QByteArray storedForm(const Map &fields);

// The fields of a row read back. A row that is not JSON, holds an unreadable value or
// breaks the database's limits (written by a version that did not check, or damaged on
// disk) throws StoreError("data-loss") naming `path`.
Map parseStored(const QString &path, const QByteArray &text);

} // namespace zuvek::docstore
