#pragma once
#include "path.h"
#include "value.h"

#include <optional>

namespace zuvek::docstore {

// A query over one collection: at most one equality filter, optionally ordered by one
// field descending (documents without that field are left out), optionally limited.
// Without an order the result is ordered by document id.
struct Query {
    CollectionPath collection;
    struct Equals {
        FieldPath field;
        Value value;
    };
    std::optional<Equals> where;
    std::optional<FieldPath> orderByDesc;
    std::optional<int> limit;

    explicit Query(CollectionPath c) : collection(std::move(c)) {}
    Query &whereEquals(const QString &field, Value v) { where = Equals{parseFieldPath(field), std::move(v)}; return *this; }
    Query &orderDescending(const QString &field) { orderByDesc = parseFieldPath(field); return *this; }
    Query &limitTo(int n) { limit = n; return *this; }
};

// Throws StoreError("invalid-argument") for a query no backend can run: an empty field
// path, a comparison with a write sentinel, a limit below 1.
void validateQuery(const Query &query);

} // namespace zuvek::docstore
