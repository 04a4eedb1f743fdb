/*
 * Reads one dotted field, giving an empty Value when absent.
 */
#include "snapshot.h"

namespace zuvek::docstore {

Value DocumentSnapshot::get(const QString &dottedField) const
{
    const Value *v = lookup(data, parseFieldPath(dottedField));
    return v ? *v : Value();
}

} // namespace zuvek::docstore
