// Nothing moves that is not shown: in the real window, the status dot of a device's detail
// screen breathes while the device is online and the screen is on top, and stands still when
// the dot is hidden or another screen covers it; nowhere does an animation, a repeating timer
// or a busy indicator run for an item that is not shown.

#include "auth/local/localauth.h"
#include "backend.h"
#include "data/demo.h"
#include "hareket.h"
#include "support/testsupport.h"
#include "support/windowdriver.h"

#include <QQmlContext>
#include <QQmlExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

using namespace zuvek;
using namespace zuvek::test;

namespace {

bool dotRuns(QQuickWindow *w)
{
    const QStringList running = ui::calisanlar(w);
    return std::any_of(running.begin(), running.end(), [](const QString &r) { return r.contains(QLatin1String(" on PulsingDot")); });
}

} // namespace

TEST(Hareket, TheStatusDotBreathesOnlyWhileShown)
{
    QTemporaryDir dir;
    BackendOptions options;
    options.dataDir = dir.path();
    Backend backend = openBackend(options);
    auto *accounts = qobject_cast<auth::LocalAuth *>(backend.auth.get());
    ASSERT_TRUE(accounts);
    const data::DemoData demo = run(data::seedDemo(*backend.store, *accounts));
    run(accounts->signIn(demo.accounts[1].email, demo.accounts[1].password));
    const docstore::DocumentPath salon(QStringLiteral("cihazlar/") + demo.devices[0]);
    auto status = [&](const char *durum) {
        run(backend.store->update(salon, docstore::FieldUpdates{{{QStringLiteral("durum")}, QString::fromLatin1(durum)}}));
    };
    status("online");

    AppWindow app(backend.store.get(), accounts);
    QQuickWindow *w = app.window();
    ASSERT_TRUE(w);
    ASSERT_TRUE(app.waitForScreen(QStringLiteral("AnaSayfa"), 15000));
    ASSERT_TRUE(app.openDeviceFromDashboard(QStringLiteral("Salon")));
    auto js = [&](const QString &code) {
        QQmlExpression expression(qmlContext(w), w, code);
        expression.evaluate();
        ASSERT_FALSE(expression.hasError()) << expression.error().toString().toStdString();
    };

    const struct {
        const char *state;
        std::function<void()> reach;
        bool breathes;
    } steps[] = {
        {"online, on top", [] {}, true},
        {"offline: the dot is hidden", [&] { status("offline"); }, false},
        {"online again", [&] { status("online"); }, true},
        {"another screen pushed over the detail", [&] {
             js(QStringLiteral("Nav.git(Nav.KullaniciEkle, {kod: \"%1\", isim: \"Salon\"})").arg(demo.devices[0]));
             ASSERT_TRUE(app.waitForScreen(QStringLiteral("KullaniciEkleEkrani")));
         }, false},
        {"back on top", [&] {
             js(QStringLiteral("Nav.pop()"));
             ASSERT_TRUE(app.waitForScreen(QStringLiteral("CihazDetayEkrani")));
         }, true},
    };
    for (const auto &step : steps) {
        step.reach();
        EXPECT_TRUE(waitUntil([&] { return dotRuns(w) == step.breathes; })) << step.state << ": " << (step.breathes ? "still" : "breathing");
        EXPECT_EQ(ui::gizlideCalisanlar(w).join(QLatin1Char('\n')).toStdString(), "") << step.state;
    }
}
