#include "datadir.h"

#include <QStandardPaths>

namespace zuvek {

QString resolveDataDir(const QString &explicitDir)
{
    if (!explicitDir.isEmpty())
        return explicitDir;
    const QString env = qEnvironmentVariable("ZUVEK_DATA_DIR");
    if (!env.isEmpty())
        return env;
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

} // namespace zuvek
