// zuvekctl's typed JSON values (`doc set`, `doc update`, `--where`): the text as typed goes
// through parseJsonValue. A value it accepts prints (as `doc get` prints documents) in a
// form it reads back to the same value, and a document it accepts is stored readably by
// the embedded store (written as the store writes it, read back as the store reads it).

#include "fuzzsupport.h"

#include "cli.h"
#include "docstore/json.h"
#include "docstore/mutations.h"
#include "docstore/local/storedform.h"
#include "docstore/storeerror.h"

using namespace zuvek;
using namespace zuvek::docstore;

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::initApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(fuzz::bytesOf(data, size));
    Value value;
    try {
        value = cli::parseJsonValue(text, QStringLiteral("the value"));
    } catch (const cli::UsageError &e) {
        FUZZ_CHECK(!e.message.isEmpty(), QStringLiteral("a refusal without a message"));
        return 0;
    }

    const QString printed = cli::toJsonLine(json::toPlain(value));
    try {
        const Value again = cli::parseJsonValue(printed, QStringLiteral("the printed value"));
        FUZZ_CHECK(fuzz::sameValue(again, value), QStringLiteral("printed as %1, read back differently").arg(printed));
    } catch (const cli::UsageError &e) {
        fuzz::fail(QStringLiteral("printed as %1, which is refused: %2").arg(printed, e.message));
    }

    // `doc set PATH VALUE`: the store resolves the sentinels, checks the limits and writes.
    if (!value.isMap())
        return 0;
    Map stored;
    try {
        stored = mutation::applySet(*value.asMap(), Timestamp{1760000000000000});
        mutation::checkLimits(stored, true);
    } catch (const StoreError &e) {
        FUZZ_CHECK(e.code() == QLatin1String("invalid-argument"), e.code() + QStringLiteral(": ") + e.message());
        return 0;
    }
    const QByteArray row = local::storedForm(stored);
    try {
        const Map readBack = local::parseStored(QStringLiteral("c/d"), row);
        FUZZ_CHECK(fuzz::sameFields(readBack, stored), QStringLiteral("stored as %1, read back differently").arg(QString::fromUtf8(row)));
    } catch (const StoreError &e) {
        fuzz::fail(QStringLiteral("accepted, stored as %1, then unreadable: %2").arg(QString::fromUtf8(row), e.message()));
    }
    return 0;
}
