// What happens to the text of decoded codes: the scan screen's rule (the first code counts;
// it names a device when, upper-cased, it starts with "ZUVEK-") and the device-code check
// of typed codes (zuvekctl's device arguments). The input is the list of decoded texts,
// each preceded by its length; the first text is also taken as typed. A code that is
// accepted names a device document: its path is valid and leads back to the same code.

#include "fuzzsupport.h"

#include "cli.h"
#include "data/device.h"
#include "data/paths.h"
#include "data/qrrule.h"
#include "docstore/storeerror.h"

using namespace zuvek;

namespace {

void checkNamesDevice(const QString &code)
{
    try {
        FUZZ_CHECK(data::deviceDoc(code).id() == code, code);
        FUZZ_CHECK(data::linkDoc(QStringLiteral("uid"), code).id() == code, code);
        (void)data::sharesCol(code);
    } catch (const docstore::StoreError &e) {
        fuzz::fail(QStringLiteral("accepted code %1 names no document: %2").arg(code, e.message()));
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
    QStringList codes;
    for (const QByteArray &text : fuzz::frames(fuzz::bytesOf(data, size)))
        codes.append(QString::fromStdString(text.toStdString())); // as the decoder hands texts over
    const data::QrKarari karar = data::judgeDetection(codes);
    const bool nothing = codes.isEmpty() || codes.constFirst().isEmpty();
    FUZZ_CHECK((karar.kind == data::QrKarari::Ignore) == nothing, QString::number(karar.kind));
    if (karar.kind == data::QrKarari::Accept) {
        FUZZ_CHECK(karar.code.startsWith(data::val::codePrefix), karar.code);
        FUZZ_CHECK(karar.code == codes.constFirst().toUpper(), karar.code);
        // The add screen looks the code up when it can name a document.
        const QString lookedUp = karar.code.trimmed().toUpper();
        if (data::isDocumentId(lookedUp))
            checkNamesDevice(lookedUp);
    } else if (karar.kind == data::QrKarari::Refuse) {
        FUZZ_CHECK(!codes.constFirst().toUpper().startsWith(data::val::codePrefix), codes.constFirst());
        FUZZ_CHECK(!data::acceptScannedCode(codes.constFirst()), codes.constFirst());
    }

    if (codes.isEmpty())
        return 0;
    const QString typed = codes.constFirst();
    try {
        const QString code = cli::deviceCodeArgument(typed);
        FUZZ_CHECK(code.startsWith(data::val::codePrefix), code);
        FUZZ_CHECK(code == code.trimmed(), code);
        FUZZ_CHECK(data::normalizeDeviceCode(typed) == code, code);
        checkNamesDevice(code);
    } catch (const cli::UsageError &e) {
        FUZZ_CHECK(e.message.contains(typed), e.message);
    }
    return 0;
}
