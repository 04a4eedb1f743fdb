#pragma once
// How a write turns a document's current fields into its new fields, with the cloud
// database's rules: server timestamps become the commit time, the delete sentinel removes
// a field (update and merge only), dotted field paths reach into maps. Pure functions
// shared by both backends: the embedded store applies writes with them, the cloud client
// checks its writes with them, shows its pending writes to its listeners through them and
// builds its update masks from the same leaves.

#include "docstore/documentstore.h"
#include "docstore/value.h"

#include <optional>

namespace zuvek::docstore::mutation {

// The checks a write passes before it goes anywhere (the same as applying it to an empty
// document): throws StoreError("invalid-argument") as the apply functions below do.
void check(const Write &write);
// The checks of a batch: at most kMaxBatchWrites writes, each passing check().
void checkBatch(const QList<Write> &writes);

// The document after `write` on top of `current` (null: no such document); nullopt when
// the write deletes it. An update of a missing document throws StoreError("not-found").
std::optional<Map> apply(const Write &write, const Map *current, Timestamp commitTime);

// The leaves a merge of `data` writes, in order: each non-map value and each empty map at
// its field path. Throws StoreError("invalid-argument") for an empty field name.
FieldUpdates mergeLeaves(const Map &data);

// Writes `value` at `path` inside `fields`, replacing whatever is in the way of the path
// by maps.
void setField(Map &fields, const FieldPath &path, const Value &value);

// The document after `set`: exactly `data`, server timestamps resolved.
// Throws StoreError("invalid-argument") for a delete sentinel or a sentinel inside an array.
Map applySet(const Map &data, Timestamp commitTime);

// The document after `setMerge`: every leaf of `data` (a non-map value, or an empty map) is
// written at its path, creating or replacing intermediate maps; other fields stay.
Map applyMerge(Map current, const Map &data, Timestamp commitTime);

// The cloud database's limits on a document: the value of a field nests at most
// kMaxNesting maps and arrays, and (with `refuseArrayInArray`, as for a write) no array
// holds an array directly. Throws StoreError("invalid-argument") naming the field.
constexpr int kMaxNesting = 20;
void checkLimits(const Map &document, bool refuseArrayInArray);

// The document after `update`: each value is written at its field path (a map value
// replaces the whole field); a delete sentinel removes the field. Throws
// StoreError("invalid-argument") for empty or overlapping field paths and misplaced sentinels.
Map applyUpdate(Map current, const FieldUpdates &updates, Timestamp commitTime);

} // namespace zuvek::docstore::mutation
