// A row of the embedded store as read back from the data file: the wire-form JSON the
// store keeps per document. A damaged row gives the store's "data-loss" error, nothing
// else; a readable one writes back to a row that reads the same, prints as zuvekctl prints
// documents, and goes through the app's readers of every document kind.

#include "fuzzsupport.h"

#include "data/device.h"
#include "data/link.h"
#include "data/notification.h"
#include "data/profile.h"
#include "data/share.h"
#include "docstore/json.h"
#include "docstore/local/storedform.h"
#include "docstore/storeerror.h"

#include <QJsonArray>
#include <QJsonDocument>

using namespace zuvek;
using namespace zuvek::docstore;

namespace {

// zuvekctl prints an integer as a JSON number only while a number holds it exactly (what
// `doc set` reads back as the same integer); larger ones print as their digits in a text.
void checkPrintedIntegers(const Value &v)
{
    if (v.isInteger()) {
        const QJsonValue printed = json::toPlain(v);
        if (printed.isString()) {
            FUZZ_CHECK(printed.toString() == QString::number(v.toInteger()), printed.toString());
            return;
        }
        const QByteArray text = QJsonDocument(QJsonArray{printed}).toJson(QJsonDocument::Compact);
        const Value again = json::fromPlain(QJsonDocument::fromJson(text).array().first());
        FUZZ_CHECK(fuzz::sameValue(again, v), QStringLiteral("%1 printed as %2").arg(v.toInteger()).arg(QString::fromUtf8(text)));
    } else if (const Map *m = v.asMap()) {
        for (const Value &e : *m)
            checkPrintedIntegers(e);
    } else if (v.isArray()) {
        for (const Value &e : v.toArray())
            checkPrintedIntegers(e);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::initApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = QStringLiteral("cihazlar/ZUVEK-1001");
    Map fields;
    try {
        fields = local::parseStored(path, fuzz::bytesOf(data, size));
    } catch (const StoreError &e) {
        FUZZ_CHECK(e.code() == QLatin1String("data-loss"), e.code() + QStringLiteral(": ") + e.message());
        FUZZ_CHECK(e.message().startsWith(path), e.message());
        return 0;
    }

    const QByteArray row = local::storedForm(fields);
    try {
        const Map again = local::parseStored(path, row);
        FUZZ_CHECK(fuzz::sameFields(again, fields), QStringLiteral("written back as %1, read differently").arg(QString::fromUtf8(row)));
    } catch (const StoreError &e) {
        fuzz::fail(QStringLiteral("written back as %1, which is unreadable: %2").arg(QString::fromUtf8(row), e.message()));
    }

    // `zuvekctl doc get` prints it; the app reads it as whichever kind of document it is.
    checkPrintedIntegers(Value(fields));
    const DocumentSnapshot snapshot{DocumentPath(path), true, fields, false};
    (void)data::isOnline(snapshot);
    (void)data::isFree(snapshot);
    (void)data::deviceDisplayName(fields);
    (void)data::readLink(fields);
    (void)data::readProfile(snapshot);
    (void)data::readNotification(fields);
    (void)data::readSharedUser(snapshot);
    return 0;
}
