// The administrators' user list at fleet size: 10,000 profiles in an embedded store (seeded
// by this program), the list model following them newest first.
//
// - per keystroke: the time to re-filter the list for the new search text, typing names
//   and addresses letter by letter and deleting them again; once for the model alone and
//   once with the screen's list view (its delegates laid out after each keystroke);
// - one changed profile: the model's work for a result in which one profile changed (and
//   that it reports exactly one changed row), with and without the store's steps, and a
//   write's way from the store to that row (the write's own call and the listener's part).
//
//   bench_admin_users [PROFILES]   (default 10000)

#include "admin/kullanicilistesi.h"
#include "data/paths.h"
#include "docstore/local/localstore.h"
#include "ui/appayarlari.h"
#include "ui/mesaj.h"
#include "ui/services.h"
#include "util/sync.h"
#include "viewbench.h"
#include "zuvek_qml_plugins.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <time.h>
#include <vector>

using namespace zuvek;
using bench::spinUntil;
using namespace zuvek::docstore;

namespace {

const char *const kFirstNames[] = {"Ayşe", "Mehmet", "Zeynep", "İsmail", "Işıl", "Çağla", "Ömer", "Şule", "Deniz",
                                   "Emre", "Gül", "Hakan", "Elif", "Burak", "Sophia", "Νίκος", "Дмитрий", "Jürgen"};
const char *const kSurnames[] = {"Yılmaz", "Kaya", "Demir", "Şahin", "Çelik", "Öztürk", "Aydın", "Arslan", "Doğan",
                                 "Kılıç", "Koç", "Kurt", "Özdemir", "Polat", "Papadopoulos", "Иванов", "Müller"};

double ms(qint64 ns) { return double(ns) / 1e6; }

// The CPU time this thread used so far, in ms: on a busy machine, the work without the
// scheduler's waits.
double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

void report(const char *what, std::vector<double> v)
{
    if (v.empty())
        return;
    std::sort(v.begin(), v.end());
    auto at = [&](double q) { return v[std::min(v.size() - 1, size_t(q * double(v.size())))]; };
    std::printf("%-58s n=%-4zu p50 %7.3f ms   p99 %7.3f ms   max %7.3f ms\n", what, v.size(), at(0.5), at(0.99), v.back());
}

// What an administrator types: names and addresses letter by letter, then deleted again.
QStringList keystrokes()
{
    const QStringList typed = {"Ayşe Yılmaz", "MEHMET", "öztürk", "işıl.", "@ornek.com", "kaya 12", "ΝΊΚΟΣ", "zz"};
    QStringList out;
    for (const QString &word : typed) {
        for (int i = 1; i <= word.size(); ++i)
            out.append(word.left(i));
        for (int i = int(word.size()) - 1; i >= 0; --i)
            out.append(word.left(i));
    }
    return out;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Material"));
    const int profiles = argc > 1 ? std::max(1, atoi(argv[1])) : 10000;

    QTemporaryDir dir;
    auto store = LocalStore::open(dir.path());
    {
        QElapsedTimer t;
        t.start();
        constexpr int kFirst = int(std::size(kFirstNames)), kLast = int(std::size(kSurnames));
        QList<Write> batch;
        for (int i = 0; i < profiles; ++i) {
            const QString name = QStringLiteral("%1 %2 %3").arg(QString::fromUtf8(kFirstNames[i % kFirst]),
                                                                QString::fromUtf8(kSurnames[(i / kFirst) % kLast])).arg(i);
            Map fields{{"ad", name},
                       {"email", QStringLiteral("kullanici%1@ornek.com").arg(i)},
                       {"rol", i % 50 == 0 ? "admin" : "user"},
                       {"olusturma_tarihi", Value::serverTimestamp()}};
            if (i % 50 == 0)
                fields.insert(QStringLiteral("isAdmin"), true);
            batch.append(Write::set(data::userDoc(QStringLiteral("u%1").arg(i, 5, 10, QLatin1Char('0'))), fields));
            if (batch.size() == kMaxBatchWrites || i + 1 == profiles)
                runSync(store->commit(std::exchange(batch, {})));
        }
        std::printf("seeding %d profiles: %.1f s\n", profiles, double(t.elapsed()) / 1000);
    }

    admin::KullaniciListesi list;
    {
        QElapsedTimer t;
        t.start();
        list.setStore(store.get());
        if (!spinUntil([&] { return list.yuklendi(); })) {
            std::printf("the profiles never arrived\n");
            return 1;
        }
        std::printf("first result to %d rows: %.1f ms\n", list.count(), double(t.nsecsElapsed()) / 1e6);
    }

    // ---- keystrokes, model alone ----
    const QStringList typed = keystrokes();
    std::vector<double> modelOnly;
    for (int round = 0; round < 3; ++round) {
        for (const QString &text : typed) {
            QElapsedTimer t;
            t.start();
            list.setArama(text);
            modelOnly.push_back(ms(t.nsecsElapsed()));
        }
    }
    report("keystroke re-filter, model only", modelOnly);

    // ---- keystrokes under the screen's list view ----
    ui::AppAyarlari ayarlar(nullptr);
    ui::MesajYolu mesajlar(&ayarlar);
    ui::Services services(store.get(), nullptr);
    ui::AppAyarlari::setInstance(&ayarlar);
    ui::MesajYolu::setInstance(&mesajlar);
    ui::Services::setInstance(&services);
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QQmlComponent component(&engine);
    component.setData(R"(
        import QtQuick
        import QtQuick.Controls
        import Zuvek.Admin.Views
        ApplicationWindow {
            width: 420; height: 860; visible: true
            property alias liste: view.model
            property alias view: view
            ListView {
                id: view
                anchors.fill: parent
                anchors.margins: 16
                spacing: 12
                reuseItems: true
                delegate: KullaniciKarti { width: ListView.view.width }
            }
        })", QUrl(QStringLiteral("qrc:/bench/liste.qml")));
    std::unique_ptr<QObject> root(component.create());
    auto *window = qobject_cast<QQuickWindow *>(root.get());
    if (!window) {
        std::printf("the list view could not be made: %s\n", qPrintable(component.errorString()));
        return 1;
    }
    list.setArama(QString());
    root->setProperty("liste", QVariant::fromValue<QObject *>(&list));
    auto *view = root->property("view").value<QQuickItem *>();
    spinUntil([&] { return window->isExposed(); }, 5000);
    QMetaObject::invokeMethod(view, "forceLayout");
    int resets = 0;
    QObject::connect(&list, &QAbstractItemModel::modelReset, [&] { ++resets; });
    std::vector<double> withView;
    for (int round = 0; round < 3; ++round) {
        for (const QString &text : typed) {
            QElapsedTimer t;
            t.start();
            list.setArama(text);
            QMetaObject::invokeMethod(view, "forceLayout");
            withView.push_back(ms(t.nsecsElapsed()));
            QCoreApplication::processEvents(); // the frame, as between two keystrokes
        }
    }
    report("keystroke re-filter + list view layout", withView);
    std::printf("  model resets while typing: %d\n", resets);

    // ---- one card made, as the list makes one that its pool cannot give ----
    {
        QQmlComponent card(&engine);
        card.setData("import Zuvek.Admin.Views\nKullaniciKarti {}\n", QUrl(QStringLiteral("qrc:/bench/kart.qml")));
        std::vector<double> made, madeCpu;
        std::vector<std::unique_ptr<QObject>> cards;
        for (int i = 0; i < 60; ++i) {
            const int row = (i * 97) % list.count();
            const QModelIndex at = list.index(row);
            const QVariantMap values{{"uid", list.data(at, admin::KullaniciListesi::UidRole)},
                                     {"ad", list.data(at, admin::KullaniciListesi::AdRole)},
                                     {"eposta", list.data(at, admin::KullaniciListesi::EpostaRole)},
                                     {"rol", list.data(at, admin::KullaniciListesi::RolRole)},
                                     {"yonetici", list.data(at, admin::KullaniciListesi::YoneticiRole)},
                                     {"harf", list.data(at, admin::KullaniciListesi::HarfRole)},
                                     {"width", view->width()}};
            QElapsedTimer t;
            t.start();
            const double cpu0 = threadCpuMs();
            std::unique_ptr<QObject> made1(card.createWithInitialProperties(values));
            auto *item = qobject_cast<QQuickItem *>(made1.get());
            if (!item) {
                std::printf("a card could not be made: %s\n", qPrintable(card.errorString()));
                return 1;
            }
            item->setParentItem(window->contentItem());
            made.push_back(ms(t.nsecsElapsed()));
            madeCpu.push_back(threadCpuMs() - cpu0);
            cards.push_back(std::move(made1));
            QCoreApplication::processEvents(); // its frame
        }
        report("one user card made (not from the pool)", made);
        report("  its UI-thread CPU time", madeCpu);
    }

    // ---- one changed profile ----
    list.setArama(QString());
    int changed = 0, inserted = 0, removed = 0;
    QObject::connect(&list, &QAbstractItemModel::dataChanged, [&] { ++changed; });
    QObject::connect(&list, &QAbstractItemModel::rowsInserted, [&] { ++inserted; });
    QObject::connect(&list, &QAbstractItemModel::rowsRemoved, [&] { ++removed; });
    Query q(data::usersCol());
    q.orderDescending(data::f::olusturmaTarihi);
    QuerySnapshot current = runSync(store->query(q));
    std::vector<double> apply;
    for (int i = 0; i < 200; ++i) {
        QuerySnapshot next = current;
        DocumentSnapshot &doc = next.documents[(i * 37) % next.documents.size()];
        doc.data.insert(QStringLiteral("ad"), QStringLiteral("Değişen %1").arg(i));
        QElapsedTimer t;
        t.start();
        list.uygula(next);
        apply.push_back(ms(t.nsecsElapsed()));
        current = next;
    }
    report("one changed profile in a result, model", apply);
    std::printf("  rows reported: %d changed, %d inserted, %d removed for 200 changes\n", changed, inserted, removed);

    // Back to what the store holds, then writes travelling to their row: the write's own
    // call, then the listener's part (the store working out the result and the model taking
    // it), with the model's own time for the result apart.
    list.uygula(runSync(store->query(q)));
    std::vector<double> endToEnd, toAck, ackToRow, modelPart;
    qint64 deliveredNs = -1;
    QElapsedTimer modelClock;
    QObject::connect(&list, &QAbstractItemModel::dataChanged, [&] {
        if (deliveredNs < 0)
            deliveredNs = modelClock.nsecsElapsed();
    });
    int wrongRows = 0;
    for (int i = 0; i < 60; ++i) {
        changed = 0;
        const int n = (i * 211) % profiles;
        const QString uid = QStringLiteral("u%1").arg(n, 5, 10, QLatin1Char('0'));
        QElapsedTimer t;
        t.start();
        runSync(store->update(data::userDoc(uid), {{"ad", QStringLiteral("Yazılan %1").arg(i)}}));
        const double ack = ms(t.nsecsElapsed());
        if (!spinUntil([&] { return changed > 0; }, 10000))
            break;
        endToEnd.push_back(ms(t.nsecsElapsed()));
        toAck.push_back(ack);
        ackToRow.push_back(endToEnd.back() - ack);
        wrongRows += changed != 1 || list.data(list.index(profiles - 1 - n), admin::KullaniciListesi::UidRole).toString() != uid
            || list.data(list.index(profiles - 1 - n), admin::KullaniciListesi::AdRole).toString() != QStringLiteral("Yazılan %1").arg(i);
    }
    report("one profile written -> its row changed", endToEnd);
    report("  write -> committed (the write's own call returns)", toAck);
    report("  committed -> its row changed (the listener's part)", ackToRow);
    std::printf("  changes not reported as exactly their own row: %d\n", wrongRows);

    // The model's own part: a result with the steps the store tells, applied directly.
    QuerySnapshot last = runSync(store->query(q));
    list.uygula(last);
    for (int i = 0; i < 200; ++i) {
        const qsizetype at = (i * 37) % last.documents.size();
        QuerySnapshot next = last;
        DocumentSnapshot &doc = next.documents[at];
        doc.data.insert(QStringLiteral("ad"), QStringLiteral("Adımlı %1").arg(i));
        next.changes = QList<DocumentChange>{{DocumentChange::Type::Modified, doc, at, at}};
        deliveredNs = -1;
        modelClock.start();
        list.uygula(next);
        modelPart.push_back(ms(modelClock.nsecsElapsed()));
        last = next;
    }
    report("one changed profile with its step, model", modelPart);

    root.reset();
    ui::Services::setInstance(nullptr);
    ui::MesajYolu::setInstance(nullptr);
    ui::AppAyarlari::setInstance(nullptr);
    return 0;
}
