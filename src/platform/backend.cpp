#include "backend.h"
#include "auth/local/localauth.h"
#include "docstore/local/localstore.h"
#include "util/datadir.h"

#include <QDir>

namespace zuvek {

Backend openBackend(const BackendOptions &options)
{
    Backend b;
    if (options.backend == QLatin1String("local")) {
        const QString dir = resolveDataDir(options.dataDir);
        if (dir.isEmpty())
            throw BackendError("no data folder: pass --data-dir or set ZUVEK_DATA_DIR");
        try {
            b.store = docstore::LocalStore::open(dir);
            b.auth = std::make_unique<auth::LocalAuth>(dir, options.client);
        } catch (const docstore::StoreError &e) {
            throw BackendError(e.message().toStdString());
        } catch (const auth::AuthError &e) {
            throw BackendError(e.message().toStdString());
        }
        b.description = QDir(dir).absolutePath();
        return b;
    }
    if (options.backend == QLatin1String("firebase"))
        throw BackendError("the firebase backend is not available in this build yet");
    throw BackendError(("unknown backend \"" + options.backend + "\" (use local or firebase)").toStdString());
}

} // namespace zuvek
