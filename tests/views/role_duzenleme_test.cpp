// The relay editor in the app's real window on a temporary embedded backend, with more
// relays than its list keeps alive: names typed into rows that scroll out of the list and
// back are still shown, and saved.

#include "auth/local/localauth.h"
#include "backend.h"
#include "data/demo.h"
#include "data/paths.h"
#include "data/sequences.h"
#include "support/testsupport.h"
#include "support/windowdriver.h"

#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace zuvek;
using zuvek::test::inView;
using zuvek::test::popupOpened;
using zuvek::test::run;
using zuvek::test::waitUntil;

namespace {

const QString code = QStringLiteral("ZUVEK-R30");

struct Typed {
    const char *key;
    const char *text;  // what is typed into the emptied field; \x1b: one step to the left
    const char *shown; // the field afterwards
    bool atEnd;        // the row is at the end of the list
};

TEST(RoleDuzenleme, NamesTypedIntoThirtyRelaysSurviveScrollingAndAreSaved)
{
    QTemporaryDir dir;
    BackendOptions options;
    options.dataDir = dir.path();
    Backend backend = openBackend(options);
    auto *accounts = qobject_cast<auth::LocalAuth *>(backend.auth.get());
    ASSERT_TRUE(accounts);
    run(data::createLocalUser(*backend.store, *accounts, QStringLiteral("yonetici@ornek.test"), QStringLiteral("sifre-123"),
                              QStringLiteral("Yönetici"), true, true));
    run(accounts->signIn(QStringLiteral("yonetici@ornek.test"), QStringLiteral("sifre-123")));
    ASSERT_EQ(run(data::registerDevice(*backend.store, code, QStringLiteral("NEP-30R"), 30)), data::RegisterResult::Created);

    test::AppWindow app(backend.store.get(), accounts);
    QQuickWindow *w = app.window();
    ASSERT_TRUE(w);
    ASSERT_TRUE(app.waitForScreen(QStringLiteral("AnaSayfa"), 15000));
    ASSERT_TRUE(QTest::qWaitForWindowActive(w)); // keys go to the active window
    QQuickItem *tab = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        tab = app.byText(w->contentItem(), QStringLiteral("Admin Paneli"));
        // Laid out as the last of the home shell's four tabs.
        return inView(w, tab) && tab->mapToScene(QPointF(0, 0)).x() > w->width() * 0.6;
    }, 15000));
    app.click(tab);
    QQuickItem *card = nullptr;
    ASSERT_TRUE(waitUntil([&] { return inView(w, card = app.byName(QStringLiteral("cihazKarti_") + code)); }, 15000));
    app.click(app.byName(card, QStringLiteral("duzenleDugmesi")));

    auto field = [&](const QString &key) { return app.byName(QStringLiteral("roleIsmi_") + key); };
    auto shown = [&](const QString &key) {
        QQuickItem *f = field(key);
        return f ? f->property("text").toString() : QStringLiteral("<no field>");
    };
    QQuickItem *list = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        list = app.byName(QStringLiteral("duzenlenenRoleler"));
        return popupOpened(list) && inView(w, field(QStringLiteral("role_1")));
    }));

    // Rows in the editor's order: role_1, role_10, role_11, ... at the top, role_9 at the end.
    // Typing goes where the cursor is, also when it was moved back within the name.
    const Typed typed[] = {
        {"role_1", "Salon", "Salon", false},
        {"role_10", "Mutk\x1b" "fa", "Mutfak", false},
        {"role_11", " Çocuk Odası ", " Çocuk Odası ", false},
        {"role_9", "Bahçe", "Bahçe", true},
    };
    auto typeName = [&](const Typed &t) {
        app.click(field(QLatin1String(t.key)));
        QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
        const QStringList parts = QString::fromUtf8(t.text).split(QLatin1Char('\x1b'));
        for (qsizetype i = 0; i < parts.size(); ++i) {
            if (i > 0)
                app.key(Qt::Key_Left);
            app.type(parts[i]);
        }
        EXPECT_EQ(shown(QLatin1String(t.key)).toStdString(), t.shown) << t.key;
    };
    auto checkShown = [&](bool atEnd) {
        for (const Typed &t : typed)
            if (t.atEnd == atEnd)
                EXPECT_EQ(shown(QLatin1String(t.key)).toStdString(), t.shown) << t.key;
    };
    for (const Typed &t : typed)
        if (!t.atEnd)
            typeName(t);

    // To the end, past what the list keeps of the rows out of view, and back: the top rows'
    // fields are made afresh and show the typed names (but the first row's: the list keeps
    // its current item).
    const QPointer<QQuickItem> secondField = field(QStringLiteral("role_10"));
    QMetaObject::invokeMethod(list, "positionViewAtEnd");
    ASSERT_TRUE(waitUntil([&] { return inView(w, field(QStringLiteral("role_9"))); }));
    for (const Typed &t : typed)
        if (t.atEnd)
            typeName(t);
    QMetaObject::invokeMethod(list, "positionViewAtBeginning");
    ASSERT_TRUE(waitUntil([&] { return inView(w, field(QStringLiteral("role_1"))); }));
    ASSERT_TRUE(secondField.isNull() || field(QStringLiteral("role_10")) != secondField.data()) << "the second row's field was kept";
    checkShown(false);
    QMetaObject::invokeMethod(list, "positionViewAtEnd");
    ASSERT_TRUE(waitUntil([&] { return inView(w, field(QStringLiteral("role_9"))); }));
    checkShown(true);

    app.click(app.byName(QStringLiteral("kaydetDugmesi")));
    ASSERT_TRUE(waitUntil([&] { return !app.byName(QStringLiteral("CihazDuzenleDialog")); }, 15000)) << "the sheet closes once saved";
    QStringList expected, saved;
    const docstore::Map names = run(backend.store->get(data::deviceDoc(code))).get(QStringLiteral("role_isimleri")).toMap();
    for (int n = 1; n <= 30; ++n) {
        const QString key = QStringLiteral("role_%1").arg(n);
        QString name = QStringLiteral("Röle %1").arg(n);
        for (const Typed &t : typed)
            if (key == QLatin1String(t.key))
                name = QString::fromUtf8(t.shown).trimmed(); // saved trimmed
        expected.append(key + QLatin1Char('=') + name);
        saved.append(key + QLatin1Char('=') + names.value(key).toString());
    }
    EXPECT_EQ(saved.join(QLatin1String(", ")).toStdString(), expected.join(QLatin1String(", ")).toStdString());
}

} // namespace
