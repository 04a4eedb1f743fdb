// The administrator's device work in the real window on the embedded backend: another
// process (zuvekctl, as a person or a controller would run it) writes meanwhile; the bottom
// navigation with the admin tab, the registration card's language and the bulk import.

#include "auth/local/localauth.h"
#include "backend.h"
#include "data/demo.h"
#include "data/paths.h"
#include "support/adminjourney.h"
#include "support/testsupport.h"
#include "support/windowdriver.h"
#include "ui/tema.h"

#include <QFile>
#include <QProcess>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// `zuvekctl --data-dir DIR doc update PATH FIELD=VALUE` in a process of its own.
void updateFromAnotherProcess(const QString &dataDir, const QString &path, const QString &assignment)
{
    QProcess p;
    p.start(QStringLiteral(ZUVEKCTL_PATH), {QStringLiteral("--data-dir"), dataDir, QStringLiteral("doc"), QStringLiteral("update"), path, assignment});
    ASSERT_TRUE(p.waitForFinished(30000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
}

} // namespace

TEST(AdminPenceresi, RegisterEditAndDeleteADeviceOnTheEmbeddedBackend)
{
    QTemporaryDir dir;
    zuvek::BackendOptions options;
    options.dataDir = dir.path();
    zuvek::Backend backend = zuvek::openBackend(options);
    auto *accounts = qobject_cast<zuvek::auth::LocalAuth *>(backend.auth.get());
    ASSERT_TRUE(accounts);
    zuvek::test::run(zuvek::data::createLocalUser(*backend.store, *accounts, QStringLiteral("yonetici@ornek.test"),
                                                  QStringLiteral("sifre-123"), QStringLiteral("Yönetici"), true, true));
    zuvek::test::run(accounts->signIn(QStringLiteral("yonetici@ornek.test"), QStringLiteral("sifre-123")));

    zuvek::test::AdminJourneyBackend b;
    b.store = backend.store.get();
    b.auth = accounts;
    b.code = QStringLiteral("ZUVEK-P1");
    b.switchOnElsewhere = [&](const QString &code, const QString &key) {
        updateFromAnotherProcess(dir.path(), QStringLiteral("cihazlar/") + code, QStringLiteral("kontrol.") + key + QStringLiteral("=true"));
    };
    b.goOnlineElsewhere = [&](const QString &code) {
        updateFromAnotherProcess(dir.path(), QStringLiteral("cihazlar/") + code, QStringLiteral("durum=\"online\""));
    };
    zuvek::test::adminJourney(b);
}

namespace {

using zuvek::test::findItem;
using zuvek::test::inView;
using zuvek::test::run;
using zuvek::test::waitUntil;

// An administrator in the app's real window on a temporary embedded backend.
class AdminPaneliPenceresi : public ::testing::Test {
protected:
    QTemporaryDir dir;
    zuvek::Backend backend = open(dir.path());
    zuvek::auth::LocalAuth *accounts = qobject_cast<zuvek::auth::LocalAuth *>(backend.auth.get());
    std::unique_ptr<zuvek::test::AppWindow> app;

    static zuvek::Backend open(const QString &path)
    {
        zuvek::BackendOptions options;
        options.dataDir = path;
        return zuvek::openBackend(options);
    }
    void SetUp() override
    {
        ASSERT_TRUE(accounts);
        run(zuvek::data::createLocalUser(*backend.store, *accounts, QStringLiteral("yonetici@ornek.test"),
                                         QStringLiteral("sifre-123"), QStringLiteral("Yönetici"), true, true));
        run(accounts->signIn(QStringLiteral("yonetici@ornek.test"), QStringLiteral("sifre-123")));
        app = std::make_unique<zuvek::test::AppWindow>(backend.store.get(), accounts);
        ASSERT_TRUE(app->waitForScreen(QStringLiteral("AnaSayfa"), 15000));
        ASSERT_TRUE(waitUntil([&] { return app->byName(QStringLiteral("sekme3")); }, 15000)) << "the admin tab";
    }
    QQuickItem *named(const QString &name) const { return app->byName(name); }
    // Chooses a tab of the bottom navigation, then (for the admin panel) one of its tabs.
    void openTab(int tab, int adminTab = -1)
    {
        app->click(named(QStringLiteral("sekme%1").arg(tab)));
        ASSERT_TRUE(waitUntil([&] { return app->byName(QStringLiteral("AnaSayfa"))->property("seciliSekme").toInt() == tab; }));
        if (adminTab < 0)
            return;
        QQuickItem *pages = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (pages = named(QStringLiteral("adminSayfalari"))); }));
        app->click(named(QStringLiteral("adminSekmesi%1").arg(adminTab)));
        ASSERT_TRUE(waitUntil([&] {
            return pages->property("currentIndex").toInt() == adminTab && !pages->property("contentItem").value<QQuickItem *>()->property("moving").toBool();
        }));
    }
    // The rows of a shown list (-1 while it is not shown).
    int rows(const char *name) const
    {
        QQuickItem *item = named(QLatin1String(name));
        return item ? item->property("count").toInt() : -1;
    }
    QString text(const char *name) const
    {
        QQuickItem *item = named(QLatin1String(name));
        return item ? item->property("text").toString() : QStringLiteral("(no %1)").arg(QLatin1String(name));
    }
};

} // namespace

// With four tabs, down to the narrowest window, every label of the bottom navigation is
// shown whole (on two lines where one is too short), the selected one in bold included.
TEST_F(AdminPaneliPenceresi, TheBottomNavigationsLabelsAreShownWhole)
{
    const char *keys[] = {"ana_sayfa", "nep_cihazlarim", "nep_ekle", "admin_paneli"};
    QQuickWindow *w = app->window();
    for (int width : {360, 420, 1366}) {
        w->setWidth(width);
        for (const char *lang : {"tr", "en"}) {
            app->ayarlar().dilDegistir(QString::fromLatin1(lang));
            for (int selected = 0; selected < 4; ++selected) {
                openTab(selected);
                for (int i = 0; i < 4; ++i) {
                    const std::string where = std::to_string(width) + " px, " + lang + ", tab " + std::to_string(selected)
                                            + " selected, label " + std::to_string(i);
                    QQuickItem *entry = named(QStringLiteral("sekme%1").arg(i));
                    ASSERT_TRUE(entry) << where;
                    ASSERT_TRUE(waitUntil([&] { return std::abs(entry->width() - width / 4.0) < 1; })) << where;
                    QQuickItem *label = findItem(entry, [](QQuickItem *item) { return item->objectName() == QLatin1String("sekmeEtiketi"); });
                    ASSERT_TRUE(label) << where;
                    EXPECT_EQ(label->property("text").toString().toStdString(), app->ayarlar().t(QLatin1String(keys[i])).toStdString()) << where;
                    EXPECT_FALSE(label->property("truncated").toBool()) << where;
                    const QRectF box = label->mapRectToItem(entry, QRectF(0, 0, label->width(), label->height()));
                    EXPECT_TRUE(QRectF(0, 0, entry->width(), entry->height()).contains(box)) << where;
                }
            }
        }
    }
}

// The registration card speaks one language: its title, field labels and button.
TEST_F(AdminPaneliPenceresi, TheRegistrationCardSpeaksOneLanguage)
{
    openTab(3, 1);
    struct Case {
        const char *lang;
        const char *title, *code, *type, *relays, *button;
    };
    const Case cases[] = {
        {"tr", "Sisteme Cihaz Ekle", "Cihaz Kodu (ZUVEK-XXXX)", "Cihaz Tipi (örn: NEP-4R)", "Röle Sayısı (Örn: 2, 4, 8)", "Sisteme Ekle"},
        {"en", "Add Device to System", "Device Code (ZUVEK-XXXX)", "Device Type (e.g. NEP-4R)", "Relay Count (e.g. 2, 4, 8)", "Add to System"},
    };
    for (const Case &c : cases) {
        app->ayarlar().dilDegistir(QString::fromLatin1(c.lang));
        QQuickItem *card = named(QStringLiteral("CihazEkleSekme"));
        ASSERT_TRUE(card);
        EXPECT_TRUE(app->byText(card, QString::fromUtf8(c.title))) << c.lang;
        auto label = [&](const char *field) {
            QQuickItem *item = named(QLatin1String(field));
            return item ? item->property("etiket").toString().toStdString() : std::string("(not shown)");
        };
        EXPECT_EQ(label("kodAlani"), c.code) << c.lang;
        EXPECT_EQ(label("tipAlani"), c.type) << c.lang;
        EXPECT_EQ(label("roleSayisiAlani"), c.relays) << c.lang;
        EXPECT_EQ(text("sistemeEkleDugmesi").toStdString(), c.button) << c.lang;
    }
}

// A chosen file is checked first: its report shows what would become of each row and
// nothing is written until the confirmation. The checked file, then the run's report,
// summary and label button are still there after the panel was left and opened again.
TEST_F(AdminPaneliPenceresi, ABulkImportIsConfirmedAndItsReportStays)
{
    run(backend.store->set(zuvek::data::deviceDoc(QStringLiteral("ZUVEK-T0")), zuvek::docstore::Map{{QStringLiteral("cihaz_tipi"), QStringLiteral("ESKI")}}));
    QFile csv(dir.filePath(QStringLiteral("cihazlar.csv")));
    ASSERT_TRUE(csv.open(QIODevice::WriteOnly));
    csv.write("ZUVEK-T1,NEP,2\nZUVEK-T0,NEP,1\nBAD-1,NEP,1\n");
    csv.close();
    auto registered = [&](const char *code) { return run(backend.store->get(zuvek::data::deviceDoc(QLatin1String(code)))).exists; };
    // The tab shown again (the panel is made anew), scrolled to the bulk part.
    auto reopen = [&] {
        openTab(0);
        ASSERT_TRUE(app->waitForScreen(QStringLiteral("AnaSayfa")));
        openTab(3, 1);
        QQuickItem *shown = named(QStringLiteral("CihazEkleSekme"));
        ASSERT_TRUE(shown);
        QMetaObject::invokeMethod(shown, "kaydir");
    };

    openTab(3, 1);
    QQuickItem *tab = named(QStringLiteral("CihazEkleSekme"));
    ASSERT_TRUE(tab);
    QObject *bulk = tab->property("toplu").value<QObject *>();
    ASSERT_TRUE(bulk);
    // What the file dialog does with the chosen file.
    QMetaObject::invokeMethod(bulk, "dosyayiDenetle", Q_ARG(QUrl, QUrl::fromLocalFile(csv.fileName())));
    ASSERT_TRUE(waitUntil([&] { return bulk->property("onaylanabilir").toBool(); }));
    EXPECT_FALSE(registered("ZUVEK-T1")) << "nothing is written before the confirmation";

    reopen();
    QQuickItem *confirm = nullptr;
    ASSERT_TRUE(waitUntil([&] { return inView(app->window(), confirm = named(QStringLiteral("topluOnayDugmesi"))); }))
        << "the checked file waits for its confirmation";
    EXPECT_EQ(text("topluOzet").toStdString(), "Kaydedilecek: 1 · Zaten var: 1 · Reddedilen: 1");
    EXPECT_TRUE(waitUntil([&] { return rows("topluRapor") == 3; })) << rows("topluRapor");
    EXPECT_FALSE(registered("ZUVEK-T1"));
    app->click(confirm);
    const QString summary = QStringLiteral("Toplu kayıt tamamlandı: 1 kaydedildi, 1 zaten vardı, 1 reddedildi");
    ASSERT_TRUE(waitUntil([&] { return app->messages().contains(summary); })) << app->messages().join(" | ").toStdString();
    EXPECT_TRUE(registered("ZUVEK-T1"));

    const QColor warning = zuvek::ui::lightTheme().uyari;
    for (int visit = 0; visit < 2; ++visit) {
        const std::string when = visit ? "after the panel was opened again" : "after the registration";
        QQuickItem *summaryLabel = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (summaryLabel = named(QStringLiteral("topluOzet"))); })) << when;
        EXPECT_EQ(summaryLabel->property("text").toString().toStdString(), "Kaydedilen: 1 · Zaten var: 1 · Reddedilen: 1") << when;
        EXPECT_TRUE(waitUntil([&] { return summaryLabel->property("color").value<QColor>() == warning; })) << when;
        EXPECT_TRUE(waitUntil([&] { return rows("topluRapor") == 3; })) << when << ": " << rows("topluRapor");
        EXPECT_TRUE(named(QStringLiteral("etiketDugmesi"))) << when;
        EXPECT_FALSE(named(QStringLiteral("topluOnayDugmesi"))) << when;
        if (!visit)
            reopen();
    }
}
