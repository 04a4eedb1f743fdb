/*
 * Applies the three kinds of document write to a field map, and checks a write by the same code. A
 * merge is flattened by collectLeaves into (field path, value) leaves, and an update already
 * arrives as such leaves. Both kinds go through applyLeaves, which removes the field for each
 * delete sentinel and writes every other value, once resolved, with setAt. A set resolves the
 * whole data map in one pass. resolve turns server timestamps into the commit time and refuses
 * deletes and sentinels inside arrays, so check() validates a write by applying it to an empty
 * document and discarding the result.
 */
#include "mutations.h"

#include "docstore/storeerror.h"

#include <algorithm>

namespace zuvek::docstore::mutation {

namespace {

StoreError invalid(const QString &message)
{
    return StoreError(QStringLiteral("invalid-argument"), message);
}

QString dotted(const FieldPath &path)
{
    return path.join(QLatin1Char('.'));
}

void checkFieldName(const QString &name, const FieldPath &where)
{
    // `where` is the path of the enclosing map, so the message names the parent of the empty name
    // rather than the name itself.
    if (name.isEmpty())
        throw invalid(where.isEmpty() ? QStringLiteral("a field name must not be empty")
                                      : QStringLiteral("a field name inside \"%1\" must not be empty").arg(dotted(where)));
}

// Arrays hold plain values only: no sentinel at any depth.
void checkNoSentinel(const Value &v, const FieldPath &where)
{
    // Maps inside arrays are searched too, since their values are still within the array; `where`
    // stays the array's field path, so the error names the array field, not the element.
    if (v.isSentinel())
        throw invalid(QStringLiteral("field \"%1\": server timestamps and deletes cannot be used inside arrays").arg(dotted(where)));
    if (const Map *m = v.asMap()) {
        for (auto it = m->cbegin(); it != m->cend(); ++it)
            checkNoSentinel(it.value(), where);
    } else if (v.isArray()) {
        for (const Value &e : v.toArray())
            checkNoSentinel(e, where);
    }
}

// A value as stored: server timestamps replaced; a delete sentinel is refused.
Value resolve(const Value &v, Timestamp now, const FieldPath &where)
{
    // Example: {a: {b: ServerTimestamp}} at commit time T becomes {a: {b: T}}; a Delete at any
    // depth reached here throws.
    switch (v.type()) {
    case Value::Type::ServerTimestamp:
        return Value(now);
    case Value::Type::Delete:
        throw invalid(QStringLiteral("field \"%1\": a delete can only be used at the top of an update or in a merge").arg(dotted(where)));
    case Value::Type::Array:
        // An array is returned unchanged once it is known to hold no sentinel, so there is nothing
        // in it to resolve.
        for (const Value &e : v.toArray())
            checkNoSentinel(e, where);
        return v;
    case Value::Type::Map: {
        Map out;
        const Map *m = v.asMap();
        for (auto it = m->cbegin(); it != m->cend(); ++it) {
            // The key is checked against `where`, so an empty key inside {a: {...}} is reported as
            // inside "a".
            const FieldPath sub = where + QStringList{it.key()};
            checkFieldName(it.key(), where);
            out.insert(it.key(), resolve(it.value(), now, sub));
        }
        return Value(out);
    }
    default:
        return v;
    }
}

void setAt(Map &m, const FieldPath &path, qsizetype i, const Value &value)
{
    // At the last segment the value replaces whatever was there, map or not.
    if (i + 1 == path.size()) {
        m.insert(path[i], value);
        return;
    }
    // operator[] adds a default Value for a missing key, which the next check turns into a map.
    // Example: writing a.b.c into {a: 5} gives {a: {b: {c: v}}}.
    Value &child = m[path[i]];
    if (!child.isMap())
        child = Value(Map()); // a missing or non-map intermediate becomes a map
    setAt(*child.asMap(), path, i + 1, value);
}

void removeAt(Map &m, const FieldPath &path, qsizetype i)
{
    // Removing a key that is not there changes nothing.
    if (i + 1 == path.size()) {
        m.remove(path[i]);
        return;
    }
    auto it = m.find(path[i]);
    // A missing or non-map intermediate means the field cannot exist, so nothing is removed and no
    // maps are created on the way.
    if (it == m.end() || !it->isMap())
        return;
    removeAt(*it->asMap(), path, i + 1);
}

void collectLeaves(const Map &m, const FieldPath &prefix, FieldUpdates &out)
{
    for (auto it = m.cbegin(); it != m.cend(); ++it) {
        checkFieldName(it.key(), prefix);
        FieldPath path = prefix;
        path.append(it.key());
        const Map *sub = it.value().asMap();
        // Only non-empty maps are descended. Example: {a: {b: 1, c: {}}} gives the leaves a.b = 1
        // and a.c = {}.
        if (sub && !sub->isEmpty())
            collectLeaves(*sub, path, out);
        else
            out.append({path, it.value()}); // an empty map is written as such
    }
}

Map applyLeaves(Map current, const FieldUpdates &leaves, Timestamp now)
{
    for (const auto &[path, value] : leaves) {
        // A delete leaf is handled before resolve is called, because resolve refuses every delete.
        // Leaves apply in order, so a later leaf sees the earlier ones' changes.
        if (value.type() == Value::Type::Delete)
            removeAt(current, path, 0);
        else
            setAt(current, path, 0, resolve(value, now, path));
    }
    return current;
}

bool isPrefix(const FieldPath &a, const FieldPath &b)
{
    // True when `a` equals `b` or is a leading part of it. Example: [a] is a prefix of [a, b]; [a,
    // b] is not a prefix of [a, c].
    if (a.size() > b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a[i] != b[i])
            return false;
    return true;
}

// How many maps and arrays `v` nests (0 for a plain value), giving up past kMaxNesting.
int nesting(const Value &v, bool refuseArrayInArray, const FieldPath &field)
{
    // Example: {x: [1]} gives 1 for the array (its element counts 0) and 2 for the map.
    int deepest = 0;
    if (const Map *m = v.asMap()) {
        for (auto it = m->cbegin(); it != m->cend() && deepest <= kMaxNesting; ++it)
            deepest = std::max(deepest, nesting(it.value(), refuseArrayInArray, field));
    } else if (v.isArray()) {
        for (const Value &e : v.toArray()) {
            // The array-in-array rule is checked at every depth that is visited, not only at the
            // top.
            if (refuseArrayInArray && e.isArray())
                throw invalid(QStringLiteral("field \"%1\": an array cannot hold an array directly").arg(dotted(field)));
            deepest = std::max(deepest, nesting(e, refuseArrayInArray, field));
            if (deepest > kMaxNesting)
                break;
        }
    } else {
        return 0;
    }
    // The + 1 counts this map or array itself, so an empty map or array gives 1.
    return deepest + 1;
}

} // namespace

void checkLimits(const Map &document, bool refuseArrayInArray)
{
    for (auto it = document.cbegin(); it != document.cend(); ++it) {
        // Each top-level field is measured on its own; the document map itself is not counted. The
        // path passed holds only the top-level key, so every error names that field.
        if (nesting(it.value(), refuseArrayInArray, {it.key()}) > kMaxNesting)
            throw invalid(QStringLiteral("field \"%1\" nests more than %2 maps and arrays").arg(it.key()).arg(kMaxNesting));
    }
}

Map applySet(const Map &data, Timestamp commitTime)
{
    // Wrapping the data in a Value reuses resolve's map branch, which also checks the top-level
    // names. A top-level delete is refused here, as set has no fields to remove.
    return resolve(Value(data), commitTime, {}).toMap();
}

Map applyMerge(Map current, const Map &data, Timestamp commitTime)
{
    FieldUpdates leaves;
    // An empty field name throws here, before `current` is touched.
    collectLeaves(data, {}, leaves);
    return applyLeaves(std::move(current), leaves, commitTime);
}

FieldUpdates mergeLeaves(const Map &data)
{
    FieldUpdates leaves;
    collectLeaves(data, {}, leaves);
    return leaves;
}

void setField(Map &fields, const FieldPath &path, const Value &value)
{
    // An empty path writes nothing.
    if (!path.isEmpty())
        setAt(fields, path, 0, value);
}

void check(const Write &write)
{
    // Only the exceptions matter: each apply call uses an empty document and a default timestamp,
    // and the result is dropped. A delete has no data to check.
    switch (write.kind) {
    case Write::Set:
        applySet(write.data, {});
        break;
    case Write::Merge:
        applyMerge({}, write.data, {});
        break;
    case Write::Update:
        applyUpdate({}, write.updates, {});
        break;
    case Write::Delete:
        break;
    }
}

void checkBatch(const QList<Write> &writes)
{
    // The batch size is checked before any single write, so an oversized batch fails without
    // per-write errors.
    if (writes.size() > kMaxBatchWrites)
        throw StoreError(QStringLiteral("invalid-argument"),
                         QStringLiteral("a batch holds at most %1 writes, not %2").arg(kMaxBatchWrites).arg(writes.size()));
    for (const Write &w : writes)
        check(w);
}

std::optional<Map> apply(const Write &write, const Map *current, Timestamp commitTime)
{
    switch (write.kind) {
    case Write::Set:
        return applySet(write.data, commitTime);
    case Write::Merge:
        // A merge into a missing document starts from an empty map and so creates the document.
        return applyMerge(current ? *current : Map(), write.data, commitTime);
    case Write::Update:
        if (!current)
            throw StoreError(QStringLiteral("not-found"), QStringLiteral("No document to update: ") + write.path.toString());
        return applyUpdate(*current, write.updates, commitTime);
    case Write::Delete:
        // A delete leaves the switch and gives nullopt.
        break;
    }
    return std::nullopt;
}

Map applyUpdate(Map current, const FieldUpdates &updates, Timestamp commitTime)
{
    // Every path is validated against all earlier ones before anything is written, so a bad update
    // leaves `current` unchanged. Example: a.b and a overlap, as do two equal paths; a.b and a.c
    // do not.
    for (qsizetype i = 0; i < updates.size(); ++i) {
        const FieldPath &path = updates[i].first;
        if (path.isEmpty())
            throw invalid(QStringLiteral("an update needs a field path"));
        for (const QString &segment : path)
            if (segment.isEmpty())
                throw invalid(QStringLiteral("field path \"%1\" has an empty part").arg(dotted(path)));
        for (qsizetype j = 0; j < i; ++j)
            if (isPrefix(path, updates[j].first) || isPrefix(updates[j].first, path))
                throw invalid(QStringLiteral("field paths \"%1\" and \"%2\" overlap")
                                  .arg(dotted(updates[j].first), dotted(path)));
    }
    // Update leaves are not flattened, so a map value replaces the whole field; resolve then
    // checks and resolves it.
    return applyLeaves(std::move(current), updates, commitTime);
}

} // namespace zuvek::docstore::mutation
