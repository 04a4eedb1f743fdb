#pragma once
// Fixture of the write-sequence suites: a real embedded store in a temporary folder,
// reached through a decorator that can refuse chosen writes, and document checks that
// compare whole documents field by field.

#include "data/paths.h"
#include "data/sequences.h"
#include "docstore/local/localstore.h"
#include "support/gatedstore.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>
#include <memory>

#include <ostream>

namespace zuvek::docstore {
// Readable values in failure messages.
void PrintTo(const Value &v, std::ostream *os);
void PrintTo(const Map &m, std::ostream *os);
} // namespace zuvek::docstore

inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList &l, std::ostream *os) { *os << '[' << l.join(", ").toStdString() << ']'; }

namespace zuvek::test {

using docstore::CollectionPath;
using docstore::DocumentPath;
using docstore::DocumentSnapshot;
using docstore::FieldUpdates;
using docstore::Map;
using docstore::Timestamp;
using docstore::Value;

// Forwards to a real store. Writes that go through are logged ("set <path>", "merge",
// "update", "add <collection>", "remove"); a chosen write fails with "permission-denied"
// before reaching the store, as the cloud database refuses a write its rules forbid.
class FaultyStore : public GatedStore {
public:
    using GatedStore::GatedStore;

    // The n-th write attempt from now on fails (1 = the next one).
    void failNthWrite(int n) { refuseNth(Writes, n); }
    QString failPath;        // every write to this document or collection fails
    QStringList writes;      // the writes applied, in order

protected:
    void finished(Call call, const QString &path) override;
    bool refuses(Call call, const QString &path) override;
    docstore::StoreError refusal(Call call, const QString &path) const override;
};

class DataTest : public testing::Test {
protected:
    QTemporaryDir dir;
    std::unique_ptr<docstore::LocalStore> local = docstore::LocalStore::open(dir.path());
    FaultyStore store{*local};
    Timestamp started = Timestamp::now();

    static auth::User alice() { return {"alice-uid", "alice@example.com", "Alice Demir", {}, true}; }
    static auth::User bob() { return {"bob-uid", "bob@example.com", "Bob Kaya", {}, true}; }
    static auth::User carol() { return {"carol-uid", "carol@example.com", {}, {}, true}; } // no display name

    DocumentSnapshot read(const DocumentPath &path) { return run(local->get(path)); }
    Map data(const DocumentPath &path) { return read(path).data; }
    bool exists(const DocumentPath &path) { return read(path).exists; }
    QList<DocumentSnapshot> all(const CollectionPath &c) { return run(local->query(docstore::Query(c))).documents; }

    // The document exists and equals `expected`; a server-timestamp sentinel there stands for
    // a timestamp written since the test started.
    testing::AssertionResult holds(const DocumentPath &path, const Map &expected);

    // Set-up through the sequences themselves, straight on the store (not logged).
    void signUp(const auth::User &u);
    void registerDevice(const QString &code, int relays = 4, const QString &type = QStringLiteral("NEP-4R"));
    void link(const auth::User &u, const QString &code, const QString &name);
    // `u` accepts an invitation of access `access` to `code`, named `name`, from its owner.
    void share(const auth::User &u, const QString &code, const QString &name, const QString &access);
    // Writes a notification with exactly these fields to `uid`'s list; returns it as read.
    DocumentSnapshot notification(const QString &uid, const Map &fields);
};

// Plain JSON text of a document, for failure messages.
QString show(const Map &m);

} // namespace zuvek::test
