// The bulk import on the emulators: an administrator registers 10,000 devices from a CSV
// text through the admin panel's own controller (TopluKayitKontrol: every row checked and
// looked up, then written in batches), on the cloud store with the deployment's rules. Prints
// the import's time and what became of the rows.
//
//   bench_cloud_import FIRESTORE_HOST:PORT AUTH_HOST:PORT [ROWS] [ROUNDS]
// (bench/bench_cloud_import.sh starts both emulators with the rules.)

#include "admin/toplukayit.h"
#include "cloudbackend.h"
#include "cloudbench.h"
#include "data/paths.h"
#include "data/sequences.h"
#include "docstore/firestore/firestorestore.h"
#include "ui/services.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace zuvek;
using namespace zuvek::bench;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_cloud_import FIRESTORE_HOST:PORT AUTH_HOST:PORT [ROWS] [ROUNDS]\n");
        return 2;
    }
    firestoreHost = QString::fromLocal8Bit(argv[1]);
    authHost = QString::fromLocal8Bit(argv[2]);
    const int rows = argc > 3 ? std::atoi(argv[3]) : 10000;
    const int rounds = argc > 4 ? std::atoi(argv[4]) : 3;

    // The administrator: a verified account whose profile has the role.
    QTemporaryDir sessions;
    const QString email = QStringLiteral("admin-%1@example.com").arg(docstore::DocumentStore::generateId().toLower());
    const QString password = QStringLiteral("secret-123");
    const QString uid = verifiedAccount(email, password, sessions.filePath(QStringLiteral("setup")));
    docstore::FirestoreOptions o = storeOptions(ownerToken);
    {
        docstore::FirestoreStore owner(o);
        runSync(owner.set(data::userDoc(uid), {{"ad", "Yönetici"}, {"email", email}, {"rol", "admin"}, {"isAdmin", true}}));
    }
    auto admin = authClient(sessions.filePath(QStringLiteral("admin")));
    runSync(admin->signIn(email, password));
    o.token = [guard = QPointer<auth::FirebaseAuth>(admin.get())](bool f) { return userToken(guard, f); };

    std::printf("bulk import of %d devices from a CSV on %s, as an administrator\n", rows, qPrintable(firestoreHost));
    std::fflush(stdout);
    std::vector<double> seconds;
    for (int r = 0; r < rounds; ++r) {
        docstore::FirestoreStore store(o);
        ui::Services services(&store, admin.get());
        const QString prefix = QStringLiteral("ZUVEK-I%1%2-").arg(r).arg(docstore::DocumentStore::generateId().left(4).toUpper());
        QByteArray csv = "kod,tip,role_sayisi\n";
        for (int i = 0; i < rows; ++i)
            csv += QStringLiteral("%1%2,NEP-4R,4\n").arg(prefix).arg(i, 6, 10, QLatin1Char('0')).toUtf8();
        {
            // The same file checked only (every row checked and looked up, nothing written):
            // the look-ups' share of the import.
            admin::TopluKayitKontrol check;
            check.setProperty("kuruCalisma", true);
            check.setServisler(&services);
            QElapsedTimer t;
            t.start();
            runSync(check.metindenKaydetAsync(csv), 600000);
            std::printf("  round %d: checking only (look-ups, nothing written): %.2f s\n", r + 1, double(t.elapsed()) / 1000);
        }
        admin::TopluKayitKontrol bulk;
        bulk.setServisler(&services);
        QElapsedTimer t;
        t.start();
        const auto outcome = runSync(bulk.metindenKaydetAsync(csv), 600000);
        seconds.push_back(double(t.elapsed()) / 1000);
        std::printf("  round %d: %.2f s, %d registered, %d already there, %d refused, outcome %d\n", r + 1, seconds.back(),
                    bulk.kaydedilen(), bulk.zatenVar(), bulk.reddedilen(), int(outcome));
        std::fflush(stdout);
    }
    std::sort(seconds.begin(), seconds.end());
    std::printf("bulk import of %d devices (cloud, emulator): median %.2f s (goal at most 15 s)\n", rows, seconds[seconds.size() / 2]);

    // The floor under the import: the same registration writes committed straight through the
    // store in batches of the largest size, with nothing checked or looked up first. Once as
    // the administrator (the emulator evaluates the rules for every document) and once with the
    // emulator's owner token (no rules): what is left is the emulator's own cost per document.
    const auto commitAll = [&](docstore::FirestoreOptions options, const QString &tag) {
        docstore::FirestoreStore store(options);
        const QString prefix = QStringLiteral("ZUVEK-F%1%2-").arg(tag, docstore::DocumentStore::generateId().left(4).toUpper());
        QElapsedTimer t;
        t.start();
        for (int first = 0; first < rows; first += docstore::kMaxBatchWrites) {
            QList<docstore::Write> writes;
            for (int i = first; i < std::min(rows, first + docstore::kMaxBatchWrites); ++i)
                writes.append(data::registrationWrite(QStringLiteral("%1%2").arg(prefix).arg(i, 6, 10, QLatin1Char('0')),
                                                      QStringLiteral("NEP-4R"), 4));
            runSync(store.commit(writes), 600000);
        }
        return double(t.elapsed()) / 1000;
    };
    const double asAdmin = commitAll(o, QStringLiteral("A"));
    const double asOwner = commitAll(storeOptions(ownerToken), QStringLiteral("O"));
    std::printf("the writes alone, %d devices in batches of %d: %.2f s as the administrator (rules evaluated), "
                "%.2f s with the owner token (no rules): %.2f / %.2f ms per document\n",
                rows, docstore::kMaxBatchWrites, asAdmin, asOwner, asAdmin * 1000 / rows, asOwner * 1000 / rows);
    return 0;
}
