// The program's start: the window's first screen is the one the accounts' state calls for;
// without a saved session the sign-in screen comes up on the accounts alone and the document
// store opens once the window is up; a data file that cannot be opened gets a window that
// says which file and what to do, and the file is left as it was.

#include "acilishatasi.h"
#include "erisilebilirlik.h"

#include "auth/local/localauth.h"
#include "backend.h"
#include "docstore/local/localstore.h"
#include "support/testsupport.h"
#include "ui/appayarlari.h"
#include "ui/mesaj.h"
#include "ui/services.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The app program on the offscreen platform, with its data in `dataDir`.
void startApp(QProcess &app, const QString &dataDir)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    app.setProcessEnvironment(env);
    app.start(QStringLiteral(ZUVEK_APP_PATH), {QStringLiteral("--data-dir"), dataDir});
}

// A file that starts like an SQLite database and then is garbage.
QByteArray damage(const QString &dir)
{
    QByteArray bytes("SQLite format 3", 16);
    bytes.append(QByteArray(4096 - bytes.size(), '\x5A'));
    QFile f(dir + QStringLiteral("/zuvek.db"));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

QQuickItem *findItem(QQuickItem *root, const QString &name)
{
    if (!root)
        return nullptr;
    if (root->objectName() == name)
        return root;
    for (QQuickItem *child : root->childItems())
        if (QQuickItem *found = findItem(child, name))
            return found;
    return nullptr;
}

QByteArray digest(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256) : QByteArray();
}

TEST(AcilisHatasi, TheWindowNamesTheFileAndTheFileStaysAsItWas)
{
    QTemporaryDir dir;
    const QByteArray before = damage(dir.path());
    const QString file = dir.path() + QStringLiteral("/zuvek.db");

    QString reason;
    try {
        zuvek::BackendOptions options;
        options.dataDir = dir.path();
        zuvek::openBackend(options);
    } catch (const zuvek::BackendError &e) {
        reason = QString::fromUtf8(e.what());
    }
    ASSERT_TRUE(reason.contains(file)) << reason.toStdString();

    zuvek::ui::AppAyarlari ayarlar(nullptr);
    zuvek::ui::AppAyarlari::setInstance(&ayarlar);
    zuvek::ui::erisilebilirligiAc();
    QQmlApplicationEngine engine;
    ASSERT_TRUE(zuvek::app::acilisHatasiGoster(engine, reason));
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    ASSERT_TRUE(window);
    auto *details = findItem(window->contentItem(), QStringLiteral("ayrinti"));
    ASSERT_TRUE(details);
    EXPECT_EQ(details->property("text").toString(), reason);
    EXPECT_TRUE(window->isVisible());
    // A screen reader can name each of its controls.
    QStringList nameless;
    for (const zuvek::ui::AdsizKontrol &k : zuvek::ui::adsizKontroller(window))
        nameless.append(zuvek::ui::tarif(k));
    EXPECT_EQ(nameless.join(QLatin1Char('\n')).toStdString(), std::string());
    EXPECT_EQ(digest(file), before);
}

TEST(AcilisHatasi, TheAppKeepsItsWindowOpenInsteadOfExiting)
{
    QTemporaryDir dir;
    const QByteArray before = damage(dir.path());
    QProcess app;
    startApp(app, dir.path());
    ASSERT_TRUE(app.waitForStarted());
    // It also says so on its error output; then the window stays until it is closed.
    ASSERT_TRUE(zuvek::test::waitUntil([&] { return app.readAllStandardError().contains("zuvek.db"); }, 10000)
                || app.state() == QProcess::Running);
    EXPECT_FALSE(app.waitForFinished(1500)) << "exited with " << app.exitCode();
    app.kill();
    app.waitForFinished();
    EXPECT_EQ(digest(dir.path() + QStringLiteral("/zuvek.db")), before);
}

} // namespace

// Before the event loop has run once, the window already shows the screen for the saved
// session (or its absence), and loading it warned of nothing: no splash screen is made first.
TEST(Acilis, TheWindowOpensOnTheScreenTheAccountsCallFor)
{
    const struct {
        const char *name;
        bool savedSession;
        const char *screen;
    } cases[] = {
        {"no saved session", false, "GirisEkrani"},
        {"a saved session", true, "AnaSayfa"},
    };
    static QStringList warnings;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        auto store = zuvek::docstore::LocalStore::open(dir.path());
        if (c.savedSession) {
            zuvek::auth::LocalAuth earlier(dir.path(), QStringLiteral("app"));
            zuvek::test::run(earlier.addAccount(QStringLiteral("v@example.com"), QStringLiteral("secret123"), QStringLiteral("V"), true));
            zuvek::test::run(earlier.signIn(QStringLiteral("v@example.com"), QStringLiteral("secret123")));
        }
        zuvek::auth::LocalAuth accounts(dir.path(), QStringLiteral("app"));
        zuvek::ui::AppAyarlari ayarlar(nullptr);
        zuvek::ui::MesajYolu mesajlar(&ayarlar);
        zuvek::ui::Services services(store.get(), &accounts, &ayarlar, &mesajlar);
        zuvek::ui::AppAyarlari::setInstance(&ayarlar);
        zuvek::ui::MesajYolu::setInstance(&mesajlar);
        zuvek::ui::Services::setInstance(&services);
        warnings.clear();
        const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &m) {
            if (type != QtDebugMsg && type != QtInfoMsg)
                warnings.append(m);
        });
        QString first;
        {
            QQmlApplicationEngine engine;
            engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
            engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Zuvek/ZuvekApp.qml")));
            QObject *root = engine.rootObjects().value(0);
            QObject *nav = root ? root->property("nav").value<QObject *>() : nullptr;
            QObject *stack = nav ? nav->property("stack").value<QObject *>() : nullptr;
            QObject *top = stack ? stack->property("currentItem").value<QObject *>() : nullptr;
            first = top ? top->objectName() : QString();
        }
        qInstallMessageHandler(previous);
        zuvek::ui::Services::setInstance(nullptr);
        zuvek::ui::MesajYolu::setInstance(nullptr);
        zuvek::ui::AppAyarlari::setInstance(nullptr);
        EXPECT_EQ(first.toStdString(), c.screen);
        EXPECT_EQ(warnings.join(QLatin1Char('\n')).toStdString(), std::string());
    }
}

TEST(Acilis, ASignInStartOpensItsStoreOnceTheWindowIsUp)
{
    QTemporaryDir dir;
    const QString db = QDir(dir.path()).filePath(QStringLiteral("zuvek.db"));
    QProcess app;
    startApp(app, dir.path());
    ASSERT_TRUE(app.waitForStarted());
    ASSERT_TRUE(zuvek::test::waitUntil([&] { return QFileInfo::exists(db) || app.state() != QProcess::Running; }, 30000))
        << "no store after 30 s";
    EXPECT_TRUE(QFileInfo::exists(db)) << "exited with " << app.exitCode() << ": "
                                       << app.readAllStandardError().toStdString();
    EXPECT_EQ(app.state(), QProcess::Running) << app.readAllStandardError().toStdString();
    app.kill();
    app.waitForFinished();
}
