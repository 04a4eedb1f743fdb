#pragma once
// Reading one field of a document as text, the way every reader takes its defaults: a
// text value as it is, anything else (absent, null, a number, a map) as the fallback.

#include "docstore/snapshot.h"

namespace zuvek::data {

QString textOr(const docstore::Map &fields, const QString &field, const QString &fallback);
inline QString textOr(const docstore::DocumentSnapshot &doc, const QString &field, const QString &fallback)
{
    return textOr(doc.data, field, fallback);
}

} // namespace zuvek::data
