#pragma once
// The logging category of this layer: invitations, shared users and notifications.

#include "util/logging.h"

namespace zuvek::sharing {
ZUVEK_LOGGING_CATEGORY(lcSharing, "zuvek.sharing")
} // namespace zuvek::sharing
