#pragma once
// How a write turns a document's current fields into its new fields, with the cloud
// database's rules: server timestamps become the commit time, the delete sentinel removes
// a field (update and merge only), dotted field paths reach into maps. Pure functions, so
// any backend that applies writes itself (the embedded store, a local view of pending
// cloud writes) gets the same results.

#include "docstore/documentstore.h"
#include "docstore/value.h"

namespace zuvek::docstore::mutation {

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
