/*
 * Checks that a query is well formed and decides, document by document, whether it belongs to the
 * result. selectDocuments and queryOrdersBefore in the header build on these pieces.
 */
#include "query.h"
#include "storeerror.h"

#include <algorithm>

namespace zuvek::docstore {

void validateQuery(const Query &q)
{
    auto invalid = [](const QString &m) { return StoreError(QStringLiteral("invalid-argument"), m); };
    auto checkField = [&](const FieldPath &f) {
        // A field path needs at least one segment, and each segment must be non-empty.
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

bool queryMatches(const Query &query, const Map &data, const Value **key)
{
    if (query.where) {
        const Value *v = lookup(data, query.where->field);
        // A missing field fails the filter as an unequal value does.
        if (!v || *v != query.where->value)
            return false;
    }
    const Value *order = nullptr;
    if (query.orderByDesc) {
        order = lookup(data, *query.orderByDesc);
        if (!order)
            return false; // documents without the order field are not part of the result
    }
    // `key` is only written on a match.
    if (key)
        *key = order;
    return true;
}

} // namespace zuvek::docstore
