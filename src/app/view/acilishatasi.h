#pragma once
// The window shown in place of the app when its data cannot be opened.

#include <QString>

class QQmlApplicationEngine;

namespace zuvek::app {

// Loads the error window into `engine` with the reason (which file, why); false when the
// window could not be created.
bool acilisHatasiGoster(QQmlApplicationEngine &engine, const QString &ayrinti);

} // namespace zuvek::app
