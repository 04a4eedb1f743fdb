// Cards in the app's real window on a temporary embedded backend, driven by real mouse
// events: whatever a card carries (a badge, a long name or address, either online state) and
// however wide the window is, its controls stay inside the card and the window, line up
// with the other cards' and answer a click anywhere on what they show. Text links show the
// keyboard focus mark around their text, clear of the letters.

#include "auth/local/localauth.h"
#include "backend.h"
#include "data/demo.h"
#include "data/paths.h"
#include "data/schema.h"
#include "data/sequences.h"
#include "support/testsupport.h"
#include "support/windowdriver.h"

#include <QQmlContext>
#include <QQmlExpression>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace zuvek;
using namespace zuvek::test;
namespace f = zuvek::data::f;
namespace val = zuvek::data::val;

namespace {

const QString kPassword = QStringLiteral("sifre-123");
const QString kLongName = QStringLiteral("Muhammed Mustafa Abdurrahmanoğlu Karamürselbeyzadeler Büyükçekmeceli");
const QString kLongEmail = QStringLiteral("muhammed.mustafa.abdurrahmanoglu.karamurselbeyzadeler@cok-uzun-bir-alan-adi.ornek.test");

QRectF sceneRect(QQuickItem *item)
{
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

// Whether `inner` lies within `outer` (half a pixel of rounding allowed).
bool within(const QRectF &inner, const QRectF &outer)
{
    return inner.left() >= outer.left() - 0.5 && inner.top() >= outer.top() - 0.5 && inner.right() <= outer.right() + 0.5
           && inner.bottom() <= outer.bottom() + 0.5;
}

std::string describe(const QRectF &r)
{
    return QStringLiteral("(%1,%2 %3x%4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
}

// An embedded backend with Deniz (an administrator) who owns two devices, one online and one
// offline, and has two of Ayşe's with normal access, one online and one offline. A user
// with a very long name and address shares Deniz's first device.
class KartYerlesimi : public ::testing::Test {
protected:
    QTemporaryDir dir;
    Backend backend = open(dir.path());
    auth::LocalAuth *accounts = qobject_cast<auth::LocalAuth *>(backend.auth.get());
    auth::User deniz, ayse, uzun;
    std::unique_ptr<AppWindow> app;

    static Backend open(const QString &path)
    {
        BackendOptions options;
        options.dataDir = path;
        return openBackend(options);
    }

    void SetUp() override
    {
        deniz = run(data::createLocalUser(*backend.store, *accounts, QStringLiteral("deniz@ornek.test"), kPassword,
                                          QStringLiteral("Deniz Kaya"), true, true));
        ayse = run(data::createLocalUser(*backend.store, *accounts, QStringLiteral("ayse@ornek.test"), kPassword,
                                         QStringLiteral("Ayşe Demir"), false, true));
        uzun = run(data::createLocalUser(*backend.store, *accounts, kLongEmail, kPassword, kLongName, false, true));
        const struct { const char *code; const auth::User *owner; const char *name; bool online; } devices[] = {
            {"ZUVEK-8101", &deniz, "Salon", true},
            {"ZUVEK-8102", &deniz, "Mutfak", false},
            {"ZUVEK-8103", &ayse, "Bahçe", true},
            {"ZUVEK-8104", &ayse, "Garaj", false},
        };
        for (const auto &d : devices) {
            const QString code = QString::fromLatin1(d.code);
            run(data::registerDevice(*backend.store, code, QStringLiteral("NEP-4R"), 4));
            run(data::linkDevice(*backend.store, *d.owner, code, QString::fromUtf8(d.name), run(data::lookupDevice(*backend.store, code)).device));
            if (d.online)
                run(backend.store->update(data::deviceDoc(code), docstore::FieldUpdates{{{f::durum}, val::online}}));
        }
        for (const char *code : {"ZUVEK-8103", "ZUVEK-8104"})
            share(QString::fromLatin1(code), deniz, val::normal);
        share(QStringLiteral("ZUVEK-8101"), uzun, val::tam);
    }

    // `user` has `code` with `access`, as an accepted invitation leaves it.
    void share(const QString &code, const auth::User &user, const QString &access)
    {
        const docstore::DocumentSnapshot device = run(backend.store->get(data::deviceDoc(code)));
        run(backend.store->set(data::linkDoc(user.uid, code), docstore::Map{
                                                                  {f::cihazKod, code},
                                                                  {f::cihazIsmi, code},
                                                                  {f::cihazTipi, device.get(f::cihazTipi)},
                                                                  {f::erisim, access},
                                                                  {f::sahipMi, false},
                                                                  {f::baglanmaTarihi, docstore::Value::serverTimestamp()},
                                                              }));
        run(backend.store->set(data::shareDoc(code, user.uid), docstore::Map{
                                                                   {f::uid, user.uid},
                                                                   {f::email, user.email},
                                                                   {f::ad, user.displayName},
                                                                   {f::erisim, access},
                                                                   {f::eklemeTarihi, docstore::Value::serverTimestamp()},
                                                               }));
    }

    void signIn()
    {
        run(accounts->signIn(deniz.email, kPassword));
        app = std::make_unique<AppWindow>(backend.store.get(), accounts);
        ASSERT_TRUE(app->waitForScreen(QStringLiteral("AnaSayfa")));
    }
    void resize(int width, int height)
    {
        app->window()->resize(width, height);
        ASSERT_TRUE(waitUntil([&] { return app->window()->width() == width && app->window()->height() == height; }));
        QTest::qWait(0);
    }
    void js(const QString &code)
    {
        QQmlExpression expression(qmlContext(app->window()), app->window(), code);
        expression.evaluate();
        ASSERT_FALSE(expression.hasError()) << expression.error().toString().toStdString();
    }
    bool popupsClosed()
    {
        return app->window()->property("nav").value<QObject *>()->property("openPopups").toList().isEmpty();
    }
    QQuickItem *in(QQuickItem *root, const QString &name) { return root ? app->byName(root, name) : nullptr; }
    void clickAt(const QPointF &scenePoint) { QTest::mouseClick(app->window(), Qt::LeftButton, Qt::NoModifier, scenePoint.toPoint()); }
    QPointF centre(QQuickItem *item) { return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)); }

    // The question is open, fits in its dialog and in the window (`text`, one long word
    // included, wraps inside), and "İptal" closes it with nothing done.
    void expectQuestionFitsAndCancel(const QString &text, const std::string &where)
    {
        QQuickItem *question = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            question = findItem(app->window()->contentItem(), [&](QQuickItem *i) {
                return i->property("text").toString().contains(text) && visibleOnScreen(i) && popupOpened(i);
            });
            return question != nullptr;
        })) << where << ": no question opened";
        QQuickItem *dialog = question->parentItem();
        ASSERT_TRUE(dialog) << where;
        EXPECT_LE(question->property("contentWidth").toReal(), question->width() + 0.5) << where << ": the question runs past its line";
        EXPECT_TRUE(within(sceneRect(question), sceneRect(dialog))) << where << ": question " << describe(sceneRect(question))
                                                                    << " outside its dialog " << describe(sceneRect(dialog));
        EXPECT_TRUE(within(sceneRect(dialog), QRectF(QPointF(0, 0), app->window()->size()))) << where << ": dialog outside the window";
        QQuickItem *cancel = app->byName(QStringLiteral("iptalButonu"));
        ASSERT_TRUE(cancel) << where;
        app->click(cancel);
        ASSERT_TRUE(waitUntil([&] { return popupsClosed(); })) << where;
    }
};

} // namespace

// The bin of every card of the device list, with and without the "Normal Erişim" badge,
// online and offline, in a narrow and a wide window: a click at the centre of its icon asks
// the question (it does not open the device), and the pills and bins line up down the list.
TEST_F(KartYerlesimi, DeviceCardsBinAnswersAtItsCentreAndLinesUp)
{
    signIn();
    app->click(app->byName(QStringLiteral("sekme1")));
    const QStringList codes{QStringLiteral("ZUVEK-8101"), QStringLiteral("ZUVEK-8102"), QStringLiteral("ZUVEK-8103"),
                            QStringLiteral("ZUVEK-8104")};
    auto card = [&](const QString &code) { return app->byName(QStringLiteral("cihazKarti_") + code); };
    for (const int width : {360, 1366}) {
        resize(width, 768);
        ASSERT_TRUE(waitUntil([&] {
            for (const QString &code : codes) {
                QQuickItem *c = card(code);
                if (!c || !inView(app->window(), c) || c->width() < width - 64)
                    return false;
            }
            return true;
        })) << width << " px: the four cards are not laid out in sight";
        // What the cards carry: the badge on the shared ones, and each online state.
        for (const QString &code : codes)
            EXPECT_EQ(in(card(code), QStringLiteral("normalErisimRozeti")) != nullptr, code >= QLatin1String("ZUVEK-8103")) << code.toStdString();
        // With room to spare, the code is shown whole.
        if (width > 1000)
            for (const QString &code : codes)
                EXPECT_FALSE(in(card(code), QStringLiteral("cihazKodu"))->property("truncated").toBool()) << code.toStdString() << " cut";

        QList<QRectF> bins, pills;
        for (const QString &code : codes) {
            const std::string where = std::to_string(width) + " px, " + code.toStdString();
            QQuickItem *bin = in(card(code), QStringLiteral("silDugmesi"));
            QQuickItem *pill = in(card(code), QStringLiteral("durumHapi"));
            ASSERT_TRUE(bin && pill) << where;
            bins.append(sceneRect(bin));
            pills.append(sceneRect(pill));
            EXPECT_TRUE(within(sceneRect(bin), sceneRect(card(code)))) << where << ": bin " << describe(sceneRect(bin))
                                                                       << " outside its card " << describe(sceneRect(card(code)));
            EXPECT_TRUE(within(sceneRect(pill), sceneRect(card(code)))) << where << ": pill outside its card";
            // The icon as drawn: a click on its centre is the bin's.
            auto *icon = bin->property("contentItem").value<QQuickItem *>();
            ASSERT_TRUE(icon) << where;
            EXPECT_TRUE(within(sceneRect(icon), sceneRect(bin))) << where << ": icon " << describe(sceneRect(icon))
                                                                 << " outside its button " << describe(sceneRect(bin));
            clickAt(centre(icon));
            expectQuestionFitsAndCancel(QStringLiteral("silmek istediğinize"), where);
            EXPECT_EQ(app->topScreen(), QStringLiteral("AnaSayfa")) << where << ": the click opened the device";
            EXPECT_TRUE(run(backend.store->get(data::linkDoc(deniz.uid, code))).exists) << where;
        }
        for (int i = 1; i < codes.size(); ++i) {
            EXPECT_EQ(bins[i].left(), bins[0].left()) << width << " px: bin of " << codes[i].toStdString() << " out of line";
            EXPECT_EQ(pills[i].left(), pills[0].left()) << width << " px: pill of " << codes[i].toStdString() << " out of line";
            EXPECT_EQ(pills[i].right(), pills[0].right()) << width << " px: pill of " << codes[i].toStdString() << " out of line";
        }
    }
}

// A user with a very long name and address, on the administrators' user list and on the
// shared users card of a device, in a narrow and a wide window: the texts stay inside the
// card, every action lies inside its card and the window and answers a click, and the
// removal question with the long address wraps inside its dialog.
TEST_F(KartYerlesimi, LongNameAndAddressStayInsideTheirCards)
{
    signIn();
    struct Place {
        const char *what;
        QString open;          // the screen, pushed by the navigation
        QString screen;        // its object name
        QString card;          // the card of the long-named user
        QStringList texts;     // object names of the card's texts that can be long
        QStringList controls;  // object names of the card's controls
        QString remove;        // the control that asks to remove the user
    };
    const QString detail = QStringLiteral("Nav.git(Nav.CihazDetay, { kod: \"ZUVEK-8101\", isim: \"Salon\", erisim: \"tam\" })");
    const Place places[] = {
        {"the user list", QStringLiteral("Nav.push(Qt.resolvedUrl(\"qrc:/qt/qml/Zuvek/Admin/Views/AdminKullanicilarEkrani.qml\"))"),
         QStringLiteral("AdminKullanicilarEkrani"), QStringLiteral("kullanici-") + uzun.uid,
         {QStringLiteral("ad"), QStringLiteral("eposta")},
         {QStringLiteral("duzenleDugmesi"), QStringLiteral("rolDugmesi"), QStringLiteral("silDugmesi")}, QStringLiteral("silDugmesi")},
        {"the shared users card", detail, QStringLiteral("CihazDetayEkrani"), QStringLiteral("paylasilanKullanici_") + uzun.uid,
         {}, {QStringLiteral("cikarButon_") + uzun.uid}, QStringLiteral("cikarButon_") + uzun.uid},
    };
    for (const Place &place : places) {
        js(place.open);
        ASSERT_TRUE(app->waitForScreen(place.screen)) << place.what;
        for (const int width : {360, 1366}) {
            const std::string where = std::string(place.what) + ", " + std::to_string(width) + " px";
            resize(width, 768);
            QQuickItem *card = nullptr;
            ASSERT_TRUE(waitUntil([&] {
                card = app->byName(place.card);
                if (card && !inView(app->window(), card))
                    app->scrollToEnd(app->byName(place.screen));
                return card && inView(app->window(), card) && !stackBusy(card);
            })) << where << ": the card is not in sight";
            // A shared user's row is part of the device's card of shared users.
            QQuickItem *frame = card;
            for (QQuickItem *i = card; i; i = i->parentItem())
                if (i->objectName() == QLatin1String("PaylasilanKullanicilarKarti"))
                    frame = i;
            const QRectF bounds = sceneRect(frame).intersected(QRectF(QPointF(0, 0), app->window()->size()));
            EXPECT_TRUE(within(sceneRect(card), bounds)) << where << ": card " << describe(sceneRect(card)) << " outside "
                                                         << describe(bounds);
            for (const QString &name : place.texts) {
                QQuickItem *text = in(card, name);
                ASSERT_TRUE(text) << where << " " << name.toStdString();
                EXPECT_TRUE(within(sceneRect(text), bounds)) << where << ": " << name.toStdString() << " "
                                                             << describe(sceneRect(text)) << " outside " << describe(bounds);
                EXPECT_LE(text->property("contentWidth").toReal(), text->width() + 0.5) << where << ": " << name.toStdString()
                                                                                      << " is cut, not elided";
                // The wide window has room for the whole name.
                if (width > 1000 && name == QLatin1String("ad"))
                    EXPECT_FALSE(text->property("truncated").toBool()) << where << ": the name is elided with room to spare";
            }
            for (const QString &name : place.controls) {
                QQuickItem *control = in(card, name);
                ASSERT_TRUE(control) << where << " " << name.toStdString();
                EXPECT_TRUE(within(sceneRect(control), bounds)) << where << ": " << name.toStdString() << " "
                                                                << describe(sceneRect(control)) << " outside " << describe(bounds);
                EXPECT_GE(control->width(), 24) << where << ": " << name.toStdString() << " squeezed";
            }
            clickAt(centre(in(card, place.remove)));
            expectQuestionFitsAndCancel(uzun.email, where);
        }
        EXPECT_TRUE(run(backend.store->get(data::userDoc(uzun.uid))).exists) << "nothing removed";
        EXPECT_TRUE(run(backend.store->get(data::shareDoc(QStringLiteral("ZUVEK-8101"), uzun.uid))).exists) << "nothing removed";
        js(QStringLiteral("Nav.popToFirst()"));
        ASSERT_TRUE(app->waitForScreen(QStringLiteral("AnaSayfa")));
        resize(1366, 768);
    }
}

// The sign-in screen's text links by keyboard: the focus mark goes around the text with room
// to spare on every side, never over the letters.
TEST_F(KartYerlesimi, TextLinksFocusMarkSurroundsTheText)
{
    app = std::make_unique<AppWindow>(backend.store.get(), accounts);
    ASSERT_TRUE(app->waitForScreen(QStringLiteral("GirisEkrani")));
    for (const char *link : {"unuttumLink", "kayitLink"}) {
        ASSERT_TRUE(app->tabTo(QLatin1String(link))) << link;
        ASSERT_TRUE(app->focusMarked()) << link << " shows no focus mark";
        QQuickItem *control = app->byName(QLatin1String(link));
        auto *text = control->property("contentItem").value<QQuickItem *>();
        QQuickItem *mark = findItem(control, [](QQuickItem *i) { return i->objectName() == QLatin1String("odakHalkasi") && i->isVisible(); });
        ASSERT_TRUE(text && mark) << link;
        // The text as drawn (centred in its label) and the inside of the mark's outline.
        const QRectF drawn = text->mapRectToScene(QRectF((text->width() - text->property("contentWidth").toReal()) / 2,
                                                          (text->height() - text->property("contentHeight").toReal()) / 2,
                                                          text->property("contentWidth").toReal(), text->property("contentHeight").toReal()));
        const qreal stroke = mark->property("border").value<QObject *>()->property("width").toReal();
        const QRectF inside = sceneRect(mark).adjusted(stroke, stroke, -stroke, -stroke);
        EXPECT_TRUE(within(drawn.adjusted(-3, -3, 3, 3), inside)) << link << ": text " << describe(drawn) << ", mark's inside "
                                                                  << describe(inside);
    }
}

// The dark theme's dimming behind a question darkens the window: the black screen stays
// black around the dialog, never turns grey.
TEST_F(KartYerlesimi, DimmingBehindAQuestionDarkensTheDarkTheme)
{
    signIn();
    app->ayarlar().temaDegistir(true);
    app->click(app->byName(QStringLiteral("sekme1")));
    QQuickItem *bin = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        QQuickItem *card = app->byName(QStringLiteral("cihazKarti_ZUVEK-8101"));
        bin = card ? in(card, QStringLiteral("silDugmesi")) : nullptr;
        return bin && inView(app->window(), card);
    }));
    // The screen's edge beside the cards, once the theme has moved to dark.
    const QPoint edge(4, app->window()->height() / 2);
    auto pixel = [&] { return app->window()->grabWindow().pixelColor(edge * app->window()->devicePixelRatio()); };
    ASSERT_TRUE(waitUntil([&] { return pixel() == QColor(Qt::black); })) << pixel().name().toStdString();

    app->click(bin);
    // The dimming has faded in fully.
    QQuickItem *dim = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        QQuickItem *overlay = findItem(app->window()->contentItem(), [](QQuickItem *i) { return i->inherits("QQuickOverlay"); });
        dim = overlay ? findItem(overlay, [&](QQuickItem *i) { return i != overlay && !i->inherits("QQuickPopupItem") && i->parentItem() == overlay && i->isVisible(); })
                      : nullptr;
        return dim && dim->opacity() == 1 && app->byName(QStringLiteral("aksiyonButonu")) && popupOpened(app->byName(QStringLiteral("aksiyonButonu")));
    }));
    const QColor dimmed = pixel();
    EXPECT_LE(std::max({dimmed.red(), dimmed.green(), dimmed.blue()}), 8) << "the dimmed screen shows " << dimmed.name().toStdString();
    app->click(app->byName(QStringLiteral("iptalButonu")));
    ASSERT_TRUE(waitUntil([&] { return popupsClosed(); }));
}
