#include "util/module.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QStringList>

#include <memory>
#include <mutex>
#include <vector>

namespace zuvek {

QFunctionPointer resolveModule(const char *fileName, const char *buildPath, const char *symbol, QString *error)
{
    QStringList candidates;
    if (QCoreApplication::instance())
        candidates << QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../lib/zuvek/") + QString::fromUtf8(fileName));
    candidates << QString::fromUtf8(buildPath);

    QStringList tried;
    for (const QString &path : std::as_const(candidates)) {
        if (!QFileInfo::exists(path))
            continue;
        // Never unloaded: objects made by the module run its code. The library handles stay
        // in a list that lives as long as the process (never destroyed, so that nothing
        // touches them while the program exits).
        auto lib = std::make_unique<QLibrary>(path);
        if (QFunctionPointer fn = lib->resolve(symbol)) {
            static std::mutex mutex;
            static auto *kept = new std::vector<std::unique_ptr<QLibrary>>;
            const std::lock_guard lock(mutex);
            kept->push_back(std::move(lib));
            return fn;
        }
        tried << lib->errorString();
    }
    if (error)
        *error = tried.isEmpty() ? QStringLiteral("not found: ") + candidates.join(QStringLiteral(", ")) : tried.join(QStringLiteral("; "));
    return nullptr;
}

} // namespace zuvek
