#include "backend.h"
#include "cloudbackend.h"
#include "auth/local/localauth.h"
#include "docstore/local/localstore.h"
#include "util/datadir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

#include <sys/stat.h>

namespace zuvek {

namespace {

// Where the cloud module is: next to an installed program (<prefix>/lib/zuvek), else in the
// build tree it was built in.
QStringList cloudModuleCandidates()
{
    QStringList out;
    if (QCoreApplication::instance())
        out << QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../lib/zuvek/" ZUVEK_CLOUD_MODULE_NAME));
    out << QStringLiteral(ZUVEK_CLOUD_MODULE_BUILD_PATH);
    return out;
}

Backend openFirebase(const BackendOptions &options)
{
    // Loaded once and never unloaded (the QLibrary is kept for good): the backend's
    // objects run the module's code.
    static OpenCloudBackendFn open = nullptr;
    if (!open) {
        QStringList tried;
        for (const QString &path : cloudModuleCandidates()) {
            if (!QFileInfo::exists(path))
                continue;
            auto *lib = new QLibrary(path);
            if (auto fn = reinterpret_cast<OpenCloudBackendFn>(lib->resolve(kOpenCloudBackendSymbol))) {
                open = fn;
                break;
            }
            tried << lib->errorString();
            delete lib;
        }
        if (!open)
            throw BackendError(("the cloud backend library cannot be loaded"
                                + (tried.isEmpty() ? QStringLiteral(" (not found: ") + cloudModuleCandidates().join(QStringLiteral(", ")) + ")"
                                                   : QStringLiteral(": ") + tried.join(QStringLiteral("; "))))
                                   .toStdString());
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
        return openFirebase(options);
    throw BackendError(("unknown backend \"" + options.backend + "\" (use local or firebase)").toStdString());
}

} // namespace zuvek
