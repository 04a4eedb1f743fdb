#pragma once
// The logging category of this layer: the product's documents and write sequences.

#include "util/logcategory.h"

namespace zuvek::data {
ZUVEK_LOGGING_CATEGORY(lcData, "zuvek.data")
} // namespace zuvek::data
