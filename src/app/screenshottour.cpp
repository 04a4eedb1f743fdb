#include "screenshottour.h"

#include "appayarlari.h"
#include "data/demo.h"
#include "util/sync.h"

#include <QDir>
#include <QEventLoop>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTextStream>
#include <QTimer>
#include <functional>

namespace zuvek::app {

// QML warnings (a missing type, a failed binding) mean a screen is broken: count them.
static int qmlProblems = 0;
static QtMessageHandler previousHandler = nullptr;
static void countQmlProblems(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type != QtDebugMsg && type != QtInfoMsg
        && (message.contains(QLatin1String("qrc:/")) || message.contains(QLatin1String("QML"))))
        ++qmlProblems;
    if (previousHandler)
        previousHandler(type, context, message);
}

static void settle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

int runScreenshotTour(const QString &dir, docstore::DocumentStore &store, auth::LocalAuth &accounts, AppAyarlari &ayarlar)
{
    QTextStream err(stderr);
    if (!QDir().mkpath(dir)) {
        err << "zuvek: cannot create " << dir << Qt::endl;
        return 1;
    }
    data::DemoData demo;
    try {
        demo = runSync(data::seedDemo(store, accounts));
    } catch (const std::exception &e) {
        err << "zuvek: cannot seed the tour's data: " << e.what() << Qt::endl;
        return 1;
    }

    previousHandler = qInstallMessageHandler(countQmlProblems);
    QQmlApplicationEngine engine;
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Zuvek/ZuvekApp.qml")));
    if (engine.rootObjects().isEmpty())
        return 1;
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    QObject *nav = window ? window->property("nav").value<QObject *>() : nullptr;
    if (!window || !nav) {
        err << "zuvek: the window or the navigation is missing" << Qt::endl;
        return 1;
    }
    settle(300); // the gate's first decision

    auto show = [nav](const QString &qml, const QVariantMap &props = {}) {
        QMetaObject::invokeMethod(nav, "reset", Q_ARG(QVariant, QVariant(QStringLiteral("qrc:/qt/qml/Zuvek/") + qml)),
                                  Q_ARG(QVariant, QVariant(props)));
    };
    struct Shot {
        QString name;
        std::function<void()> setUp;
    };
    const QList<Shot> shots = {
        {QStringLiteral("SplashEkrani"), [&] { show(QStringLiteral("SplashEkrani.qml")); }},
        {QStringLiteral("GirisEkrani"), [&] { show(QStringLiteral("GirisEkrani.qml")); }},
    };

    int failures = 0;
    for (const Shot &shot : shots) {
        for (bool dark : {false, true}) {
            for (const char *lang : {"tr", "en"}) {
                ayarlar.temaDegistir(dark);
                ayarlar.dilDegistir(QString::fromLatin1(lang));
                shot.setUp();
                settle(450); // colour transitions and pushes finish
                const QString file = QDir(dir).filePath(
                    QStringLiteral("%1-%2-%3.png").arg(shot.name, dark ? QStringLiteral("dark") : QStringLiteral("light"), QString::fromLatin1(lang)));
                if (!window->grabWindow().save(file)) {
                    err << "zuvek: cannot write " << file << Qt::endl;
                    ++failures;
                }
            }
        }
    }
    if (qmlProblems)
        err << "zuvek: " << qmlProblems << " QML warning(s) while rendering the screens" << Qt::endl;
    return failures || qmlProblems ? 1 : 0;
}

} // namespace zuvek::app
