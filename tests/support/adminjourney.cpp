#include "support/adminjourney.h"

#include "support/testsupport.h"
#include "support/windowdriver.h"

#include "docstore/json.h"
#include "ui/tema.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>
#include <gtest/gtest.h>

namespace zuvek::test {

namespace {

// One field of the stored device document as compact JSON (readable in a failure).
std::string stored(docstore::DocumentStore &store, const QString &code, const QString &field)
{
    const docstore::Value v = run(store.get(docstore::DocumentPath(QStringLiteral("cihazlar/") + code))).get(field);
    const QByteArray json = QJsonDocument(QJsonArray{docstore::json::toPlain(v)}).toJson(QJsonDocument::Compact);
    return json.mid(1, json.size() - 2).toStdString();
}

} // namespace

void adminJourney(const AdminJourneyBackend &b)
{
    AppWindow app(b.store, b.auth);
    QQuickWindow *w = app.window();
    ASSERT_TRUE(w);
    ASSERT_TRUE(app.waitForScreen(QStringLiteral("AnaSayfa"), 15000));
    w->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w)); // keys go to the active window

    // The fourth tab of the home shell appears for an administrator.
    QQuickItem *tab = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        tab = app.byText(w->contentItem(), QStringLiteral("Admin Paneli"));
        // Laid out as the last of the four tabs.
        return inView(w, tab) && tab->mapToScene(QPointF(0, 0)).x() > w->width() * 0.6;
    }, 15000));
    app.click(tab);
    ASSERT_TRUE(waitUntil([&] { return app.byName(QStringLiteral("AdminPaneli")); }));
    QQuickItem *pages = app.byName(QStringLiteral("adminSayfalari"));
    ASSERT_TRUE(pages);

    // The registration tab, by tapping its tab.
    app.click(app.byName(QStringLiteral("adminSekmesi1")));
    QQuickItem *codeField = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        codeField = app.byName(QStringLiteral("kodAlani"));
        return pages->property("currentIndex").toInt() == 1 && inView(w, codeField);
    }));
    app.click(codeField);
    app.type(QStringLiteral(" ") + b.code.toLower() + QStringLiteral(" "));
    app.click(app.byName(QStringLiteral("tipAlani")));
    app.type(QStringLiteral("NEP-2R"));
    QQuickItem *countField = app.byName(QStringLiteral("roleSayisiAlani"));
    app.click(countField);
    QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
    app.type(QStringLiteral("2"));
    app.click(app.byName(QStringLiteral("sistemeEkleDugmesi")));
    ASSERT_TRUE(waitUntil([&] { return app.messages().contains(QStringLiteral("Cihaz sisteme eklendi!")); }, 15000))
        << app.messages().join(QLatin1String(" | ")).toStdString();
    EXPECT_EQ(codeField->property("text").toString(), QString()) << "the form is ready for the next device";
    EXPECT_EQ(countField->property("text").toString(), QStringLiteral("4"));

    // Back to the list of every device with a swipe to the right.
    // Across the page's top margin, clear of its fields (which take a drag for selecting text).
    const int swipeY = int(pages->mapToScene(QPointF(0, 8)).y());
    const QPoint from(int(w->width() * 0.15), swipeY), to(int(w->width() * 0.85), from.y());
    QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, from);
    for (int i = 1; i <= 12; ++i)
        QTest::mouseMove(w, from + (to - from) * i / 12, 16);
    QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, to, 16);
    QQuickItem *card = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        card = app.byName(QStringLiteral("cihazKarti_") + b.code);
        app.scrollTo(card); // the list may be taller than the window
        return pages->property("currentIndex").toInt() == 0 && inView(w, card);
    }, 15000)) << "index " << pages->property("currentIndex").toInt();
    EXPECT_TRUE(app.byText(card, QStringLiteral("İsimsiz Cihaz")));

    // The relay editor: rename relay 1 and add a relay while someone switches relay 2 on.
    app.click(app.byName(card, QStringLiteral("duzenleDugmesi")));
    QQuickItem *first = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        first = app.byName(QStringLiteral("roleIsmi_role_1"));
        return popupOpened(first) && inView(w, first) && inView(w, app.byName(QStringLiteral("kaydetDugmesi")));
    }));
    EXPECT_TRUE(app.byText(app.byName(QStringLiteral("CihazDuzenleDialog")), b.code + QStringLiteral(" Düzenle")));
    app.click(first);
    QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
    app.type(QStringLiteral("Salon Lambası"));
    b.switchOnElsewhere(b.code, QStringLiteral("role_2"));
    app.click(app.byName(QStringLiteral("yeniRoleEkleDugmesi")));
    ASSERT_TRUE(waitUntil([&] { return inView(w, app.byName(QStringLiteral("roleIsmi_role_3"))); }));
    app.click(app.byName(QStringLiteral("kaydetDugmesi")));
    ASSERT_TRUE(waitUntil([&] { return !app.byName(QStringLiteral("CihazDuzenleDialog")); }, 15000)) << "the sheet closes once saved";
    EXPECT_EQ(stored(*b.store, b.code, QStringLiteral("kontrol")), R"({"role_1":false,"role_2":true,"role_3":false})")
        << "the relay switched meanwhile stays on";
    EXPECT_EQ(stored(*b.store, b.code, QStringLiteral("role_isimleri")),
              R"({"role_1":"Salon Lambası","role_2":"Röle 2","role_3":"Röle 3"})");
    EXPECT_EQ(stored(*b.store, b.code, QStringLiteral("cihaz_tipi")), R"("NEP-2R")");

    // The device comes online: its icon turns to the theme's success colour by itself.
    b.goOnlineElsewhere(b.code);
    const QColor online = app.ayarlar().karanlikMod() ? ui::darkTheme().basari : ui::lightTheme().basari;
    ASSERT_TRUE(waitUntil([&] {
        QQuickItem *icon = app.byName(card, QStringLiteral("cihazIkonu"));
        return icon && icon->property("color").value<QColor>() == online;
    }, 15000));

    // Deleted after the question: it leaves the list.
    app.click(app.byName(card, QStringLiteral("silDugmesi")));
    QQuickItem *yes = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        // The question's own button (a user card's "Sil" on the panel's third page is
        // another item with that text).
        yes = findItem(w->contentItem(), [&](QQuickItem *i) {
            return i->property("text").toString() == QLatin1String("Sil") && visibleOnScreen(i) && popupOpened(i);
        });
        return yes && inView(w, yes)
            && app.byText(w->contentItem(), b.code + QStringLiteral(" sistemden kalıcı olarak silinecek. Emin misiniz?"));
    }));
    app.click(yes);
    ASSERT_TRUE(waitUntil([&] { return !app.byName(QStringLiteral("cihazKarti_") + b.code); }, 15000));
    EXPECT_TRUE(waitUntil([&] { return app.messages().contains(QStringLiteral("Cihaz sistemden silindi.")); }));
    EXPECT_FALSE(run(b.store->get(docstore::DocumentPath(QStringLiteral("cihazlar/") + b.code))).exists);
}

} // namespace zuvek::test
