#pragma once
// The logging category of this layer: the top: gate, home shell, dashboard.

#include "util/logcategory.h"

namespace zuvek::app {
ZUVEK_LOGGING_CATEGORY(lcApp, "zuvek.app")
} // namespace zuvek::app
