#pragma once
// Looking at a data file before the store uses it: whether it is ours, blank, damaged or
// another program's, without writing to it.

#include "docstore/storeerror.h"

#include <QString>
#include <sqlite3.h>

#include <atomic>

namespace zuvek::docstore::local {

// Marks a file as ours (PRAGMA application_id, "ZUVK") and the layout of its tables.
inline constexpr qint32 kApplicationId = 0x5A55564B;
inline constexpr int kSchemaVersion = 1;

// The refusal of `file` for `reason` ("failed-precondition").
StoreError refused(const QString &file, const QString &reason);
// Why a database of another program is refused.
QString foreignReason();

// Runs PRAGMA quick_check; returns its first complaint, or an empty string when the file is sound.
// Throws with the SQLite result code when the check cannot run.
struct CheckFailed {
    int rc;
    QString message;
};
QString quickCheck(sqlite3 *db);
// The single number a pragma or query answers. Throws CheckFailed when it cannot run.
qint64 pragmaInt(sqlite3 *db, const char *sql);

enum class Inspection { Absent, Blank, Ours, OursWithHotJournal };

// Looks at an existing file before anything writes to it: the raw header first, then a
// read-only connection. Refuses damaged files and files of other programs.
Inspection inspect(const QString &file, const QString &lockPath, const std::atomic<bool> *cancelled);

} // namespace zuvek::docstore::local
