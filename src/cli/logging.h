#pragma once
// The logging category of this layer: the command line.

#include "util/logging.h"

namespace zuvek::cli {
ZUVEK_LOGGING_CATEGORY(lcCli, "zuvek.cli")
} // namespace zuvek::cli
