// The administrators' list of every device at fleet size, measured in the real view
// (TumCihazlarSekme in a window on the offscreen platform) on an embedded store that this
// program fills itself:
//   - first frame: from the moment the devices' snapshot reaches the list (its rows begin
//     to go in) to the first frame the window shows with the rows drawn, for a fresh view
//     (the first one on a store that has parsed nothing yet, then again on a warm store);
//   - one device changed: which row changes the list reports, and the time from the write
//     to its commit (the write's own call returning), to the row's update and to the next
//     frame;
//   - a fleet reporting: writer processes change devices 500 times a second in all (half of
//     the changes to devices whose card is on screen) while the view follows: the time each
//     frame takes (synchronising to the swap), the event loop's longest standstills (a 1 ms
//     timer's gaps) and the time from a write to its row.
//
//   bench_admin [devices] [--fleet-seconds N]   (default 10000 devices, 5 s of fleet load)
// The program is also its own writer process:
//   bench_admin --writer DIR DEVICES ON_SCREEN PER_SECOND SECONDS SEED

#include "admin/toplukayit.h"
#include "admin/tumcihazlarkontrol.h"
#include "auth/local/localauth.h"
#include "data/demo.h"
#include "data/device.h"
#include "data/paths.h"
#include "data/sequences.h"
#include "docstore/local/localstore.h"
#include "ui/appayarlari.h"
#include "ui/mesaj.h"
#include "ui/services.h"
#include "util/sync.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "viewbench.h"
#include "zuvek_qml_plugins.h"

using namespace zuvek;
using bench::childNamed;

namespace {

// Sleeps between events rather than spinning: the writer processes need the cores.
bool spinUntil(const std::function<bool()> &done, int timeoutMs = 30000)
{
    return bench::spinUntil(done, timeoutMs, QEventLoop::WaitForMoreEvents);
}

void report(const char *name, std::vector<double> ms)
{
    if (ms.empty()) {
        std::printf("%s: no samples\n", name);
        return;
    }
    std::sort(ms.begin(), ms.end());
    std::printf("%s: p50=%.1f ms max=%.1f ms (n=%zu)\n", name, ms[ms.size() / 2], ms.back(), ms.size());
    std::fflush(stdout);
}

// Cards drawn by the list view.
int cardsShown(QQuickItem *list)
{
    const auto *content = list ? list->property("contentItem").value<QQuickItem *>() : nullptr;
    int n = 0;
    if (content)
        for (QQuickItem *c : content->childItems())
            n += c->objectName().startsWith(QLatin1String("cihazKarti_")) && c->isVisible();
    return n;
}

QString deviceCode(int i)
{
    return QStringLiteral("ZUVEK-%1").arg(i, 6, 10, QLatin1Char('0'));
}

// The field in which a fleet writer leaves the moment of its write (on the monotonic clock,
// which every process on the machine shares).
const QString kWrittenAt = QStringLiteral("bench_yazildi");

qint64 monotonicNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// A writer process: devices report online / offline at an even pace, every other report
// from a device whose card is on screen.
int writerMain(const QStringList &args)
{
    auto store = docstore::LocalStore::open(args[0]);
    const int devices = args[1].toInt(), onScreen = std::max(1, args[2].toInt()), perSecond = args[3].toInt();
    const qint64 total = qint64(args[4].toInt()) * perSecond;
    QRandomGenerator rng(args[5].toUInt());
    QElapsedTimer clock;
    clock.start();
    for (qint64 n = 0; n < total; ++n) {
        const int i = n % 2 == 0 ? int(rng.bounded(std::min(onScreen, devices))) : int(rng.bounded(devices));
        runSync(store->update(data::deviceDoc(deviceCode(i)),
                              docstore::FieldUpdates{{{QStringLiteral("durum")}, rng.bounded(2) ? QStringLiteral("online") : QStringLiteral("offline")},
                                                     {{kWrittenAt}, monotonicNs()}}));
        const qint64 wait = (n + 1) * 1000 / perSecond - clock.elapsed();
        if (wait > 0)
            QThread::msleep(ulong(wait));
    }
    return 0;
}

struct View {
    std::unique_ptr<QQuickWindow> window;
    admin::TumCihazlarListesi *model = nullptr;
    QQuickItem *list = nullptr;
};

} // namespace

int main(int argc, char **argv)
{
    if (argc == 8 && QByteArray(argv[1]) == "--writer") {
        QStringList args;
        for (int i = 2; i < argc; ++i)
            args.append(QString::fromLocal8Bit(argv[i]));
        int one = 1;
        QCoreApplication core(one, argv);
        return writerMain(args);
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Material"));
    int devices = 10000, fleetSeconds = 5;
    for (int i = 1; i < argc; ++i) {
        if (QByteArray(argv[i]) == "--fleet-seconds" && i + 1 < argc)
            fleetSeconds = QByteArray(argv[++i]).toInt();
        else
            devices = std::max(1, QByteArray(argv[i]).toInt());
    }

    QTemporaryDir dir;
    auto store = docstore::LocalStore::open(dir.path());
    auth::LocalAuth accounts(dir.path());
    {
        QElapsedTimer t;
        t.start();
        docstore::Map kontrol, names;
        for (int r = 1; r <= 4; ++r) {
            kontrol.insert(QStringLiteral("role_%1").arg(r), false);
            names.insert(QStringLiteral("role_%1").arg(r), QStringLiteral("Röle %1").arg(r));
        }
        QList<docstore::Write> batch;
        for (int i = 0; i < devices; ++i) {
            const docstore::Map device{{"cihaz_tipi", "NEP-4R"}, {"durum", i % 3 == 0 ? "online" : "offline"},
                                       {"kullanici_id", ""}, {"cihaz_ismi", i % 2 ? QStringLiteral("Cihaz %1").arg(i) : QString()},
                                       {"baglanma_tarihi", docstore::Value()}, {"olusturma_tarihi", docstore::Value::serverTimestamp()},
                                       {"kontrol", kontrol}, {"role_isimleri", names}};
            batch.append(docstore::Write::set(data::deviceDoc(deviceCode(i)), device));
            if (batch.size() == docstore::kMaxBatchWrites || i + 1 == devices)
                runSync(store->commit(std::exchange(batch, {})));
        }
        std::printf("seeded %d devices in %.1f s\n", devices, double(t.elapsed()) / 1000);
        std::fflush(stdout);
    }

    ui::Services services(store.get(), &accounts);
    ui::Services::setInstance(&services);

    // The bulk import: as many devices as the list holds, registered from a CSV text by the
    // admin panel's controller (every row checked and looked up, then written in batches) in
    // a store of its own.
    {
        QTemporaryDir importDir;
        auto importStore = docstore::LocalStore::open(importDir.path());
        auth::LocalAuth importAccounts(importDir.path());
        runSync(data::createLocalUser(*importStore, importAccounts, QStringLiteral("yonetici@example.com"),
                                      QStringLiteral("secret123"), QStringLiteral("Yönetici"), true, true));
        runSync(importAccounts.signIn(QStringLiteral("yonetici@example.com"), QStringLiteral("secret123")));
        ui::Services importServices(importStore.get(), &importAccounts);
        QByteArray csv = "kod,tip,role_sayisi\n";
        for (int i = 0; i < devices; ++i)
            csv += QStringLiteral("ZUVEK-%1,NEP-4R,4\n").arg(i, 6, 10, QLatin1Char('0')).toUtf8();
        admin::TopluKayitKontrol bulk;
        bulk.setServisler(&importServices);
        QElapsedTimer t;
        t.start();
        const auto outcome = runSync(bulk.metindenKaydetAsync(csv));
        std::printf("bulk import of %d devices from a CSV (embedded store): %.2f s, %d registered, outcome %d\n", devices,
                    double(t.elapsed()) / 1000, bulk.kaydedilen(), int(outcome));
        std::fflush(stdout);
    }
    ui::AppAyarlari ayarlar(nullptr);
    ui::AppAyarlari::setInstance(&ayarlar);
    ui::MesajYolu mesajlar(&ayarlar);
    ui::MesajYolu::setInstance(&mesajlar);
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport QtQuick.Controls\nimport Zuvek.Admin.Views\n"
                      "ApplicationWindow { width: 420; height: 860; visible: true\n"
                      "  TumCihazlarSekme { anchors.fill: parent } }\n",
                      QUrl(QStringLiteral("qrc:/bench_admin.qml")));

    std::printf("all-devices tab, real view (TumCihazlarSekme) on the offscreen platform, %d devices\n", devices);
    // A fresh view, five times: the first on a store that has parsed no device yet.
    std::vector<double> firstFrames, warmFrames;
    View view;
    for (int run = 0; run < 5; ++run) {
        view = View{};
        qint64 snapshotNs = -1, frameNs = -1;
        QElapsedTimer clock;
        clock.start();
        auto *window = qobject_cast<QQuickWindow *>(component.create());
        if (!window) {
            std::fprintf(stderr, "bench_admin: the view did not load: %s\n", qPrintable(component.errorString()));
            return 1;
        }
        view.window.reset(window);
        QQuickItem *tab = childNamed(window->contentItem(), QStringLiteral("TumCihazlarSekme"));
        auto *controller = tab ? tab->property("kontrol").value<admin::TumCihazlarKontrol *>() : nullptr;
        if (!controller) {
            std::fprintf(stderr, "bench_admin: no list controller in the view\n");
            return 1;
        }
        view.model = controller->liste();
        view.list = childNamed(window->contentItem(), QStringLiteral("tumCihazlarListesi"));
        QObject::connect(view.model, &QAbstractItemModel::rowsAboutToBeInserted, window, [&] {
            if (snapshotNs < 0)
                snapshotNs = clock.nsecsElapsed();
        });
        QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] {
            if (snapshotNs >= 0 && frameNs < 0 && cardsShown(view.list) > 0)
                frameNs = clock.nsecsElapsed();
        });
        if (!spinUntil([&] { return frameNs >= 0; })) {
            std::fprintf(stderr, "bench_admin: no frame with the rows (rows: %d)\n", view.model->count());
            return 1;
        }
        const double ms = double(frameNs - snapshotNs) / 1e6;
        (run == 0 ? firstFrames : warmFrames).push_back(ms);
        if (run == 0)
            std::printf("  view created -> snapshot at the list: %.1f ms; %d rows, %d cards drawn\n",
                        double(snapshotNs) / 1e6, view.model->count(), cardsShown(view.list));
    }
    report("first frame after the snapshot, cold store", firstFrames);
    report("first frame after the snapshot, warm store", warmFrames);

    // One device at a time changes (online / offline, as a controller reports it).
    QSignalSpy changed(view.model, &QAbstractItemModel::dataChanged);
    QSignalSpy inserted(view.model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(view.model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy moved(view.model, &QAbstractItemModel::rowsMoved);
    QSignalSpy reset(view.model, &QAbstractItemModel::modelReset);
    QSignalSpy layout(view.model, &QAbstractItemModel::layoutChanged);
    std::vector<double> toAck, toRow, ackToRow, toFrame;
    int rowsChanged = 0, wrongRow = 0;
    const int changes = 40;
    const int onScreen = std::max(1, cardsShown(view.list) - 1);
    for (int k = 0; k < changes; ++k) {
        // Every other change is to a device whose card is on screen (only those draw a frame).
        const int i = k % 2 == 0 ? (k / 2) % std::min(onScreen, devices) : (k * 7919) % devices;
        const QString code = deviceCode(i);
        const bool online = data::isOnline(view.model->snapshot(i));
        changed.clear();
        qint64 rowNs = -1, frameNs = -1;
        QElapsedTimer clock;
        auto conn = QObject::connect(view.window.get(), &QQuickWindow::frameSwapped, view.window.get(), [&] {
            if (rowNs >= 0 && frameNs < 0)
                frameNs = clock.nsecsElapsed();
        });
        auto rowConn = QObject::connect(view.model, &QAbstractItemModel::dataChanged, view.window.get(), [&] {
            if (rowNs < 0)
                rowNs = clock.nsecsElapsed();
        });
        clock.start();
        runSync(store->update(data::deviceDoc(code), docstore::FieldUpdates{{{QStringLiteral("durum")}, online ? QStringLiteral("offline") : QStringLiteral("online")}}));
        toAck.push_back(double(clock.nsecsElapsed()) / 1e6);
        spinUntil([&] { return k % 2 == 0 ? frameNs >= 0 : rowNs >= 0; }, 5000);
        QObject::disconnect(conn);
        QObject::disconnect(rowConn);
        for (const QList<QVariant> &args : changed) {
            const int first = args.at(0).toModelIndex().row(), last = args.at(1).toModelIndex().row();
            rowsChanged += last - first + 1;
            wrongRow += first != i || last != i;
        }
        if (rowNs >= 0) {
            toRow.push_back(double(rowNs) / 1e6);
            ackToRow.push_back(double(rowNs) / 1e6 - toAck.back());
        }
        if (frameNs >= 0)
            toFrame.push_back(double(frameNs) / 1e6);
    }
    std::printf("one device changed, %d times: rows changed per change %.2f (other rows %d), inserted %lld, removed %lld, "
                "moved %lld, resets %lld, layout changes %lld\n",
                changes, double(rowsChanged) / changes, wrongRow, qlonglong(inserted.size()), qlonglong(removed.size()),
                qlonglong(moved.size()), qlonglong(reset.size()), qlonglong(layout.size()));
    report("  write -> committed (the write's own call returns)", toAck);
    report("  write -> its row updated", toRow);
    report("  committed -> its row updated (the listeners' part)", ackToRow);
    report("  write -> next frame (devices whose card is on screen)", toFrame);

    // A fleet reporting: writer processes change devices at 500 a second in all.
    if (fleetSeconds > 0) {
        constexpr int kWriters = 4, kPerWriter = 125;
        changed.clear();
        std::vector<double> frameMs, gapMs, lagMs;
        QElapsedTimer clock;
        clock.start();
        qint64 syncNs = -1;
        const auto onSync = QObject::connect(view.window.get(), &QQuickWindow::beforeSynchronizing, view.window.get(), [&] {
            syncNs = clock.nsecsElapsed();
        }, Qt::DirectConnection);
        const auto onSwap = QObject::connect(view.window.get(), &QQuickWindow::frameSwapped, view.window.get(), [&] {
            if (syncNs >= 0)
                frameMs.push_back(double(clock.nsecsElapsed() - syncNs) / 1e6);
            syncNs = -1;
        });
        const auto onRow = QObject::connect(view.model, &QAbstractItemModel::dataChanged, view.window.get(),
                                            [&](const QModelIndex &first, const QModelIndex &last) {
            const qint64 nowNs = monotonicNs();
            for (int r = first.row(); r <= last.row(); ++r) {
                const qint64 at = view.model->snapshot(r).data.value(kWrittenAt).toInteger(-1);
                if (at > 0)
                    lagMs.push_back(double(nowNs - at) / 1e6);
            }
        });
        qint64 lastTick = clock.nsecsElapsed();
        QTimer ticker;
        ticker.setTimerType(Qt::PreciseTimer);
        ticker.setInterval(1);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            const qint64 now = clock.nsecsElapsed();
            gapMs.push_back(double(now - lastTick) / 1e6);
            lastTick = now;
        });
        ticker.start();
        std::vector<std::unique_ptr<QProcess>> writers;
        for (int w = 0; w < kWriters; ++w) {
            auto p = std::make_unique<QProcess>();
            p->setProcessChannelMode(QProcess::ForwardedChannels);
            p->start(QCoreApplication::applicationFilePath(),
                     {QStringLiteral("--writer"), dir.path(), QString::number(devices), QString::number(onScreen),
                      QString::number(kPerWriter), QString::number(fleetSeconds), QString::number(w + 1)});
            writers.push_back(std::move(p));
        }
        spinUntil([&] {
            return std::none_of(writers.begin(), writers.end(), [](const auto &p) { return p->state() != QProcess::NotRunning; });
        }, (fleetSeconds + 60) * 1000);
        const double elapsed = double(clock.elapsed()) / 1000;
        spinUntil([] { return false; }, 300); // the last changes reach their rows
        ticker.stop();
        QObject::disconnect(onSync);
        QObject::disconnect(onSwap);
        QObject::disconnect(onRow);
        std::printf("a fleet reporting: %d writer processes x %d changes/s for %d s (%.1f s), %zu row updates, %zu frames\n",
                    kWriters, kPerWriter, fleetSeconds, elapsed, lagMs.size(), frameMs.size());
        report("  frame time (synchronising -> swapped)", frameMs);
        report("  event-loop gaps of a 1 ms timer", gapMs);
        report("  write (another process) -> its row", lagMs);
    }
    view = View{};
    ui::MesajYolu::setInstance(nullptr);
    ui::AppAyarlari::setInstance(nullptr);
    ui::Services::setInstance(nullptr);
    return 0;
}
