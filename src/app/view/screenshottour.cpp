#include "screenshottour.h"

#include "ui/appayarlari.h"
#include "erisilebilirlik.h"
#include "hareket.h"
#include "data/demo.h"
#include "data/paths.h"
#include "data/sequences.h"
#include "auth/local/localauth.h"
#include "docstore/documentstore.h"
#include "util/sync.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>
#include <QHash>
#include <QQmlApplicationEngine>
#include <QJSValue>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlExpression>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTextStream>
#include <QTimer>
#include <functional>
#include <unistd.h>

namespace zuvek::app {

// QML warnings (a missing type, a failed binding) and a tour line that fails (the screen it
// should open is not shown) mean a screen is broken: count them.
static int qmlProblems = 0;
static QtMessageHandler previousHandler = nullptr;
static void countQmlProblems(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type != QtDebugMsg && type != QtInfoMsg
        && (message.contains(QLatin1String("qrc:/")) || message.contains(QLatin1String("QML"))
            || message.startsWith(QLatin1String("tour: "))))
        ++qmlProblems;
    if (previousHandler)
        previousHandler(type, context, message);
}

// The CPU time this process has used so far (all its threads), from /proc/self/stat.
static double cpuSeconds()
{
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray line = stat.readAll();
    // The fields after the command name (in parentheses, which may hold spaces): utime and
    // stime are the 12th and 13th of them, in clock ticks.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return 0;
    return double(fields[11].toLongLong() + fields[12].toLongLong()) / double(sysconf(_SC_CLK_TCK));
}

static void settle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

int runScreenshotTour(const TourOptions &options, docstore::DocumentStore &store, auth::LocalAuth &accounts, AppAyarlari &ayarlar)
{
    QTextStream err(stderr);
    const QString &dir = options.dir;
    if (!dir.isEmpty() && !QDir().mkpath(dir)) {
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
    // Controls publish their accessible names and roles only while accessibility is on: as
    // with a screen reader running before the window opens.
    const bool idle = options.idleSeconds > 0;
    if (!idle)
        ui::erisilebilirligiAc();
    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml")); // the views' modules, in the resources
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Zuvek/ZuvekApp.qml")));
    if (engine.rootObjects().isEmpty())
        return 1;
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    QObject *nav = window ? window->property("nav").value<QObject *>() : nullptr;
    if (!window || !nav) {
        err << "zuvek: the window or the navigation is missing" << Qt::endl;
        return 1;
    }
    if (!options.size.isEmpty()) {
        // Below the window's own minimum too: the smallest size a screen must work in.
        window->setMinimumSize(options.size.boundedTo(window->minimumSize()));
        window->resize(options.size);
    }
    settle(300); // the gate's first decision

    // A view by its type name, as a component (made once): `ekran` in the lines below.
    QHash<QString, QQmlComponent *> views;
    auto view = [&](const QString &type) {
        QQmlComponent *&component = views[type];
        if (!component) {
            component = new QQmlComponent(&engine, &engine);
            component->setData(QByteArrayLiteral("import Zuvek\nimport Zuvek.Ui.Views\nimport Zuvek.Account.Views\n"
                                                 "import Zuvek.Devices.Views\nimport Zuvek.Sharing.Views\n"
                                                 "import Zuvek.Admin.Views\nimport Zuvek.Profile.Views\n")
                                   + type.toUtf8() + " {}\n",
                               QUrl(QStringLiteral("qrc:/tour/") + type));
            if (component->isError())
                qWarning("tour: %s: %s", qPrintable(type), qPrintable(component->errorString()));
        }
        return component;
    };
    // Runs a line of QML in the window's own context (its imports: Nav, AppAyarlari, ...),
    // with the view `type` (if any) as `ekran`.
    auto js = [window, &view, &engine](const QString &code, const QString &type = QString()) {
        QQmlExpression expression(qmlContext(window), window, QStringLiteral("(function(ekran) { %1 })").arg(code));
        QJSValue line = expression.evaluate().value<QJSValue>();
        if (!expression.hasError()) {
            const QJSValue result = line.call({engine.toScriptValue(static_cast<QObject *>(type.isEmpty() ? nullptr : view(type)))});
            if (result.isError())
                qWarning("tour: %s: %s", qPrintable(code), qPrintable(result.toString()));
        }
        if (expression.hasError())
            qWarning("tour: %s: %s", qPrintable(code), qPrintable(expression.error().toString()));
    };
    auto show = [&js](const QString &type, const QString &props = QStringLiteral("{}")) {
        js(QStringLiteral("Nav.reset(ekran, %1)").arg(props), type);
    };
    auto signInAs = [&](int account) {
        if (accounts.currentUser() && accounts.currentUser()->email == demo.accounts[account].email)
            return;
        runSync(accounts.signIn(demo.accounts[account].email, demo.accounts[account].password));
        settle(400); // the gate shows the home shell
    };
    auto setOnline = [&](const QString &code, bool online) {
        runSync(store.update(docstore::DocumentPath(QStringLiteral("cihazlar/") + code),
                             docstore::FieldUpdates{{{QStringLiteral("durum")}, online ? QStringLiteral("online") : QStringLiteral("offline")}}));
    };
    auto homeTab = [&](int account, int tab) {
        signInAs(account);
        show(QStringLiteral("AnaSayfa"));
        settle(100);
        // The administrators' tab exists once the shell has read who is signed in (a read of
        // the store, slower on a busy machine): the tab is chosen once the shell takes it.
        QQmlExpression chosen(qmlContext(window), window, QStringLiteral("Nav.stack.currentItem.seciliSekme === %1").arg(tab));
        for (int waited = 0; waited < 5000; waited += 50) {
            js(QStringLiteral("Nav.stack.currentItem.seciliSekme = %1").arg(tab));
            if (chosen.evaluate().toBool())
                break;
            settle(50);
        }
    };
    // The administrators' user list on its own, with a few more profiles than the demo's
    // (one without a name, one with the administrator mark), and `search` typed.
    auto adminUsers = [&](const QString &search) {
        signInAs(0);
        const struct { const char *uid, *name, *email; bool admin; } extra[] = {
            {"tur-zeynep", "Zeynep Kaya", "zeynep.kaya@ornek.com", true},
            {"tur-isimsiz", nullptr, "kayitsiz@ornek.com", false},
            {"tur-ismail", "İsmail Işık", "ismail@ornek.com", false},
        };
        for (const auto &p : extra) {
            docstore::Map fields{{QStringLiteral("email"), QString::fromUtf8(p.email)},
                                 {QStringLiteral("rol"), p.admin ? QStringLiteral("admin") : QStringLiteral("user")},
                                 {QStringLiteral("olusturma_tarihi"), docstore::Value::serverTimestamp()}};
            if (p.name)
                fields.insert(QStringLiteral("ad"), QString::fromUtf8(p.name));
            if (p.admin)
                fields.insert(QStringLiteral("isAdmin"), true);
            const docstore::DocumentPath path(QStringLiteral("kullanicilar/") + QString::fromLatin1(p.uid));
            if (!runSync(store.get(path)).exists)
                runSync(store.set(path, fields));
        }
        show(QStringLiteral("AdminKullanicilarEkrani"));
        settle(200);
        if (!search.isEmpty())
            js(QStringLiteral("Nav.stack.currentItem.aramaMetni = \"%1\"").arg(search));
    };
    auto detail = [&](bool online, const QString &access) {
        signInAs(1);
        setOnline(QStringLiteral("ZUVEK-1001"), online);
        runSync(store.update(docstore::DocumentPath(QStringLiteral("cihazlar/ZUVEK-1001")),
                             docstore::FieldUpdates{{{QStringLiteral("kontrol"), QStringLiteral("role_2")}, true}}));
        // As the app opens it: through its route, with the sharing card.
        js(QStringLiteral("Nav.reset(Nav.ekran(Nav.CihazDetay), {kod: \"ZUVEK-1001\", isim: \"Salon\", erisim: \"%1\"})").arg(access));
    };
    // The profile menu over the dashboard, for the demo user with the given photo address.
    auto profileMenu = [&](const QString &photo) {
        signInAs(1);
        runSync(accounts.updatePhotoUrl(photo));
        homeTab(1, 0);
        settle(200);
        js(QStringLiteral("Nav.bottomSheet(ekran, {})"), QStringLiteral("ProfilMenusu"));
    };
    // Sharing: a second and a third user, invitations to the demo user and answers to them.
    auth::User ayse, can;
    auto extraUsers = [&] {
        if (!ayse.uid.isEmpty())
            return;
        ayse = runSync(data::createLocalUser(store, accounts, QStringLiteral("ayse@zuvek.local"),
                                             QStringLiteral("tour-password"), QStringLiteral("Ayşe Kaya"), false, true));
        can = runSync(data::createLocalUser(store, accounts, QStringLiteral("can@zuvek.local"),
                                            QStringLiteral("tour-password"), QString(), false, true));
    };
    auto demoUser = [&] {
        signInAs(1);
        return *accounts.currentUser();
    };
    // Invitations from Ayşe to the demo user, each to another device, until `unread` of
    // them are unanswered.
    auto invitations = [&](int unread) {
        extraUsers();
        const QString demoUid = demoUser().uid;
        docstore::Query pending(data::notificationsCol(demoUid));
        pending.whereEquals(data::f::okundu, false);
        const QStringList names = {QStringLiteral("Mutfak"), QStringLiteral("Bahçe Kapısı"), QStringLiteral("Ofis"),
                                   QStringLiteral("Garaj"), QStringLiteral("Yatak Odası")};
        for (int n = int(runSync(store.query(pending)).documents.size()); n < unread; ++n)
            runSync(data::inviteUser(store, ayse, demoUser().email, n == 0 ? QStringLiteral("ZUVEK-1003") : QStringLiteral("ZUVEK-20%1").arg(n, 2, 10, QLatin1Char('0')), names[n % names.size()],
                                     n % 2 ? data::val::normal : data::val::tam, ayarlar.t(QStringLiteral("cihaz_daveti"))));
    };
    // Of the demo user's pending invitations, the oldest accepted and the next declined.
    bool answered = false;
    auto answerTwo = [&] {
        if (answered)
            return;
        answered = true;
        docstore::Query all(data::notificationsCol(demoUser().uid));
        all.orderDescending(data::f::tarih);
        const QList<docstore::DocumentSnapshot> docs = runSync(store.query(all)).documents;
        if (docs.size() < 2)
            return;
        runSync(data::acceptInvitation(store, demoUser(), docs[docs.size() - 1]));
        runSync(data::declineInvitation(store, docs[docs.size() - 2].path));
    };
    // Ayşe (full access) and Can (no display name) share the demo user's ZUVEK-1001.
    bool shared = false;
    auto shareSalon = [&] {
        extraUsers();
        if (shared)
            return;
        shared = true;
        const QString title = ayarlar.t(QStringLiteral("cihaz_daveti"));
        for (const auth::User &u : {ayse, can}) {
            const QString access = u.uid == ayse.uid ? data::val::tam : data::val::normal;
            runSync(data::inviteUser(store, demoUser(), u.email, QStringLiteral("ZUVEK-1001"), QStringLiteral("Salon"), access, title));
            const docstore::QuerySnapshot inbox = runSync(store.query(docstore::Query(data::notificationsCol(u.uid))));
            for (const docstore::DocumentSnapshot &n : inbox.documents)
                runSync(data::acceptInvitation(store, u, n));
        }
    };
    // The administrators' panel on one of its tabs; `then` runs on the panel's page (QML).
    auto bul = [](const QString &name) {
        return QStringLiteral("(function bul(i) { if (!i) return null; if (i.objectName === \"%1\") return i;"
                              " for (let k = 0; k < i.children.length; ++k) { const r = bul(i.children[k]); if (r) return r }"
                              " return null })(Nav.stack.currentItem)").arg(name);
    };
    auto adminPanel = [&](int tab) {
        setOnline(QStringLiteral("ZUVEK-1001"), true);
        homeTab(0, 3);
        settle(200);
        js(bul(QStringLiteral("AdminPaneli")) + QStringLiteral(".sekmeSec(%1)").arg(tab));
    };
    // A bulk registration file with good and bad rows, run for real each time (its devices
    // are removed first, so every run registers them again).
    QTemporaryDir csvDir;
    const QString csvPath = csvDir.filePath(QStringLiteral("cihazlar.csv"));
    {
        QFile csv(csvPath);
        if (csv.open(QIODevice::WriteOnly))
            csv.write("kod,tip,role_sayisi\nZUVEK-2001,NEP-4R,4\nZUVEK-2002,NEP-8R,8\nZUVEK-1001,NEP-4R,4\n"
                      "ABC-1,NEP-2R,2\nZUVEK-2003,,2\nZUVEK-2004,NEP-XL,100\nZUVEK-2005,NEP-2R,2\n");
    }
    // The CSV file chosen in the admin panel: checked (its report waiting for the
    // confirmation), then registered if `confirm`.
    auto bulkImport = [&](bool confirm) {
        for (const char *code : {"ZUVEK-2001", "ZUVEK-2002", "ZUVEK-2005"})
            runSync(store.remove(docstore::DocumentPath(QStringLiteral("cihazlar/") + QLatin1String(code))));
        adminPanel(1);
        settle(300);
        js(bul(QStringLiteral("CihazEkleSekme")) + QStringLiteral(".toplu.dosyayiDenetle(\"%1\")")
               .arg(QUrl::fromLocalFile(csvPath).toString()));
        settle(600);
        if (confirm) {
            js(bul(QStringLiteral("CihazEkleSekme")) + QStringLiteral(".toplu.onayla()"));
            settle(600);
        }
        // The report at the bottom of the tab.
        js(bul(QStringLiteral("CihazEkleSekme")) + QStringLiteral(".kaydir()"));
    };
    struct Shot {
        QString name;
        std::function<void()> setUp;
    };
    const QList<Shot> shots = {
        {QStringLiteral("SplashEkrani"), [&] { show(QStringLiteral("SplashEkrani")); }},
        {QStringLiteral("GirisEkrani"), [&] { show(QStringLiteral("GirisEkrani")); }},
        {QStringLiteral("KayitOlEkrani"), [&] { show(QStringLiteral("KayitOlEkrani")); }},
        {QStringLiteral("DogrulamaEkrani"), [&] { signInAs(1); show(QStringLiteral("DogrulamaEkrani")); }},
        {QStringLiteral("DogrulamaEkrani-tekrarGonderildi"), [&] {
             signInAs(1);
             show(QStringLiteral("DogrulamaEkrani"));
             settle(100);
             js(QStringLiteral("Nav.stack.currentItem.kontrol.tekrarGonder()"));
         }},
        {QStringLiteral("SifremiUnuttumEkrani"), [&] { show(QStringLiteral("SifremiUnuttumEkrani")); }},
        {QStringLiteral("SifremiUnuttumEkrani-gonderildi"), [&] {
             show(QStringLiteral("SifremiUnuttumEkrani"));
             settle(100);
             js(QStringLiteral("Nav.stack.currentItem.kontrol.email = \"%1\"").arg(demo.accounts[1].email));
             js(QStringLiteral("Nav.stack.currentItem.kontrol.gonder()"));
         }},
        {QStringLiteral("HesapAyarlariEkrani"), [&] { signInAs(1); show(QStringLiteral("HesapAyarlariEkrani")); }},
        {QStringLiteral("HesapAyarlariEkrani-ikiKisilikSimge"), [&] {
             signInAs(1);
             show(QStringLiteral("HesapAyarlariEkrani"));
             settle(100);
             // The programmer icon: two emoji joined by U+200D, one glyph in its tile.
             js(QStringLiteral("Nav.stack.currentItem.kontrol.secilenEmoji = Nav.stack.currentItem.kontrol.emojiler[8]"));
         }},
        {QStringLiteral("AnaSayfa-3sekme"), [&] { homeTab(1, 0); }},
        {QStringLiteral("AnaSayfa-4sekme"), [&] { homeTab(0, 0); }},
        {QStringLiteral("AnaDashboard-bos"), [&] { homeTab(0, 0); }},
        {QStringLiteral("AnaDashboard"), [&] { setOnline(QStringLiteral("ZUVEK-1001"), true); homeTab(1, 0); }},
        {QStringLiteral("NepCihazlarim"), [&] { homeTab(1, 1); }},
        {QStringLiteral("NepCihazlarim-silmeOnayi"), [&] {
             homeTab(1, 1);
             settle(200);
             js(QStringLiteral("Nav.confirm({ baslik: AppAyarlari.t(\"cihaz_sil\"), soru: AppAyarlari.t(\"cihaz_sil_onay\"), aksiyonMetni: AppAyarlari.t(\"sil\"), aksiyonRenk: Renkler.hata })"));
         }},
        {QStringLiteral("CihazDetayEkrani-online-tam"), [&] { detail(true, QStringLiteral("tam")); }},
        {QStringLiteral("CihazDetayEkrani-offline-normal"), [&] { detail(false, QStringLiteral("normal")); }},
        {QStringLiteral("CihazDetayEkrani-roleYolda"), [&] {
             // Relay 1's write not yet confirmed by the store: its tile carries the mark.
             detail(true, QStringLiteral("tam"));
             settle(200);
             js(QStringLiteral("Nav.stack.currentItem.kontrol.cihaz.yazimBasladi(\"ZUVEK-1001\", [\"role_1\"])"));
             settle(300);
         }},
        {QStringLiteral("CihazDetayEkrani-tumunuAcUyarisi"), [&] {
             detail(true, QStringLiteral("tam"));
             settle(200);
             js(QStringLiteral("Nav.stack.currentItem.tumu(true)"));
         }},
        {QStringLiteral("NepEkle"), [&] { homeTab(1, 2); }},
        {QStringLiteral("QRTaramaEkrani"), [&] { signInAs(1); show(QStringLiteral("QRTaramaEkrani")); }},
        {QStringLiteral("QRTaramaEkrani-resimSecici"), [&] {
             // The picture chooser, opened in the user's home folder.
             signInAs(1);
             show(QStringLiteral("QRTaramaEkrani"));
             settle(200);
             js(QStringLiteral("Nav.stack.currentItem.resimSecici.open()"));
             settle(300);
         }},
        {QStringLiteral("CihazEkleEkrani"), [&] { signInAs(1); show(QStringLiteral("CihazEkleEkrani"), QStringLiteral("{ilkKod: \"\"}")); }},
        {QStringLiteral("CihazEkleEkrani-bulundu"), [&] {
             signInAs(1);
             show(QStringLiteral("CihazEkleEkrani"), QStringLiteral("{ilkKod: \"zuvek-1003\"}"));
             settle(400);
         }},
        {QStringLiteral("ProfilMenusu"), [&] { profileMenu(QString()); }},
        {QStringLiteral("ProfilMenusu-emoji"), [&] { profileMenu(QStringLiteral("emoji:🦊")); }},
        {QStringLiteral("ProgramAyarlariEkrani"), [&] {
             homeTab(1, 0);
             settle(100);
             js(QStringLiteral("Nav.push(ekran)"), QStringLiteral("ProgramAyarlariEkrani"));
         }},
        {QStringLiteral("KullaniciEkleEkrani-normal"), [&] {
             signInAs(1);
             show(QStringLiteral("KullaniciEkleEkrani"), QStringLiteral("{kod: \"ZUVEK-1001\", isim: \"Salon\"}"));
         }},
        {QStringLiteral("KullaniciEkleEkrani-tam"), [&] {
             signInAs(1);
             show(QStringLiteral("KullaniciEkleEkrani"), QStringLiteral("{kod: \"ZUVEK-1001\", isim: \"Salon\"}"));
             settle(100);
             js(QStringLiteral("Nav.stack.currentItem.kontrol.email = \"ayse@zuvek.local\""));
             js(QStringLiteral("Nav.stack.currentItem.kontrol.tamSecili = true"));
         }},
        {QStringLiteral("CihazDetayEkrani-paylasilanKullanicilar"), [&] {
             shareSalon();
             detail(true, QStringLiteral("tam"));
             settle(400);
             js(QStringLiteral("Nav.stack.currentItem.akis.contentY = Math.max(0, Nav.stack.currentItem.akis.contentHeight - Nav.stack.currentItem.akis.height)"));
         }},
        {QStringLiteral("CihazDetayEkrani-cikarmaOnayi"), [&] {
             shareSalon();
             detail(true, QStringLiteral("tam"));
             settle(400);
             js(QStringLiteral("Nav.confirm({ baslik: AppAyarlari.metin.kullanici_cikar_baslik, soru: AppAyarlari.metin.kullanici_cikar_soru.arg(\"can@zuvek.local\"), aksiyonMetni: AppAyarlari.metin.cikar, aksiyonRenk: Renkler.hata })"));
         }},
        {QStringLiteral("BildirimlerEkrani-bos"), [&] { signInAs(1); show(QStringLiteral("BildirimlerEkrani")); }},
        {QStringLiteral("AnaDashboard-zil3"), [&] { invitations(3); homeTab(1, 0); }},
        {QStringLiteral("BildirimlerEkrani"), [&] {
             if (!answered)
                 invitations(3);
             answerTwo(); // one pending, one accepted, one declined
             show(QStringLiteral("BildirimlerEkrani"));
         }},
        {QStringLiteral("AnaDashboard-zil9arti"), [&] { invitations(12); homeTab(1, 0); }},
        {QStringLiteral("AdminKullanicilarEkrani"), [&] { adminUsers(QString()); }},
        {QStringLiteral("AdminKullanicilarEkrani-arama"), [&] { adminUsers(QStringLiteral("Ka")); }},
        {QStringLiteral("AdminKullanicilarEkrani-mailDialog"), [&] {
             adminUsers(QString());
             js(QStringLiteral("Nav.stack.currentItem.duzenle(\"-\", \"%1\")").arg(demo.accounts[1].email));
         }},
        {QStringLiteral("AdminKullanicilarEkrani-silmeOnayi"), [&] {
             adminUsers(QString());
             js(QStringLiteral("Nav.stack.currentItem.sil(\"-\", \"%1\")").arg(demo.accounts[1].email));
         }},
        {QStringLiteral("AdminPaneli-tumCihazlar"), [&] { adminPanel(0); }},
        {QStringLiteral("AdminPaneli-cihazEkle"), [&] { adminPanel(1); }},
        {QStringLiteral("AdminPaneli-kullanicilar"), [&] { adminPanel(2); }},
        {QStringLiteral("CihazDuzenleDialog"), [&] {
             adminPanel(0);
             settle(300);
             js(bul(QStringLiteral("TumCihazlarSekme")) + QStringLiteral(".duzenle(\"ZUVEK-1001\")"));
         }},
        {QStringLiteral("TumCihazlarSekme-silmeOnayi"), [&] {
             adminPanel(0);
             settle(300);
             js(bul(QStringLiteral("TumCihazlarSekme")) + QStringLiteral(".sil(\"ZUVEK-1003\")"));
         }},
        {QStringLiteral("AdminPaneli-topluDenetim"), [&] { bulkImport(false); }},
        {QStringLiteral("AdminPaneli-topluKayit"), [&] { bulkImport(true); }},
    };

    int failures = 0;
    const QRegularExpression only(options.only);
    for (const Shot &shot : shots) {
        if (!options.only.isEmpty() && !only.match(shot.name).hasMatch())
            continue;
        for (bool dark : {false, true}) {
            if (dark && (!options.bothThemes || idle))
                continue;
            for (const char *lang : {"tr", "en"}) {
                if (idle && qstrcmp(lang, "tr") != 0)
                    continue;
                const QString name = QStringLiteral("%1-%2-%3").arg(shot.name, dark ? QStringLiteral("dark") : QStringLiteral("light"),
                                                                    QString::fromLatin1(lang));
                auto setUp = [&] {
                    ayarlar.temaDegistir(dark);
                    ayarlar.dilDegistir(QString::fromLatin1(lang));
                    js(QStringLiteral("Nav.closePopups()"));
                    js(QStringLiteral("snacks.temizle()")); // a message of the shot before
                    settle(300); // their exit transitions
                    shot.setUp();
                    settle(600); // colour transitions, pushes and first snapshots finish
                };
                setUp();
                if (!dir.isEmpty()) {
                    const QString file = QDir(dir).filePath(name + QStringLiteral(".png"));
                    if (!window->grabWindow().save(file)) {
                        err << "zuvek: cannot write " << file << Qt::endl;
                        ++failures;
                    }
                }
                if (idle) {
                    const double before = cpuSeconds();
                    settle(options.idleSeconds * 1000);
                    const double used = cpuSeconds() - before;
                    QTextStream(stdout) << "idle-cpu " << shot.name << ' '
                                        << QString::number(100.0 * used / options.idleSeconds, 'f', 1) << Qt::endl;
                    continue;
                }
                // What a screen reader would meet: every control on the screen has a name.
                const QList<ui::AdsizKontrol> nameless = ui::adsizKontroller(window);
                for (const ui::AdsizKontrol &k : nameless)
                    err << "zuvek: " << name << ": no accessible name: " << ui::tarif(k) << Qt::endl;
                if (!nameless.isEmpty())
                    ++failures;
                // Nothing shown, nothing moving: no animation, repeating timer or busy
                // indicator runs for an item that is not on the screen.
                const QStringList hidden = ui::gizlideCalisanlar(window);
                for (const QString &h : hidden)
                    err << "zuvek: " << name << ": runs while not shown: " << h << Qt::endl;
                if (!hidden.isEmpty())
                    ++failures;
                if (options.check) {
                    const QStringList faults = options.check(window, name, setUp);
                    for (const QString &fault : faults)
                        err << "zuvek: " << name << ": " << fault << Qt::endl;
                    if (!faults.isEmpty())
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
