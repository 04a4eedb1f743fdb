/*
 * Opens the backend chosen by options.backend and hands back its parts in a Backend. "local"
 * resolves and privatises the data folder, opens the document store unless storeLater defers it to
 * a later openStore call, and creates LocalAuth; "firebase" loads the cloud module and lets it
 * fill the Backend. Errors from either side are rethrown as BackendError with their message.
 */
#include "backend.h"
#include "cloudbackend.h"
#include "auth/local/localauth.h"
#include "docstore/local/localstore.h"
#include "util/datadir.h"
#include "util/module.h"

#include <QDir>

#include <sys/stat.h>

namespace zuvek {

namespace {

Backend openFirebase(const BackendOptions &options)
{
    // The function pointer is kept only after a successful load, so a failed load is tried again
    // on the next call.
    static OpenCloudBackendFn open = nullptr;
    if (!open) {
        QString why;
        open = reinterpret_cast<OpenCloudBackendFn>(
            resolveModule(ZUVEK_CLOUD_MODULE_NAME, ZUVEK_CLOUD_MODULE_BUILD_PATH, kOpenCloudBackendSymbol, &why));
        if (!open) {
            const bool missing = why.startsWith(QLatin1String("not found"));
            // A "not found" reason is shown in parentheses, any other after a colon.
            throw BackendError(("the cloud backend library cannot be loaded" + (missing ? " (" + why + ")" : ": " + why)).toStdString());
        }
    }
    Backend b;
    QString error;
    if (!open(options, b, error))
        throw BackendError(error.toStdString());
    return b;
}

} // namespace

Backend openBackend(const BackendOptions &options)
{
    Backend b;
    if (options.backend == QLatin1String("local")) {
        const QString dir = resolveDataDir(options.dataDir);
        if (dir.isEmpty())
            throw BackendError("no data folder: pass --data-dir or set ZUVEK_DATA_DIR");
        // On the embedded backend one operating-system user is one trust domain: everything
        // this process creates from here on (the databases, their journals, the notify file,
        // the outbox) is for its user alone.
        ::umask(077);
        const QString refused = makePrivateDataDir(dir);
        if (!refused.isEmpty())
            throw BackendError(refused.toStdString());
        b.description = QDir(dir).absolutePath();
        b.dataDir = dir;
        // With storeLater the store stays closed until openStore is called.
        if (!options.storeLater)
            openStore(b, options);
        try {
            b.auth = std::make_unique<auth::LocalAuth>(dir, options.client);
        } catch (const auth::AuthError &e) {
            throw BackendError(e.message().toStdString());
        }
        return b;
    }
    if (options.backend == QLatin1String("firebase"))
        return openFirebase(options);
    throw BackendError(("unknown backend \"" + options.backend + "\" (use local or firebase)").toStdString());
}

void openStore(Backend &backend, const BackendOptions &options)
{
    // A second call, or a call on a non-local backend, does nothing.
    if (backend.store || options.backend != QLatin1String("local"))
        return;
    ::umask(077); // as openBackend: the store's files are for this user alone
    try {
        backend.store = docstore::LocalStore::open(backend.dataDir);
    } catch (const docstore::StoreError &e) {
        throw BackendError(e.message().toStdString());
    }
}

} // namespace zuvek
