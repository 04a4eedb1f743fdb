#pragma once
// The logging category of this layer: invitations, shared users and notifications.

#include "util/logcategory.h"

namespace zuvek::sharing {
ZUVEK_LOGGING_CATEGORY(lcSharing, "zuvek.sharing")
} // namespace zuvek::sharing
