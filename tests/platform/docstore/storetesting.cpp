/*
 * Supplies the shared store suite with its backends and its document checks. storeBackends pairs a
 * name with a factory for a local store kept in a temporary directory or a cloud store on the
 * emulator; each backend keeps one main store and can open further clients on the same data.
 * strictEqual compares values type by type, and matches builds on it, letting server-timestamp
 * sentinels stand for any time in a window and printing both documents as JSON when they differ.
 * stepsApplied replays a query's change steps on the previous result list, checking each step
 * against the list as it stands at that point.
 */
#include "storetesting.h"

#include "docstore/json.h"
#include "docstore/firestore/firestorestore.h"
#include "docstore/local/localstore.h"
#include "support/emulators.h"

#include <QJsonDocument>
#include <QTemporaryDir>

namespace zuvek::test {

using namespace zuvek::docstore;

namespace {

class LocalBackend : public StoreBackend {
public:
    LocalBackend() { store_ = LocalStore::open(dir_.path()); }
    DocumentStore &store() override { return *store_; }
    // Opens the same directory path again, so this client sees the main store's data.
    std::unique_ptr<DocumentStore> openSecondClient() override { return LocalStore::open(dir_.path()); }
    void closeStore() override { store_.reset(); }

private:
    // Declared before store_, so the directory exists when the constructor opens the store, and it
    // is removed only after store_ is destroyed.
    QTemporaryDir dir_;
    std::unique_ptr<LocalStore> store_;
};

// The cloud store on the Firestore emulator (one per test program), with the emulator's
// administrator token; every test works under its own root document, so nothing is cleared.
class FirestoreBackend : public StoreBackend {
public:
    FirestoreBackend() { store_ = open(); }
    DocumentStore &store() override { return *store_; }
    std::unique_ptr<DocumentStore> openSecondClient() override { return open(); }
    void closeStore() override { store_.reset(); }

    static std::unique_ptr<FirestoreStore> open()
    {
        FirestoreOptions options;
        options.projectId = QStringLiteral("demo-zuvek-store");
        options.host = FirestoreEmulator::instance().host();
        options.tls = false;
        // The bool argument is ignored; every request gets the same token.
        options.token = [](bool) -> QCoro::Task<QString> { co_return QStringLiteral("owner"); };
        return std::make_unique<FirestoreStore>(std::move(options));
    }

private:
    std::unique_ptr<FirestoreStore> store_;
};

// Works like strictEqual, except that an expected server-timestamp sentinel matches any timestamp
// in [earliest, latest], bounds included, at any depth of nested maps. Inside arrays the
// comparison falls through to strictEqual.
bool matchValue(const Value &actual, const Value &expected, Timestamp earliest, Timestamp latest)
{
    if (expected.type() == Value::Type::ServerTimestamp)
        return actual.isTimestamp() && actual.toTimestamp() >= earliest && actual.toTimestamp() <= latest;
    if (expected.isMap()) {
        const Map *a = actual.asMap(), *e = expected.asMap();
        // A non-map actual value fails, and so does any extra or missing key: {a:1, b:2} never
        // matches {a:1}.
        if (!a || a->keys() != e->keys())
            return false;
        for (auto it = e->cbegin(); it != e->cend(); ++it)
            if (!matchValue(a->value(it.key()), it.value(), earliest, latest))
                return false;
        return true;
    }
    return strictEqual(actual, expected);
}

} // namespace

std::vector<BackendFactory> storeBackends()
{
    return {
        {"local", [] { return std::unique_ptr<StoreBackend>(new LocalBackend); }},
        {"firestore", [] { return std::unique_ptr<StoreBackend>(new FirestoreBackend); }},
    };
}

QString show(const Map &m)
{
    return QString::fromUtf8(QJsonDocument(json::toPlain(m)).toJson(QJsonDocument::Compact));
}

bool strictEqual(const Value &a, const Value &b)
{
    // Types are compared first, so below this point both sides are maps, or both are arrays,
    // together.
    if (a.type() != b.type())
        return false;
    if (a.isMap()) {
        const Map *x = a.asMap(), *y = b.asMap();
        if (x->keys() != y->keys())
            return false;
        for (auto it = x->cbegin(); it != x->cend(); ++it)
            if (!strictEqual(it.value(), y->value(it.key())))
                return false;
        return true;
    }
    if (a.isArray()) {
        const Array x = a.toArray(), y = b.toArray();
        if (x.size() != y.size())
            return false;
        for (qsizetype i = 0; i < x.size(); ++i)
            if (!strictEqual(x[i], y[i]))
                return false;
        return true;
    }
    // Scalars fall through to Value's own equality.
    return a == b;
}

testing::AssertionResult matches(const Map &actual, const Map &expected, Timestamp earliest, Timestamp latest)
{
    if (matchValue(Value(actual), Value(expected), earliest, latest))
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "document is " << show(actual).toStdString() << "\n  expected " << show(expected).toStdString()
                                       << " (server times between " << earliest.toRfc3339().toStdString() << " and "
                                       << latest.toRfc3339().toStdString() << ")";
}

// Works on its own copy of last. A step first removes the entry at oldIndex, then inserts at
// newIndex, so newIndex counts positions after the removal. For [a,b,c] with b modified from old
// index 1 to new index 2: the removal gives [a,c], and the insert gives [a,c,b].
std::optional<QList<DocumentSnapshot>> stepsApplied(QList<DocumentSnapshot> last, const QList<DocumentChange> &steps,
                                                    std::string *why)
{
    using Type = DocumentChange::Type;
    for (qsizetype i = 0; i < steps.size(); ++i) {
        const DocumentChange &c = steps[i];
        const std::string at = "step " + std::to_string(i) + " (" + c.document.id().toStdString() + ")";
        // Requires a non-null why. It records the step number and the document id, then ends the
        // replay.
        const auto refuse = [&](const std::string &reason) {
            *why = at + ": " + reason;
            return std::nullopt;
        };
        if (c.type != Type::Added) {
            if (c.oldIndex < 0 || c.oldIndex >= last.size())
                return refuse("old index " + std::to_string(c.oldIndex) + " outside the list");
            if (last[c.oldIndex].id() != c.document.id())
                return refuse("old index " + std::to_string(c.oldIndex) + " holds " + last[c.oldIndex].id().toStdString());
            // Only a removal compares the whole snapshot; a modification checks just the id.
            if (c.type == Type::Removed && last[c.oldIndex] != c.document)
                return refuse("a removed document is not as it was");
            last.removeAt(c.oldIndex);
        } else if (c.oldIndex != -1) {
            return refuse("an added document has an old index");
        }
        if (c.type != Type::Removed) {
            // newIndex may equal the size, which appends to the end; oldIndex must be below the
            // size.
            if (c.newIndex < 0 || c.newIndex > last.size())
                return refuse("new index " + std::to_string(c.newIndex) + " outside the list");
            last.insert(c.newIndex, c.document);
        } else if (c.newIndex != -1) {
            return refuse("a removed document has a new index");
        }
    }
    return last;
}

} // namespace zuvek::test
