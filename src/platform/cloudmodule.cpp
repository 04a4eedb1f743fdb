// The entry point of the cloud backend library, resolved by name when it is loaded.
#include "cloudbackend.h"

// The entry point `openBackend` resolves when it loads this module.
extern "C" __attribute__((visibility("default"))) bool zuvek_open_cloud_backend(const zuvek::BackendOptions &options,
                                                                               zuvek::Backend &out, QString &error)
{
    try {
        out = zuvek::openFirebaseBackend(options);
        return true;
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
        return false;
    }
}
