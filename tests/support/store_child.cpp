// A second process for the store's cross-process tests. It opens the store in a data
// folder and writes; every write is reported on stdout only after it was acknowledged.
//
//   store_child DIR set DOCPATH FIELD INTEGER     one write, then prints "ok"
//   store_child DIR stream COLLECTION PREFIX [N]  writes COLLECTION/PREFIX-0, -1, ... (N of
//                                                 them, or until killed), printing each id
//   store_child DIR die-mid-write                 starts a large transaction, has SQLite
//                                                 write part of it into the file, prints
//                                                 "ready" and waits to be killed
//   store_child DIR hold-lock MS [turnstile]      takes the write lock (BEGIN IMMEDIATE; with
//                                                 "turnstile" first the flock on zuvek.db.notify,
//                                                 as the store's writers do), prints "locked",
//                                                 holds it MS ms, prints "releasing" and lets go

#include "docstore/local/localstore.h"
#include "util/sync.h"

#include <QCoreApplication>
#include <QThread>
#include <cstdio>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

using namespace zuvek::docstore;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: store_child DIR set DOCPATH FIELD INTEGER | stream COLLECTION PREFIX [N] | die-mid-write"
                             " | hold-lock MS [turnstile]\n");
        return 2;
    }
    try {
        auto store = LocalStore::open(args[1]);
        const QString command = args[2];
        if (command == QLatin1String("set") && args.size() == 6) {
            zuvek::runSync(store->set(DocumentPath(args[3]), {{args[4], args[5].toLongLong()}}));
            std::printf("ok\n");
            return 0;
        }
        if (command == QLatin1String("stream") && args.size() >= 5) {
            const CollectionPath collection(args[3]);
            const qint64 count = args.size() > 5 ? args[5].toLongLong() : -1;
            for (qint64 i = 0; count < 0 || i < count; ++i) {
                const QString id = args[4] + QLatin1Char('-') + QString::number(i);
                zuvek::runSync(store->set(collection.document(id),
                                          {{"n", i}, {"by", args[4]}, {"at", Value::serverTimestamp()}}));
                std::printf("%s\n", qPrintable(id));
                std::fflush(stdout);
            }
            return 0;
        }
        if (command == QLatin1String("die-mid-write")) {
            // A tiny page cache makes SQLite spill pages of the open transaction into the
            // database file, so a kill leaves a hot journal to be rolled back.
            sqlite3 *db = nullptr;
            sqlite3_open_v2(qPrintable(store->filePath()), &db, SQLITE_OPEN_READWRITE, nullptr);
            const char *sql =
                "PRAGMA cache_size = 5; BEGIN IMMEDIATE;"
                "UPDATE documents SET data = data || ' ';"
                "CREATE TABLE filler (x);"
                "WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < 3000) "
                "INSERT INTO filler SELECT randomblob(1000) FROM c;";
            char *error = nullptr;
            if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
                std::fprintf(stderr, "store_child: %s\n", error);
                return 1;
            }
            std::printf("ready\n");
            std::fflush(stdout);
            QThread::sleep(60);
            return 1;
        }
        if (command == QLatin1String("hold-lock") && args.size() >= 4) {
            const bool turnstile = args.size() > 4 && args[4] == QLatin1String("turnstile");
            int fd = -1;
            if (turnstile) {
                fd = ::open(qPrintable(store->filePath() + QStringLiteral(".notify")), O_RDWR);
                if (fd < 0 || ::flock(fd, LOCK_EX) != 0) {
                    std::perror("store_child: notify file");
                    return 1;
                }
            }
            sqlite3 *db = nullptr;
            sqlite3_open_v2(qPrintable(store->filePath()), &db, SQLITE_OPEN_READWRITE, nullptr);
            sqlite3_busy_timeout(db, 10000);
            char *error = nullptr;
            if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, &error) != SQLITE_OK) {
                std::fprintf(stderr, "store_child: %s\n", error);
                return 1;
            }
            std::printf("locked\n");
            std::fflush(stdout);
            QThread::msleep(args[3].toULong());
            // Said before letting go, so that whoever waited can tell it was not let in early.
            std::printf("releasing\n");
            std::fflush(stdout);
            sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
            sqlite3_close(db);
            if (fd >= 0)
                ::close(fd); // drops the flock
            return 0;
        }
        std::fprintf(stderr, "store_child: unknown command %s\n", qPrintable(command));
        return 2;
    } catch (const StoreError &e) {
        std::fprintf(stderr, "store_child: %s\n", e.what());
        return 1;
    }
}
