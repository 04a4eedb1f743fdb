#pragma once
#include <QString>

namespace zuvek {

// The data folder shared by the app, the command line and the simulators:
// an explicit --data-dir, else $ZUVEK_DATA_DIR, else the per-user data location.
QString resolveDataDir(const QString &explicitDir = {});

// Makes `dir` a data folder private to the user running this process: creates it (and
// missing parents) with mode 0700, refuses a folder another user owns, and takes group and
// other access away from an existing folder of the user's own and from the store's and the
// accounts' files in it (written by versions that created them readable by everyone).
// Returns an empty string on success, else a message fit for the user.
QString makePrivateDataDir(const QString &dir);

} // namespace zuvek
