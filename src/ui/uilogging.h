#pragma once
// The logging category of this layer: the kit, its list models and the operation helper.

#include "util/logcategory.h"

namespace zuvek::ui {
ZUVEK_LOGGING_CATEGORY(lcUi, "zuvek.ui")
} // namespace zuvek::ui
