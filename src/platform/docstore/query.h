#pragma once
#include "path.h"
#include "value.h"

#include <QStringView>
#include <algorithm>
#include <optional>
#include <vector>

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

// ---- evaluation, as the cloud database does it (both stores evaluate queries locally) ----

// Document ids as the cloud database orders them: as strings (compareStrings), by their
// UTF-8 bytes. Ids of the form __id<number>__ are not set apart: the service orders them
// by their bytes as well.
int compareDocumentIds(QStringView a, QStringView b);

// Whether a document with fields `data` is part of the query's result, before any limit:
// it passes the equality filter and has the order field. `key` (when given) receives the
// order field inside `data` (null without an order).
bool queryMatches(const Query &query, const Map &data, const Value **key = nullptr);

// The query's order: by the order field descending with ties by document id descending, or
// by id ascending without an order field. `keyA`/`keyB` are the documents' order fields (as
// queryMatches gives them).
inline bool queryOrdersBefore(const Query &query, QStringView idA, const Value *keyA, QStringView idB, const Value *keyB)
{
    if (query.orderByDesc) {
        const int c = Value::compare(*keyA, *keyB);
        return c != 0 ? c > 0 : compareDocumentIds(idA, idB) > 0;
    }
    return compareDocumentIds(idA, idB) < 0;
}

// The query's result from the documents of its collection (in any order): the ones that
// pass queryMatches, in the query's order (queryOrdersBefore), then limited. `idOf(doc)`
// and `dataOf(doc)` give a document's id and fields.
template<typename Doc, typename IdOf, typename DataOf>
std::vector<const Doc *> selectDocuments(const Query &query, const std::vector<Doc> &docs, IdOf idOf, DataOf dataOf)
{
    struct Hit {
        const Doc *doc;
        const Value *key; // the order field, inside the document's data
    };
    std::vector<Hit> hits;
    for (const Doc &doc : docs) {
        const Value *key = nullptr;
        if (queryMatches(query, dataOf(doc), &key))
            hits.push_back(Hit{&doc, key});
    }
    const size_t limit = query.limit ? std::min(size_t(*query.limit), hits.size()) : hits.size();
    const auto before = [&](const Hit &a, const Hit &b) { return queryOrdersBefore(query, idOf(*a.doc), a.key, idOf(*b.doc), b.key); };
    if (limit < hits.size())
        std::partial_sort(hits.begin(), hits.begin() + qsizetype(limit), hits.end(), before);
    else if (!std::is_sorted(hits.begin(), hits.end(), before)) // stores often hand them over in order
        std::sort(hits.begin(), hits.end(), before);
    std::vector<const Doc *> out;
    out.reserve(limit);
    for (size_t i = 0; i < limit; ++i)
        out.push_back(hits[i].doc);
    return out;
}

} // namespace zuvek::docstore
