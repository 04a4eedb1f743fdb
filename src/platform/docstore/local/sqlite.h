#pragma once
// The SQLite layer lies in docstore/, shared with the cloud store's cache.
#include "docstore/sqlite.h"
