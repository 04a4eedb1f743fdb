// The cloud store's Listen stream: the messages the gRPC client receives, handed to the
// store as its stream hands them. A store listens to one document (target 1) and to one
// query (target 2; the first input byte chooses its filter, order and limit); the rest of
// the input is the stream of ListenResponse messages, each preceded by its length. A message
// that does not parse ends the stream, as gRPC ends it. Whatever the service sends, the
// listeners get snapshots of what they asked for: the document they listen to, and query
// results that match the filter, keep the order and the limit.

#include "fuzzsupport.h"

#include "docstore/firestore/firestorestore.h"
#include "docstore/firestore/listenfeed.h"
#include "docstore/storeerror.h"

#include <google/protobuf/stubs/logging.h>
#include <grpc/grpc.h>

using namespace zuvek;
using namespace zuvek::docstore;
namespace v1 = ::google::firestore::v1;

namespace {

// The store's checks for silent targets never fire here: time does not pass.
class StillClock : public StoreClock {
public:
    qint64 nowMs() const override { return 0; }
    Subscription every(int, QObject *, std::function<void()>) override { return {}; }
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::initApplication();
    google::protobuf::SetLogHandler(nullptr); // parse errors are expected here
    grpc_init(); // kept for the whole run: not started and shut down again with every store
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const quint8 shape = data[0];
    FirestoreOptions options;
    options.projectId = QStringLiteral("demo-fuzz");
    // No service: the stream's requests go nowhere, its messages come from the input.
    options.host = QStringLiteral("unix:/nonexistent/zuvek-fuzz.sock");
    options.tls = false;
    options.clock = std::make_shared<StillClock>();
    options.includeMetadataChanges = shape & 0x10;
    FirestoreStore store(options);

    const DocumentPath listened(QStringLiteral("items/a"));
    Query query(CollectionPath(QStringLiteral("items")));
    if (shape & 0x01)
        query.whereEquals(QStringLiteral("durum"), Value(QStringLiteral("online")));
    if (shape & 0x02)
        query.orderDescending(QStringLiteral("ad"));
    if (shape & 0x04)
        query.limitTo(2);

    Subscription document = store.listen(
        listened,
        [&](const DocumentSnapshot &s) {
            FUZZ_CHECK(s.path == listened, s.path.toString());
            FUZZ_CHECK(s.exists || s.data.isEmpty(), QStringLiteral("a missing document with fields"));
        },
        [](const StoreError &e) { FUZZ_CHECK(!e.code().isEmpty(), e.message()); });
    Subscription results = store.listen(
        query,
        [&](const QuerySnapshot &s) {
            if (query.limit)
                FUZZ_CHECK(s.documents.size() <= *query.limit, QString::number(s.documents.size()));
            const Value *previous = nullptr;
            for (const DocumentSnapshot &d : s.documents) {
                FUZZ_CHECK(d.exists, d.path.toString());
                if (query.where) {
                    const Value *v = lookup(d.data, query.where->field);
                    FUZZ_CHECK(v && *v == query.where->value, d.path.toString() + QStringLiteral(" does not match the filter"));
                }
                if (query.orderByDesc) {
                    const Value *v = lookup(d.data, *query.orderByDesc);
                    FUZZ_CHECK(v, d.path.toString() + QStringLiteral(" has no order field"));
                    FUZZ_CHECK(!previous || Value::compare(*previous, *v) >= 0, d.path.toString() + QStringLiteral(" out of order"));
                    previous = v;
                }
            }
        },
        [](const StoreError &e) { FUZZ_CHECK(!e.code().isEmpty(), e.message()); });

    for (const QByteArray &frame : fuzz::frames(fuzz::bytesOf(data + 1, size - 1))) {
        v1::ListenResponse message;
        if (!message.ParseFromArray(frame.constData(), int(frame.size())))
            break; // gRPC ends the stream with an error status
        firestore::ListenFeed::receive(store, message);
    }
    return 0;
}
