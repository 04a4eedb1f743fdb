#pragma once
// Libraries of ours that a program loads only when a feature needs them (the cloud backend,
// the code reader, the camera), so that their own libraries cost nothing to a start that does
// not use them. Such a module lies next to an installed program (<prefix>/lib/zuvek), else in
// the build tree it was built in.

#include <QFunctionPointer>
#include <QString>

namespace zuvek {

// Loads the module `fileName` (installed) or `buildPath` (in the build tree) once and for
// good, and returns its entry point `symbol`; null with `error` saying why when it cannot.
// Safe to call from any thread.
QFunctionPointer resolveModule(const char *fileName, const char *buildPath, const char *symbol, QString *error);

} // namespace zuvek
