/*
 * Implements the SQLite busy handler and the store-closed error from filelock.h.
 */
#include "filelock.h"

namespace zuvek::docstore::local {

int busyHandler(void *context, int count)
{
    auto &busy = *static_cast<BusyWait *>(context);
    // Count 0 begins a new lock wait, restarting the timeout.
    if (count == 0)
        busy.backoff.emplace(busy.cancelled);
    return busy.backoff->wait() ? 1 : 0;
}

StoreError closedError()
{
    return StoreError(QStringLiteral("cancelled"), QStringLiteral("the store was closed"));
}

} // namespace zuvek::docstore::local
