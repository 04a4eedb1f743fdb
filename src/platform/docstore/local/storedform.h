#pragma once
// The stored form lies in docstore/, shared with the cloud store's cache.
#include "docstore/storedform.h"

namespace zuvek::docstore::local {
using docstore::parseStored;
using docstore::storedForm;
} // namespace zuvek::docstore::local
