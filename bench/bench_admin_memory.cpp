// The administrators' two fleet-size lists in their real views (TumCihazlarSekme and
// AdminKullanicilarEkrani in a window on the offscreen platform), on an embedded store that
// this program fills itself with as many devices as profiles:
//   - memory: the resident memory the window holds with a light page shown (the controls'
//     style loaded), then once the tab is shown with its first cards drawn; what the tab
//     adds is the difference (also after giving freed heap back to the system, which shows
//     what stays in use);
//   - scrolling: the list moved end to end and back in steps of a fixed distance, one frame
//     per step; for each step the time from moving the list (which lays out and makes the
//     cards coming into sight) to the frame swapped (and the same less the platform's wait
//     before it starts a requested frame, 5 ms by default), and the UI thread's own CPU time within
//     it (CLOCK_THREAD_CPUTIME_ID: what is not in it is the scheduler's, on a busy machine),
//     split into its parts: moving the list (cards made, reused and bound), the items'
//     polish (layouts), the scene graph's sync, the rendering and the swap. The slowest
//     frames are listed with their parts.
// Each tab is measured in a process of its own, so that neither finds the other's memory.
//
//   bench_admin_memory [COUNT] [--step PIXELS] [--dir DIR]
//     (default 10000 of each, 240 px, 0: no scrolling; DIR: a store kept, seeded when new)
// The program is also its own measuring process:
//   bench_admin_memory --tab cihazlar|kullanicilar DIR STEP

#include "auth/local/localauth.h"
#include "data/paths.h"
#include "docstore/local/localstore.h"
#include "ui/appayarlari.h"
#include "ui/mesaj.h"
#include "ui/services.h"
#include "util/sync.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <malloc.h>
#include <time.h>
#include <unistd.h>
#include <vector>

#include "viewbench.h"
#include "zuvek_qml_plugins.h"

using namespace zuvek;
using bench::spinUntil;
using bench::childNamed;

namespace {

void settle(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Resident memory of this process, in MB.
double residentMb()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = f.readAll().split(' ');
    return fields.size() > 1 ? double(fields[1].toLongLong()) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0) : -1;
}

// The resident memory as it is, and after the heap gave back what is free.
struct Memory {
    double resident = 0;
    double trimmed = 0;
};

Memory measure(QQmlEngine &engine)
{
    engine.collectGarbage();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    settle(300);
    Memory m;
    m.resident = residentMb();
    malloc_trim(0);
    m.trimmed = residentMb();
    return m;
}

void report(const char *name, std::vector<double> ms)
{
    if (ms.empty()) {
        std::printf("  %s: no samples\n", name);
        return;
    }
    std::sort(ms.begin(), ms.end());
    const auto at = [&](double q) { return ms[std::min(ms.size() - 1, size_t(q * double(ms.size())))]; };
    const size_t over = size_t(std::count_if(ms.begin(), ms.end(), [](double v) { return v > 16.0; }));
    std::printf("  %s: p50=%.2f ms p99=%.2f ms max=%.2f ms (n=%zu, over 16 ms: %zu)\n", name, at(0.5), at(0.99), ms.back(),
                ms.size(), over);
    std::fflush(stdout);
}

// The CPU time this thread used so far, in ms.
double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// One scrolling step: its time from the move to the swap, and the UI thread's CPU time in
// each part of it.
struct Frame {
    double wall = 0;
    double move = 0, polish = 0, sync = 0, render = 0, swap = 0;
    double cpu() const { return move + polish + sync + render + swap; }
};

// The window's stages of a frame, as the UI thread's CPU clock reads at each; and when the
// frame began (`began`, on `clock`), after the platform's wait for an update.
struct FrameClock {
    double polished = 0, synced = 0, rendered = 0, swapped = 0;
    qint64 began = 0;
    QElapsedTimer clock;
    void follow(QQuickWindow *w)
    {
        clock.start();
        QObject::connect(w, &QQuickWindow::beforeFrameBegin, w, [this] { began = clock.nsecsElapsed(); }, Qt::DirectConnection);
        QObject::connect(w, &QQuickWindow::afterAnimating, w, [this] { polished = threadCpuMs(); }, Qt::DirectConnection);
        QObject::connect(w, &QQuickWindow::afterSynchronizing, w, [this] { synced = threadCpuMs(); }, Qt::DirectConnection);
        QObject::connect(w, &QQuickWindow::afterRendering, w, [this] { rendered = threadCpuMs(); }, Qt::DirectConnection);
        QObject::connect(w, &QQuickWindow::frameSwapped, w, [this] { swapped = threadCpuMs(); }, Qt::DirectConnection);
    }
};

void reportParts(const std::vector<Frame> &frames)
{
    if (frames.empty())
        return;
    const auto column = [&](double Frame::*part) {
        std::vector<double> v;
        for (const Frame &f : frames)
            v.push_back(f.*part);
        return v;
    };
    const auto line = [](const char *name, std::vector<double> v) {
        std::sort(v.begin(), v.end());
        const auto at = [&](double q) { return v[std::min(v.size() - 1, size_t(q * double(v.size())))]; };
        std::printf("    %-8s p50=%.2f p99=%.2f max=%.2f ms\n", name, at(0.5), at(0.99), v.back());
    };
    std::vector<double> cpu;
    for (const Frame &f : frames)
        cpu.push_back(f.cpu());
    const size_t over = size_t(std::count_if(cpu.begin(), cpu.end(), [](double v) { return v > 16.0; }));
    std::printf("  UI thread CPU per frame (over 16 ms: %zu):\n", over);
    line("all", cpu);
    line("move", column(&Frame::move));
    line("polish", column(&Frame::polish));
    line("sync", column(&Frame::sync));
    line("render", column(&Frame::render));
    line("swap", column(&Frame::swap));
    // The slowest frames by their time and by the thread's own work, with their step.
    const auto slowest = [&](const char *what, auto longer) {
        std::vector<size_t> order(frames.size());
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return longer(frames[a], frames[b]); });
        order.resize(std::min<size_t>(order.size(), 5));
        std::printf("  slowest frames by %s (step: wall; CPU move/polish/sync/render/swap):\n", what);
        for (const size_t i : order) {
            const Frame &f = frames[i];
            std::printf("    %zu: %.2f ms; %.2f/%.2f/%.2f/%.2f/%.2f ms\n", i, f.wall, f.move, f.polish, f.sync, f.render, f.swap);
        }
    };
    slowest("wall time", [](const Frame &a, const Frame &b) { return a.wall > b.wall; });
    slowest("CPU time", [](const Frame &a, const Frame &b) { return a.cpu() > b.cpu(); });
    std::fflush(stdout);
}

int cardsShown(QQuickItem *list)
{
    const auto *content = list ? list->property("contentItem").value<QQuickItem *>() : nullptr;
    int n = 0;
    if (content)
        for (QQuickItem *c : content->childItems())
            n += c->isVisible();
    return n;
}

int tabMain(const QString &which, const QString &dirPath, int step)
{
    auto store = docstore::LocalStore::open(dirPath);
    auth::LocalAuth accounts(dirPath);
    ui::Services services(store.get(), &accounts);
    ui::Services::setInstance(&services);
    ui::AppAyarlari ayarlar(nullptr);
    ui::AppAyarlari::setInstance(&ayarlar);
    ui::MesajYolu mesajlar(&ayarlar);
    ui::MesajYolu::setInstance(&mesajlar);

    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    // The window before the tab: the controls and their style in use, as on any screen.
    QQmlComponent windowComponent(&engine);
    windowComponent.setData("import QtQuick\nimport QtQuick.Controls\n"
                            "ApplicationWindow { width: 420; height: 860; visible: true\n"
                            "  Column { Label { text: \"Zuvek\" } TextField { placeholderText: \"E-posta\" } Button { text: \"Giriş\" } }\n"
                            "  Item { objectName: \"yer\"; anchors.fill: parent } }\n",
                            QUrl(QStringLiteral("qrc:/bench_admin_memory.qml")));
    std::unique_ptr<QQuickWindow> window(qobject_cast<QQuickWindow *>(windowComponent.create()));
    if (!window) {
        std::fprintf(stderr, "bench_admin_memory: the window did not load: %s\n", qPrintable(windowComponent.errorString()));
        return 1;
    }
    int frames = 0;
    QObject::connect(window.get(), &QQuickWindow::frameSwapped, window.get(), [&] { ++frames; });
    spinUntil([&] { return frames >= 2; }, 10000);
    QQuickItem *place = childNamed(window->contentItem(), QStringLiteral("yer"));
    const Memory before = measure(engine);

    // The tab, made as the panel makes it: its module and views are loaded now.
    const bool devices = which == QLatin1String("cihazlar");
    const QString type = devices ? QStringLiteral("TumCihazlarSekme") : QStringLiteral("AdminKullanicilarEkrani");
    const QString listName = devices ? QStringLiteral("tumCihazlarListesi") : QStringLiteral("kullaniciListesi");
    QElapsedTimer opening;
    opening.start();
    QQmlComponent tabComponent(&engine);
    tabComponent.setData(QStringLiteral("import QtQuick\nimport Zuvek.Admin.Views\n%1 { anchors.fill: parent }\n").arg(type).toUtf8(),
                         QUrl(QStringLiteral("qrc:/bench_admin_memory_tab.qml")));
    QObject *tabObject = tabComponent.beginCreate(engine.rootContext());
    auto *tab = qobject_cast<QQuickItem *>(tabObject);
    if (!tab) {
        std::fprintf(stderr, "bench_admin_memory: the tab did not load: %s\n", qPrintable(tabComponent.errorString()));
        return 1;
    }
    tab->setParentItem(place);
    tabComponent.completeCreate();
    QQuickItem *list = childNamed(tab, listName);
    int framesWithCards = 0;
    QObject::connect(window.get(), &QQuickWindow::frameSwapped, window.get(), [&] { framesWithCards += cardsShown(list) > 0; });
    if (!list || !spinUntil([&] { return framesWithCards > 0; })) {
        std::fprintf(stderr, "bench_admin_memory: no frame with the %s cards\n", qPrintable(which));
        return 1;
    }
    const double openedMs = double(opening.nsecsElapsed()) / 1e6;
    const int rows = list->property("count").toInt();
    const Memory after = measure(engine);
    std::printf("%s (%s), %d rows, %d cards drawn; tab shown with its cards after %.0f ms\n", qPrintable(type),
                qPrintable(which), rows, cardsShown(list), openedMs);
    std::printf("  resident memory: window %.1f MB, with the tab %.1f MB: the tab adds %.1f MB "
                "(heap given back: %.1f -> %.1f MB, adds %.1f MB)\n",
                before.resident, after.resident, after.resident - before.resident, before.trimmed, after.trimmed,
                after.trimmed - before.trimmed);
    std::fflush(stdout);

    if (step <= 0)
        return 0;
    // End to end and back, one step per frame.
    std::vector<double> down, up;
    std::vector<double> own; // each step without the platform's wait: the move, then the frame
    std::vector<Frame> parts;
    FrameClock clock;
    clock.follow(window.get());
    const auto scroll = [&](int direction, std::vector<double> &out) {
        for (int n = 0; n < 100000; ++n) {
            const bool atEnd = list->property(direction > 0 ? "atYEnd" : "atYBeginning").toBool();
            if (atEnd)
                return true;
            const double y = list->property("contentY").toDouble();
            const double origin = list->property("originY").toDouble() - list->property("topMargin").toDouble();
            const double end = list->property("originY").toDouble() + list->property("contentHeight").toDouble()
                + list->property("bottomMargin").toDouble() - list->height();
            const double next = std::clamp(y + direction * step, origin, std::max(origin, end));
            const int swapped = frames;
            QElapsedTimer t;
            t.start();
            const double cpu0 = threadCpuMs();
            list->setProperty("contentY", next);
            const double moved = threadCpuMs();
            const qint64 movedAt = t.nsecsElapsed();
            window->requestUpdate();
            // Sleeps between events: the thread's CPU time is the frame's work alone.
            if (!spinUntil([&] { return frames > swapped; }, 5000, QEventLoop::WaitForMoreEvents))
                return false;
            out.push_back(double(t.nsecsElapsed()) / 1e6);
            own.push_back(double(movedAt + clock.clock.nsecsElapsed() - clock.began) / 1e6);
            parts.push_back({out.back(), moved - cpu0, clock.polished - moved, clock.synced - clock.polished,
                             clock.rendered - clock.synced, clock.swapped - clock.rendered});
        }
        return false;
    };
    const bool reachedEnd = scroll(+1, down);
    const bool reachedStart = scroll(-1, up);
    std::printf("  scrolling in %d px steps, one frame each: %s\n", step,
                reachedEnd && reachedStart ? "end to end and back" : "did NOT reach both ends");
    report("frames scrolling down", down);
    report("frames scrolling up", up);
    std::vector<double> all = down;
    all.insert(all.end(), up.begin(), up.end());
    report("all scrolling frames", all);
    // The platform delays a requested update (5 ms by default): without that wait, each
    // step's time is the frame's own.
    report("the same without the platform's update wait", own);
    reportParts(parts);
    const Memory scrolled = measure(engine);
    std::printf("  resident memory after scrolling: %.1f MB (the tab adds %.1f MB; heap given back: adds %.1f MB)\n",
                scrolled.resident, scrolled.resident - before.resident, scrolled.trimmed - before.trimmed);
    std::fflush(stdout);

    delete tab;
    window.reset();
    ui::MesajYolu::setInstance(nullptr);
    ui::AppAyarlari::setInstance(nullptr);
    ui::Services::setInstance(nullptr);
    return 0;
}

void seed(docstore::DocumentStore &store, int count)
{
    QElapsedTimer t;
    t.start();
    docstore::Map kontrol, names;
    for (int r = 1; r <= 4; ++r) {
        kontrol.insert(QStringLiteral("role_%1").arg(r), false);
        names.insert(QStringLiteral("role_%1").arg(r), QStringLiteral("Röle %1").arg(r));
    }
    QList<docstore::Write> batch;
    const auto flush = [&](bool last) {
        if (batch.size() == docstore::kMaxBatchWrites || (last && !batch.isEmpty()))
            runSync(store.commit(std::exchange(batch, {})));
    };
    for (int i = 0; i < count; ++i) {
        const docstore::Map device{{"cihaz_tipi", "NEP-4R"}, {"durum", i % 3 == 0 ? "online" : "offline"},
                                   {"kullanici_id", ""}, {"cihaz_ismi", i % 2 ? QStringLiteral("Cihaz %1").arg(i) : QString()},
                                   {"baglanma_tarihi", docstore::Value()}, {"olusturma_tarihi", docstore::Value::serverTimestamp()},
                                   {"kontrol", kontrol}, {"role_isimleri", names}};
        batch.append(docstore::Write::set(data::deviceDoc(QStringLiteral("ZUVEK-%1").arg(i, 6, 10, QLatin1Char('0'))), device));
        flush(i + 1 == count);
    }
    for (int i = 0; i < count; ++i) {
        docstore::Map profile{{"ad", QStringLiteral("Kullanıcı %1").arg(i)},
                              {"email", QStringLiteral("kullanici%1@ornek.com").arg(i)},
                              {"rol", i % 50 == 0 ? "admin" : "user"},
                              {"olusturma_tarihi", docstore::Value::serverTimestamp()}};
        if (i % 50 == 0)
            profile.insert(QStringLiteral("isAdmin"), true);
        batch.append(docstore::Write::set(data::userDoc(QStringLiteral("u%1").arg(i, 6, 10, QLatin1Char('0'))), profile));
        flush(i + 1 == count);
    }
    std::printf("seeded %d devices and %d profiles in %.1f s\n", count, count, double(t.elapsed()) / 1000);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 5 && QByteArray(argv[1]) == "--tab") {
        QGuiApplication app(argc, argv);
        QQuickStyle::setStyle(QStringLiteral("Material"));
        return tabMain(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), QByteArray(argv[4]).toInt());
    }
    QCoreApplication app(argc, argv);
    int count = 10000, step = 240;
    QString dirPath;
    for (int i = 1; i < argc; ++i) {
        if (QByteArray(argv[i]) == "--step" && i + 1 < argc)
            step = QByteArray(argv[++i]).toInt();
        else if (QByteArray(argv[i]) == "--dir" && i + 1 < argc)
            dirPath = QString::fromLocal8Bit(argv[++i]);
        else
            count = std::max(1, QByteArray(argv[i]).toInt());
    }
    QTemporaryDir dir;
    if (dirPath.isEmpty() || !QFile::exists(dirPath + QStringLiteral("/zuvek.db"))) {
        if (dirPath.isEmpty())
            dirPath = dir.path();
        auto store = docstore::LocalStore::open(dirPath);
        seed(*store, count);
    }
    int failed = 0;
    for (const char *tab : {"cihazlar", "kullanicilar"}) {
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedChannels);
        p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--tab"), QString::fromLatin1(tab), dirPath, QString::number(step)});
        p.waitForFinished(-1);
        failed += p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0;
    }
    return failed ? 1 : 0;
}
