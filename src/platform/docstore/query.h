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

// The query's result from the documents of its collection (in any order): the ones that
// pass the equality filter and have the order field, ordered by the order field descending with ties by document id descending, or by
// id ascending without an order field; then limited. `idOf(doc)` and `dataOf(doc)` give a
// document's id and fields.
template<typename Doc, typename IdOf, typename DataOf>
std::vector<const Doc *> selectDocuments(const Query &query, const std::vector<Doc> &docs, IdOf idOf, DataOf dataOf)
{
    struct Hit {
        const Doc *doc;
        const Value *key; // the order field, inside the document's data
    };
    std::vector<Hit> hits;
    for (const Doc &doc : docs) {
        const Map &data = dataOf(doc);
        if (query.where) {
            const Value *v = lookup(data, query.where->field);
            if (!v || *v != query.where->value)
                continue;
        }
        const Value *key = nullptr;
        if (query.orderByDesc) {
            key = lookup(data, *query.orderByDesc);
            if (!key)
                continue; // documents without the order field are not part of the result
        }
        hits.push_back(Hit{&doc, key});
    }
    const size_t limit = query.limit ? std::min(size_t(*query.limit), hits.size()) : hits.size();
    auto sortFirst = [&](auto before) {
        if (limit < hits.size())
            std::partial_sort(hits.begin(), hits.begin() + qsizetype(limit), hits.end(), before);
        else if (!std::is_sorted(hits.begin(), hits.end(), before)) // stores often hand them over in order
            std::sort(hits.begin(), hits.end(), before);
    };
    if (query.orderByDesc) {
        sortFirst([&](const Hit &a, const Hit &b) {
            const int c = Value::compare(*a.key, *b.key);
            return c != 0 ? c > 0 : compareDocumentIds(idOf(*a.doc), idOf(*b.doc)) > 0;
        });
    } else {
        sortFirst([&](const Hit &a, const Hit &b) { return compareDocumentIds(idOf(*a.doc), idOf(*b.doc)) < 0; });
    }
    std::vector<const Doc *> out;
    out.reserve(limit);
    for (size_t i = 0; i < limit; ++i)
        out.push_back(hits[i].doc);
    return out;
}

} // namespace zuvek::docstore
