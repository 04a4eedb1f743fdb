/*
 * Reads one field as text, using the fallback when the field is absent or not text.
 */
#include "fields.h"

namespace zuvek::data {

QString textOr(const docstore::Map &fields, const QString &field, const QString &fallback)
{
    return fields.value(field).toString(fallback);
}

} // namespace zuvek::data
