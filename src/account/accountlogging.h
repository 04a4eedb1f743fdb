#pragma once
// The logging category of this layer: the account screens' operations.

#include "util/logcategory.h"

namespace zuvek::account {
ZUVEK_LOGGING_CATEGORY(lcAccount, "zuvek.account")
} // namespace zuvek::account
