#pragma once
// The embedded store's SQLite side: opening the file, reading documents and queries through
// caches checked against stored versions, committing one write with its change-log entry,
// and reading the change log that other processes' commits leave.

#include "filelock.h"
#include "sqlite.h"

#include "docstore/documentstore.h"

#include <QFile>
#include <QHash>
#include <QLoggingCategory>
#include <QSet>

#include <atomic>
#include <functional>
#include <optional>
#include <vector>

Q_DECLARE_LOGGING_CATEGORY(lcLocalStore)

namespace zuvek::docstore::local {

// The store's SQLite side: the connection, its caches and the position in the change log.
// Used on the worker thread only.
struct Engine {
    struct CachedDocument {
        qint64 version = 0;
        Map data;
    };
    // The documents of a collection in path order, as of the collection's version (the
    // change number of its last write).
    struct CachedRow {
        QByteArray path; // UTF-8, the order SQLite sorts in
        QString id;
        qint64 version = 0;
        Map data;
    };
    struct CachedCollection {
        qint64 version = -1;
        std::vector<CachedRow> rows;
    };
    // What the change log says happened since the last look.
    struct Changes {
        bool everything = false; // the log cannot tell: every listener is read again
        QSet<QString> documents;
        QHash<QString, QSet<QString>> collections; // each with its changed documents
        // The changed documents that were asked for, as they are at the end of the log that
        // was read (read in the same transaction, so they show one state of the file);
        // those that cannot be read are named in `unreadable` instead.
        QHash<QString, DocumentSnapshot> current;
        QSet<QString> unreadable;
        bool any() const { return everything || !documents.isEmpty() || !collections.isEmpty(); }
    };

    QString file;
    QString notifyPath;
    sqlite::Database db;
    QHash<QString, CachedDocument> cache;
    QHash<QString, CachedCollection> collectionCache;
    QHash<QString, qint64> unreadable; // stored rows (path -> version) that cannot be read back
    qint64 lastSeq = 0;
    qint64 dataVersion = -1;
    QFile notifyFile;
    // Set when the store is closing: waits for other processes' locks give up at once.
    std::atomic<bool> closing{false};
    BusyWait busy{&closing, {}}; // state of the connection's busy handler

    void openFile(const QString &dataDir);

    // Texts and small maps that many documents of a collection hold alike (field names,
    // states, relay maps), kept once while the collection is read, so that its documents
    // share them instead of holding a copy each (engine.cpp).
    class SharedValues;
    // The parsed fields of a stored row; the text column is read only when the cache misses.
    // With `shared`, values met before in the same reading are shared.
    Map decoded(const QString &path, qint64 version, sqlite::Statement &row, int textColumn, SharedValues *shared = nullptr);
    const std::vector<CachedRow> &collectionRows(const QString &collection);
    DocumentSnapshot readDocument(const DocumentPath &path);
    // The same inside a read transaction already open.
    DocumentSnapshot readDocumentIn(const DocumentPath &path);
    QuerySnapshot runQuery(const Query &query);

    using Apply = std::function<std::optional<Map>(const Map *current, Timestamp now)>;
    // One document's write in a commit: `apply` gets the current fields (only read with
    // `readCurrent`; null when the document does not exist) and gives the new ones (nullopt:
    // the document goes).
    struct Step {
        DocumentPath path;
        bool readCurrent = false;
        Apply apply;
    };
    void commit(const DocumentPath &path, bool readCurrent, const Apply &apply);
    // All steps in one transaction: every one or none; a later step of the same document
    // sees the earlier ones.
    void commit(const std::vector<Step> &steps);
    void commitOnce(const std::vector<Step> &steps);

    // Follows the change log from its current end.
    void startFollowing();
    // Reads the change log past the last look; with `onlyIfDataChanged`, only when another
    // connection committed since then. The changed documents that `wanted(path, collection)`
    // asks for are read as well. Throws StoreError when the file cannot be read now.
    using Wanted = std::function<bool(const QString &path, const QString &collection)>;
    Changes readChanges(bool onlyIfDataChanged, const Wanted &wanted = {});

    int turnstileFd() const { return notifyFile.isOpen() ? notifyFile.handle() : -1; }
    qint64 currentSeq() { return db.scalar("SELECT seq FROM sqlite_sequence WHERE name = 'changes'"); }
};

} // namespace zuvek::docstore::local
