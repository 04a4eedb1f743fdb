// The cloud store's reads as the gRPC client receives them: the answers of a
// BatchGetDocuments call or of a RunQuery call (the first input byte chooses; the rest is
// the stream of response messages, each preceded by its length). A message that does not
// parse ends the call, as gRPC ends it; a message that parses but cannot be read gives the
// store's error. What is read converts back to the same protobuf values and moves to the
// embedded store unchanged (stored, then read back as the same fields).

#include "fuzzsupport.h"

#include "docstore/firestore/wire.h"
#include "docstore/mutations.h"
#include "docstore/local/storedform.h"
#include "docstore/storeerror.h"

#include <google/protobuf/stubs/logging.h>

using namespace zuvek;
using namespace zuvek::docstore;
using namespace zuvek::docstore::firestore;

namespace {

const Names &names()
{
    static const Names n(QStringLiteral("demo-fuzz"), QStringLiteral("(default)"));
    return n;
}

// The fields convert back to protobuf and again to the same values, and can be kept by the
// embedded store as they are.
void checkFields(const Map &fields)
{
    v1::Value proto;
    toProto(Value(fields), &proto);
    FUZZ_CHECK(fuzz::sameValue(fromProto(proto), Value(fields)), QStringLiteral("converted back to protobuf, the fields differ"));
    try {
        mutation::checkLimits(fields, false); // nested deeper than the databases allow: not kept
    } catch (const StoreError &) {
        return;
    }
    const QByteArray row = local::storedForm(fields);
    try {
        FUZZ_CHECK(fuzz::sameFields(local::parseStored(QStringLiteral("c/d"), row), fields),
                   QStringLiteral("stored as %1, read back differently").arg(QString::fromUtf8(row)));
    } catch (const StoreError &e) {
        fuzz::fail(QStringLiteral("stored as %1, then unreadable: %2").arg(QString::fromUtf8(row), e.message()));
    }
}

template<typename Message>
std::vector<Message> parseAll(const QList<QByteArray> &frames)
{
    std::vector<Message> out;
    for (const QByteArray &f : frames) {
        Message m;
        if (!m.ParseFromArray(f.constData(), int(f.size())))
            break; // gRPC ends the call with an error status; what came before is discarded
        out.push_back(std::move(m));
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::initApplication();
    google::protobuf::SetLogHandler(nullptr); // parse errors are expected here
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QList<QByteArray> messages = fuzz::frames(fuzz::bytesOf(data + 1, size - 1));
    try {
        if (data[0] % 2 == 0) {
            const BatchGetResult r = readBatchGet(parseAll<v1::BatchGetDocumentsResponse>(messages));
            if (r.found)
                checkFields(*r.found);
            if (r.readTime)
                FUZZ_CHECK(Timestamp::fromRfc3339(r.readTime->toRfc3339()) == r.readTime, r.readTime->toRfc3339());
        } else {
            const RunQueryResult r = readRunQuery(names(), parseAll<v1::RunQueryResponse>(messages));
            for (const auto &[path, fields] : r.documents) {
                FUZZ_CHECK(DocumentPath::isValid(path), path);
                FUZZ_CHECK(names().pathOf(names().document(DocumentPath(path))) == DocumentPath(path), path);
                checkFields(fields);
            }
        }
    } catch (const StoreError &e) {
        FUZZ_CHECK(e.code() == QLatin1String("internal"), e.code() + QStringLiteral(": ") + e.message());
    }
    return 0;
}
