#pragma once
// The logging category of this layer: the top: gate, home shell, dashboard.

#include "util/logging.h"

namespace zuvek::app {
ZUVEK_LOGGING_CATEGORY(lcApp, "zuvek.app")
} // namespace zuvek::app
