// Main of the suites that drive views: a GUI application (offscreen unless a platform is
// chosen) with the Material style and the app's QML plugins, as the app itself starts.
#include <QGuiApplication>
#include <QQuickStyle>
#include <gtest/gtest.h>

#include "zuvek_qml_plugins.h"

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Material"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
