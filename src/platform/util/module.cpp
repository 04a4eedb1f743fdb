#include "util/module.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QStringList>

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
        // Never unloaded (the QLibrary is kept for good): objects made by the module run its code.
        auto *lib = new QLibrary(path);
        if (QFunctionPointer fn = lib->resolve(symbol))
            return fn;
        tried << lib->errorString();
        delete lib;
    }
    if (error)
        *error = tried.isEmpty() ? QStringLiteral("not found: ") + candidates.join(QStringLiteral(", ")) : tried.join(QStringLiteral("; "));
    return nullptr;
}

} // namespace zuvek
