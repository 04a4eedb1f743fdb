#include "query.h"
#include "storeerror.h"

#include <algorithm>

namespace zuvek::docstore {

void validateQuery(const Query &q)
{
    auto invalid = [](const QString &m) { return StoreError(QStringLiteral("invalid-argument"), m); };
    auto checkField = [&](const FieldPath &f) {
        if (f.isEmpty() || std::any_of(f.cbegin(), f.cend(), [](const QString &s) { return s.isEmpty(); }))
            throw invalid(QStringLiteral("query field \"%1\" is not a field path").arg(f.join(QLatin1Char('.'))));
    };
    if (q.where) {
        checkField(q.where->field);
        if (q.where->value.isSentinel())
            throw invalid(QStringLiteral("a query cannot compare with a write sentinel"));
    }
    if (q.orderByDesc)
        checkField(*q.orderByDesc);
    if (q.limit && *q.limit <= 0)
        throw invalid(QStringLiteral("a query limit must be positive"));
}

int compareDocumentIds(QStringView a, QStringView b)
{
    return compareStrings(a, b);
}

} // namespace zuvek::docstore
