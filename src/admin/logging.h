#pragma once
// The logging category of this layer: the administrators' operations.

#include "util/logging.h"

namespace zuvek::admin {
ZUVEK_LOGGING_CATEGORY(lcAdmin, "zuvek.admin")
} // namespace zuvek::admin
