/*
 * Implements the fixture declared in datatesting.h. The PrintTo overloads turn store values into
 * compact JSON for gtest messages. FaultyStore hooks into GatedStore to log each write that goes
 * through and to refuse chosen writes with a permission-denied error. DataTest's set-up helpers
 * run the real sequences straight on the local store, so they skip the log and the refusals. holds
 * reads a document and compares it with an expected map through matchValue.
 */
#include "datatesting.h"

#include "docstore/json.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace zuvek::docstore {

// QJsonDocument holds only an object or an array at the top, so a single value is wrapped in a
// one-element array: true prints as [true].
void PrintTo(const Value &v, std::ostream *os)
{
    *os << QJsonDocument(QJsonArray{json::toPlain(v)}).toJson(QJsonDocument::Compact).toStdString();
}

void PrintTo(const Map &m, std::ostream *os)
{
    *os << QJsonDocument(json::toPlain(m)).toJson(QJsonDocument::Compact).toStdString();
}

} // namespace zuvek::docstore

namespace zuvek::test {

using namespace zuvek::data;

// Only calls in the Writes set are logged, as the call's name, a space and the path, for example
// "update cihazlar/ZUVEK-1"; reads leave no trace.
void FaultyStore::finished(Call call, const QString &path)
{
    if (call & Writes)
        writes.append(nameOf(call) + QLatin1Char(' ') + path);
}

// The base check runs first on every call, whatever failPath holds. A write is then also refused
// when its path equals failPath as an exact string. An empty failPath refuses nothing, and reads
// are never refused through failPath.
bool FaultyStore::refuses(Call call, const QString &path)
{
    const bool counted = GatedStore::refuses(call, path);
    return counted || ((call & Writes) && !failPath.isEmpty() && path == failPath);
}

// The message names both the call and the path, so a failing test shows which write was refused.
docstore::StoreError FaultyStore::refusal(Call call, const QString &path) const
{
    return docstore::StoreError(QStringLiteral("permission-denied"),
                                QStringLiteral("Missing or insufficient permissions (%1 %2).").arg(nameOf(call), path));
}

// Used in assertion messages, such as the table cases' `<< show(profile)`.
QString show(const Map &m)
{
    return QString::fromUtf8(QJsonDocument(docstore::json::toPlain(m)).toJson(QJsonDocument::Compact));
}

namespace {

// Same type all the way down (an integer 1 is not a double 1.0, nor true); a server-time
// sentinel in `expected` accepts a timestamp within [earliest, latest].
bool matchValue(const Value &actual, const Value &expected, Timestamp earliest, Timestamp latest)
{
    // The sentinel is checked before the type comparison, because the stored value is a timestamp
    // and never has the sentinel's own type.
    if (expected.type() == Value::Type::ServerTimestamp)
        return actual.isTimestamp() && actual.toTimestamp() >= earliest && actual.toTimestamp() <= latest;
    if (actual.type() != expected.type())
        return false;
    // Maps recurse, so a sentinel nested in a sub-map still matches. Any other type, lists
    // included, falls through to plain equality.
    if (expected.isMap()) {
        const Map *a = actual.asMap(), *e = expected.asMap();
        // The key sets must be equal, so a field that is extra or missing fails even when every
        // shared field matches.
        if (a->keys() != e->keys())
            return false;
        for (auto it = e->cbegin(); it != e->cend(); ++it)
            if (!matchValue(a->value(it.key()), it.value(), earliest, latest))
                return false;
        return true;
    }
    return actual == expected;
}

} // namespace

// The accepted timestamp window runs from the fixture's construction (started) to the moment of
// this check.
testing::AssertionResult DataTest::holds(const DocumentPath &path, const Map &expected)
{
    const DocumentSnapshot doc = read(path);
    if (!doc.exists)
        return testing::AssertionFailure() << path.toString().toStdString() << " does not exist";
    if (matchValue(Value(doc.data), Value(expected), started, Timestamp::now()))
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << path.toString().toStdString() << " is " << show(doc.data).toStdString()
                                       << "\n  expected " << show(expected).toStdString();
}

// Written on *local, not through store, so a test's store.writes starts empty after set-up.
void DataTest::signUp(const auth::User &u)
{
    run(writeSignUpProfile(*local, u.uid, u.displayName, u.email));
}

// ASSERT_EQ in a void helper ends only this helper on failure; the calling test goes on.
void DataTest::registerDevice(const QString &code, int relays, const QString &type)
{
    ASSERT_EQ(run(data::registerDevice(*local, code, type, relays)), RegisterResult::Created);
}

// The code must look up as Free, and the device found by that lookup is what linkDevice receives.
void DataTest::link(const auth::User &u, const QString &code, const QString &name)
{
    const LookupResult found = run(lookupDevice(*local, code));
    ASSERT_EQ(found.kind, LookupResult::Free);
    run(linkDevice(*local, u, code, name, found.device));
}

// The sender is read from the device's current kullaniciId, so the device must already be linked
// to its owner before share is called.
void DataTest::share(const auth::User &u, const QString &code, const QString &name, const QString &access)
{
    // From the device's owner.
    const Map fields{{f::tip, val::cihazDaveti}, {f::cihazKod, code}, {f::cihazIsmi, name},
                     {f::cihazTipi, QStringLiteral("NEP-4R")}, {f::erisim, access},
                     {f::gonderenUid, data(deviceDoc(code)).value(f::kullaniciId)},
                     {f::okundu, false}, {f::durum, val::bekliyor}};
    ASSERT_EQ(run(acceptInvitation(*local, u, notification(u.uid, fields))), AcceptResult::Accepted);
}

// add returns the path of the new document; reading it back gives the snapshot exactly as stored,
// which acceptInvitation then receives.
DocumentSnapshot DataTest::notification(const QString &uid, const Map &fields)
{
    const DocumentPath path = run(local->add(notificationsCol(uid), fields));
    return read(path);
}

} // namespace zuvek::test
