#pragma once
#include <QString>

namespace zuvek {

// The data folder shared by the app, the command line and the simulators:
// an explicit --data-dir, else $ZUVEK_DATA_DIR, else the per-user data location.
QString resolveDataDir(const QString &explicitDir = {});

} // namespace zuvek
