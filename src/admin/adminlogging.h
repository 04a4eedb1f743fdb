#pragma once
// The logging category of this layer: the administrators' operations.

#include "util/logcategory.h"

namespace zuvek::admin {
ZUVEK_LOGGING_CATEGORY(lcAdmin, "zuvek.admin")
} // namespace zuvek::admin
