// The app's own file chooser in the real window, on the embedded backend: the QR screen's
// picture chooser lists sub-folders and pictures only, walks into a folder and back out,
// and its chosen picture goes through the real decoder to the lookup; the save chooser
// takes a typed name and adds the suffix. A machine whose folder model cannot be loaded
// gets a message instead of a chooser, and the app goes on.

#include "auth/local/localauth.h"
#include "backend.h"
#include "data/demo.h"
#include "data/sequences.h"
#include "qr/qrcodec.h"
#include "support/testsupport.h"
#include "support/windowdriver.h"

#include <QDir>
#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace zuvek;
using namespace zuvek::test;

namespace {

const QString kPassword = QStringLiteral("sifre-123");

// A signed-in user on an embedded backend, with ZUVEK-7002 registered and free to link.
struct SeciciFixture {
    QTemporaryDir dir;
    Backend backend = open(dir.path());

    SeciciFixture()
    {
        auto *accounts = qobject_cast<auth::LocalAuth *>(backend.auth.get());
        run(data::createLocalUser(*backend.store, *accounts, QStringLiteral("deniz@ornek.test"), kPassword,
                                  QStringLiteral("Deniz Kaya"), false, true));
        run(data::registerDevice(*backend.store, QStringLiteral("ZUVEK-7002"), QStringLiteral("NEP-4R"), 4));
        run(backend.auth->signIn(QStringLiteral("deniz@ornek.test"), kPassword));
    }
    static Backend open(const QString &path)
    {
        BackendOptions options;
        options.dataDir = path;
        return openBackend(options);
    }
};

// From the home shell to the QR screen (no camera here: it offers the picture chooser).
void openQrScreen(AppWindow &app)
{
    ASSERT_TRUE(app.waitForScreen(QStringLiteral("AnaSayfa"), 15000));
    app.click(app.byName(QStringLiteral("sekme2")));
    ASSERT_TRUE(waitUntil([&] { return app.byName(QStringLiteral("qrIleEkle")); }));
    app.click(app.byName(QStringLiteral("qrIleEkle")));
    ASSERT_TRUE(app.waitForScreen(QStringLiteral("QRTaramaEkrani")));
    ASSERT_TRUE(waitUntil([&] { return app.byName(QStringLiteral("resimdenOkuButonu")); }));
}

// The open chooser's window, found by its list (the window itself is a popup, not an item).
QQuickItem *chooser(const AppWindow &app) { return app.byName(QStringLiteral("dosyaListesi")); }

// The whole chooser window: its title, its list, its fields and buttons.
QQuickItem *pane(const AppWindow &app)
{
    QQuickItem *list = chooser(app);
    return list ? list->parentItem() : nullptr;
}

int rows(const AppWindow &app)
{
    QQuickItem *list = chooser(app);
    return list ? list->property("count").toInt() : -1;
}

// A chooser whose window cannot load (as on a machine without the folder model's module):
// a message each time it is asked for, and the screen below goes on.
TEST(DosyaSecici, AChooserThatCannotLoadIsAMessageNotACrash)
{
    QTemporaryDir files;
    QFile broken(files.filePath(QStringLiteral("Pencere.qml")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("import Qt.labs.zuvek_no_such_module\nimport QtQuick.Controls\nDialog {}\n");
    broken.close();

    SeciciFixture f;
    AppWindow app(f.backend.store.get(), f.backend.auth.get());
    openQrScreen(app);
    QQmlComponent component(qmlEngine(app.window()));
    component.setData("import Zuvek.Ui.Views\nDosyaSecici { title: 'QR' }", QUrl());
    std::unique_ptr<QObject> picker(component.create());
    ASSERT_TRUE(picker) << component.errorString().toStdString();
    picker->setProperty("pencereKaynagi", QUrl::fromLocalFile(broken.fileName()));
    for (int attempt = 0; attempt < 2; ++attempt)
        QMetaObject::invokeMethod(picker.get(), "open");
    EXPECT_TRUE(waitUntil([&] { return app.messages().size() == 2; })) << app.messages().join(" | ").toStdString();
    EXPECT_EQ(app.messages(), QStringList(2, QStringLiteral("Dosya seçici açılamadı"))) << app.messages().join(" | ").toStdString();
    EXPECT_FALSE(chooser(app));

    // The screen's own chooser still opens.
    app.click(app.byName(QStringLiteral("resimdenOkuButonu")));
    EXPECT_TRUE(waitUntil([&] { return chooser(app) && popupOpened(chooser(app)); }));
    EXPECT_EQ(app.topScreen(), QStringLiteral("QRTaramaEkrani"));
}

TEST(DosyaSecici, PicksAPictureFromASubFolderAndReadsItsCode)
{
    QTemporaryDir files;
    ASSERT_TRUE(QDir(files.path()).mkdir(QStringLiteral("etiketler")));
    ASSERT_TRUE(qr::encodeToFile(QStringLiteral("zuvek-7002"), files.filePath(QStringLiteral("etiketler/kod.png"))));
    QFile notes(files.filePath(QStringLiteral("notlar.txt")));
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.close();

    SeciciFixture f;
    AppWindow app(f.backend.store.get(), f.backend.auth.get());
    app.ayarlar().setProperty("sonKlasor", QUrl::fromLocalFile(files.path()));
    openQrScreen(app);
    app.click(app.byName(QStringLiteral("resimdenOkuButonu")));
    ASSERT_TRUE(waitUntil([&] { return chooser(app) && popupOpened(chooser(app)); }));
    QQuickItem *window = pane(app);
    EXPECT_TRUE(app.byText(window, QStringLiteral("QR kod resmi seçin"))) << "the title in the app's language";
    EXPECT_TRUE(app.byText(window, QStringLiteral("İptal")));
    EXPECT_TRUE(app.byText(window, QStringLiteral("Aç")));
    QQuickItem *take = app.byName(window, QStringLiteral("secButonu"));
    ASSERT_TRUE(take);
    ASSERT_TRUE(waitUntil([&] { return rows(app) == 1; })) << "the folder; the text file is filtered out: " << rows(app);
    EXPECT_FALSE(take->isEnabled()) << "a folder is not a file";

    // Into the folder by keyboard, back out by the up button, in again by a double click.
    app.key(Qt::Key_Down);
    app.key(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return rows(app) == 1 && app.byText(window, QStringLiteral("kod.png")); }));
    app.click(app.byName(window, QStringLiteral("ustKlasorButonu")));
    ASSERT_TRUE(waitUntil([&] { return app.byText(window, QStringLiteral("etiketler")); }));
    QQuickItem *folder = app.byText(window, QStringLiteral("etiketler"));
    const QPointF at = folder->mapToScene(QPointF(folder->width() / 2, folder->height() / 2));
    QTest::mouseDClick(app.window(), Qt::LeftButton, Qt::NoModifier, at.toPoint());
    ASSERT_TRUE(waitUntil([&] { return app.byText(window, QStringLiteral("kod.png")); }));

    app.click(app.byText(window, QStringLiteral("kod.png")));
    ASSERT_TRUE(waitUntil([&] { return take->isEnabled(); }));
    app.click(take);
    ASSERT_TRUE(app.waitForScreen(QStringLiteral("CihazEkleEkrani")));
    EXPECT_TRUE(waitUntil([&] { return app.byText(app.byName(QStringLiteral("CihazEkleEkrani")), QStringLiteral("Cihaz Bulundu ✓")); }))
        << "the decoded code was looked up";
    EXPECT_FALSE(chooser(app));
    EXPECT_EQ(app.ayarlar().property("sonKlasor").toUrl(), QUrl::fromLocalFile(files.filePath(QStringLiteral("etiketler"))))
        << "the next chooser opens where this one ended";
}

TEST(DosyaSecici, SavingTakesATypedNameWithItsSuffix)
{
    QTemporaryDir files;
    SeciciFixture f;
    AppWindow app(f.backend.store.get(), f.backend.auth.get());
    app.ayarlar().setProperty("sonKlasor", QUrl::fromLocalFile(files.path()));
    ASSERT_TRUE(app.waitForScreen(QStringLiteral("AnaSayfa"), 15000));

    QQmlComponent component(qmlEngine(app.window()));
    component.setData("import Zuvek.Ui.Views\n"
                      "DosyaSecici { title: 'Etiket dosyası'; kaydet: true; defaultSuffix: 'pdf'; nameFilters: ['PDF dosyaları (*.pdf)'] }",
                      QUrl());
    std::unique_ptr<QObject> saver(component.create());
    ASSERT_TRUE(saver) << component.errorString().toStdString();
    QMetaObject::invokeMethod(saver.get(), "open");
    ASSERT_TRUE(waitUntil([&] { return chooser(app) && popupOpened(chooser(app)); }));
    QQuickItem *window = pane(app);
    QQuickItem *take = app.byName(window, QStringLiteral("secButonu"));
    EXPECT_TRUE(app.byText(window, QStringLiteral("Kaydet")));
    EXPECT_TRUE(app.byText(window, QStringLiteral("PDF dosyaları (*.pdf)"))) << "the filter's whole name";
    EXPECT_FALSE(take->isEnabled()) << "no name yet";
    app.type(QStringLiteral("salon etiketleri"));
    ASSERT_TRUE(waitUntil([&] { return take->isEnabled(); })) << "enabled as the name is typed";
    app.click(take);
    ASSERT_TRUE(waitUntil([&] { return !chooser(app); }));
    EXPECT_EQ(saver->property("selectedFile").toUrl().toLocalFile(), files.filePath(QStringLiteral("salon etiketleri.pdf")));
}

} // namespace
