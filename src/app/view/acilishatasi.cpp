#include "acilishatasi.h"

#include <QQmlApplicationEngine>

namespace zuvek::app {

bool acilisHatasiGoster(QQmlApplicationEngine &engine, const QString &ayrinti)
{
    engine.setInitialProperties({{QStringLiteral("ayrinti"), ayrinti}});
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Zuvek/AcilisHatasi.qml")));
    return !engine.rootObjects().isEmpty();
}

} // namespace zuvek::app
