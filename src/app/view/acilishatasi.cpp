#include "acilishatasi.h"

#include <QQmlApplicationEngine>

namespace zuvek::app {

bool acilisHatasiGoster(QQmlApplicationEngine &engine, const QString &ayrinti)
{
    engine.setInitialProperties({{QStringLiteral("ayrinti"), ayrinti}});
    engine.addImportPath(QStringLiteral("qrc:/qt/qml")); // the views' modules, in the resources
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Zuvek/AcilisHatasi.qml")));
    return !engine.rootObjects().isEmpty();
}

} // namespace zuvek::app
