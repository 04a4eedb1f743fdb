#pragma once
// The logging category of this layer: the device screens' operations and live devices.

#include "util/logcategory.h"

namespace zuvek::devices {
ZUVEK_LOGGING_CATEGORY(lcDevices, "zuvek.devices")
} // namespace zuvek::devices
