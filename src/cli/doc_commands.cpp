// zuvekctl doc ...: read and write documents as JSON.

#include "cli.h"

#include "docstore/json.h"
#include "util/signalwatcher.h"
#include "util/sync.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>

namespace zuvek::cli {

using namespace docstore;

// Checks validity before constructing, so a bad path becomes a usage error with exit 2 rather than
// a store error.
static DocumentPath docPath(const QString &text)
{
    if (!DocumentPath::isValid(text))
        throw UsageError{QStringLiteral("\"%1\" is not a document path (collection/id[/subcollection/id...])").arg(text)};
    return DocumentPath(text);
}

static CollectionPath collectionPath(const QString &text)
{
    if (!CollectionPath::isValid(text))
        throw UsageError{QStringLiteral("\"%1\" is not a collection path").arg(text)};
    return CollectionPath(text);
}

// parseJsonValue throws UsageError on malformed JSON; valid JSON that is not an object, such as an
// array or a number, is refused here.
static Map parseObject(const QString &text)
{
    const Value v = parseJsonValue(text, QStringLiteral("the document"));
    if (!v.isMap())
        throw UsageError{QStringLiteral("the document must be a JSON object")};
    return v.toMap();
}

// Always holds path and id. It adds data when the document exists, "exists": false when it does
// not, and "pending": true only while the snapshot has pending writes.
static QJsonObject docJson(const DocumentSnapshot &s)
{
    QJsonObject o{{QStringLiteral("path"), s.path.toString()}, {QStringLiteral("id"), s.id()}};
    if (!s.exists)
        o.insert(QStringLiteral("exists"), false);
    else
        o.insert(QStringLiteral("data"), json::toPlain(s.data));
    if (s.hasPendingWrites)
        o.insert(QStringLiteral("pending"), true);
    return o;
}

static QJsonArray docsJson(const QuerySnapshot &s)
{
    QJsonArray a;
    for (const DocumentSnapshot &d : s.documents)
        a.append(docJson(d));
    return a;
}

// start receives a printer and the error callback and returns the subscription, which stays alive
// until exec() returns. A termination signal exits with Ok. A listen error prints and sets status
// before exiting, because exec()'s own return value is not used here.
static int watch(Context &ctx, std::function<Subscription(std::function<void(QJsonValue)>, DocumentStore::ErrorCallback)> start)
{
    int status = Ok;
    SignalWatcher sigWatch;
    QObject::connect(&sigWatch, &SignalWatcher::terminationRequested, qApp, [] { QCoreApplication::exit(Ok); });
    Subscription sub = start(
        [&ctx](const QJsonValue &line) { ctx.out << toJsonLine(line) << Qt::endl; },
        [&ctx, &status](const StoreError &e) {
            ctx.err << "zuvekctl: " << e.code() << ": " << e.message() << Qt::endl;
            status = Failed;
            QCoreApplication::exit(Failed);
        });
    QCoreApplication::exec();
    return status;
}

void addDocCommands(QList<Command> &commands)
{
    // A missing document is a Failure with exit 1, unlike doc watch, which prints it with
    // "exists": false.
    commands.append({{"doc", "get"}, "PATH", "Print a document as JSON.", {}, 1, 1,
        [](Context &ctx, const Args &a) {
            const DocumentSnapshot s = runSync(ctx.store().get(docPath(a.positional[0])));
            if (!s.exists)
                throw Failure{QStringLiteral("no document at %1").arg(s.path.toString())};
            ctx.out << toJsonLine(docJson(s)) << Qt::endl;
            return int(Ok);
        }});
    commands.append({{"doc", "set"}, "PATH JSON",
        "Create or overwrite a document (with --merge: write only the given fields).\n"
        "{\"$serverTimestamp\":true} and {\"$delete\":true} are the write sentinels;\n"
        "{\"$timestamp\":\"<RFC 3339>\"} is a timestamp.",
        {{"merge", "", "merge into the existing document"}}, 2, 2,
        [](Context &ctx, const Args &a) {
            const DocumentPath path = docPath(a.positional[0]);
            const Map data = parseObject(a.positional[1]);
            // With --merge only the given fields are written; without it the whole document is
            // replaced by data.
            runSync(a.has("merge") ? ctx.store().setMerge(path, data) : ctx.store().set(path, data));
            return int(Ok);
        }});
    commands.append({{"doc", "update"}, "PATH FIELD=JSON...",
        "Update fields of an existing document; FIELD may be a dotted path into maps (kontrol.role_1).",
        {}, 2, -1,
        [](Context &ctx, const Args &a) {
            const DocumentPath path = docPath(a.positional[0]);
            FieldUpdates updates;
            // Each argument splits at its first '=', so kontrol.role_1=true gives the field
            // kontrol.role_1 and the JSON true. An eq of 0 or less rejects both a missing '=' and
            // an empty field name.
            for (const QString &assignment : a.positional.mid(1)) {
                const qsizetype eq = assignment.indexOf(QLatin1Char('='));
                if (eq <= 0)
                    throw UsageError{QStringLiteral("\"%1\" is not FIELD=JSON").arg(assignment)};
                const QString field = assignment.left(eq);
                // The field name is passed as the description used in JSON parse errors.
                updates.append({parseFieldPath(field), parseJsonValue(assignment.mid(eq + 1), field)});
            }
            runSync(ctx.store().update(path, updates));
            return int(Ok);
        }});
    commands.append({{"doc", "add"}, "COLLECTION JSON", "Add a document with a generated id; prints its path.", {}, 2, 2,
        [](Context &ctx, const Args &a) {
            const CollectionPath col = collectionPath(a.positional[0]);
            const DocumentPath added = runSync(ctx.store().add(col, parseObject(a.positional[1])));
            ctx.out << added.toString() << Qt::endl;
            return int(Ok);
        }});
    commands.append({{"doc", "delete"}, "PATH", "Delete a document (its subcollections stay).", {}, 1, 1,
        [](Context &ctx, const Args &a) {
            runSync(ctx.store().remove(docPath(a.positional[0])));
            return int(Ok);
        }});
    commands.append({{"doc", "list"}, "COLLECTION", "List the documents of a collection as a JSON array.",
        {{"where", "FIELD==JSON", "only documents whose field equals the value"},
         {"order-desc", "FIELD", "order by the field, newest/largest first (documents without it are left out)"},
         {"limit", "N", "at most N documents"}},
        1, 1,
        [](Context &ctx, const Args &a) {
            Query q(collectionPath(a.positional[0]));
            if (a.has("where")) {
                const QString w = a.value("where");
                // Splits at the first "==": "kind==1" gives field kind and JSON value 1. An eq of
                // 0 or less rejects a missing "==" and an empty field.
                const qsizetype eq = w.indexOf(QLatin1String("=="));
                if (eq <= 0)
                    throw UsageError{QStringLiteral("--where takes FIELD==JSON")};
                q.whereEquals(w.left(eq), parseJsonValue(w.mid(eq + 2), w.left(eq)));
            }
            if (a.has("order-desc"))
                q.orderDescending(a.value("order-desc"));
            if (a.has("limit")) {
                bool ok = false;
                // Non-numbers, zero and negative values are refused.
                const int n = a.value("limit").toInt(&ok);
                if (!ok || n < 1)
                    throw UsageError{QStringLiteral("--limit takes a whole number of at least 1")};
                q.limitTo(n);
            }
            const QuerySnapshot s = runSync(ctx.store().query(q));
            ctx.out << toJsonLine(docsJson(s)) << Qt::endl;
            return int(Ok);
        }});
    commands.append({{"doc", "watch"}, "PATH",
        "Print one JSON line per snapshot of a document or a whole collection until interrupted.", {}, 1, 1,
        [](Context &ctx, const Args &a) {
            const QString p = a.positional[0];
            // A valid document path watches that one document; anything else must be a collection
            // path, or collectionPath throws a UsageError.
            if (DocumentPath::isValid(p)) {
                const DocumentPath path(p);
                return watch(ctx, [&ctx, path](auto print, auto onError) {
                    return ctx.store().listen(path, [print](const DocumentSnapshot &s) { print(docJson(s)); }, onError);
                });
            }
            const Query q(collectionPath(p));
            return watch(ctx, [&ctx, q](auto print, auto onError) {
                return ctx.store().listen(q, [print](const QuerySnapshot &s) { print(docsJson(s)); }, onError);
            });
        }});
}

} // namespace zuvek::cli
