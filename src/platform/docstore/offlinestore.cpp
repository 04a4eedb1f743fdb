#include "offlinestore.h"

namespace zuvek::docstore {

// Defined here so that the type's identity lives in the platform library, where the command
// line's dynamic_cast finds it for a store of the cloud module.
OfflineStore::~OfflineStore() = default;

} // namespace zuvek::docstore
