// The cloud configuration file (`--backend firebase --config FILE`), read as the backend
// reads it. A file it refuses gives one error naming the file; a configuration it accepts
// has the two values the backend needs, and its project makes database resource names that
// lead back to their documents and request headers that gRPC accepts (gRPC aborts the
// process on a call with an illegal header value).

#include "fuzzsupport.h"

#include "auth/firebase/firebaseconfig.h"
#include "docstore/firestore/wire.h"

#include <QFile>
#include <QTemporaryDir>
#include <grpc/grpc.h>
#include <grpc/slice.h>

using namespace zuvek;
using namespace zuvek::docstore;

namespace {

bool legalHeader(const std::string &key, const std::string &value)
{
    grpc_slice k = grpc_slice_from_copied_buffer(key.data(), key.size());
    grpc_slice v = grpc_slice_from_copied_buffer(value.data(), value.size());
    const bool legal = grpc_header_key_is_legal(k) && grpc_header_nonbin_value_is_legal(v);
    grpc_slice_unref(k);
    grpc_slice_unref(v);
    return legal;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::initApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cloud.json"));
    {
        QFile f(path);
        FUZZ_CHECK(f.open(QIODevice::WriteOnly | QIODevice::Truncate), f.errorString());
        f.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    auth::FirebaseConfig config;
    try {
        config = auth::FirebaseConfig::fromFile(path);
    } catch (const std::runtime_error &e) {
        FUZZ_CHECK(QString::fromUtf8(e.what()).startsWith(path), QString::fromUtf8(e.what()));
        return 0;
    }
    FUZZ_CHECK(!config.apiKey.isEmpty() && !config.projectId.isEmpty(), QStringLiteral("a value the backend needs is empty"));
    FUZZ_CHECK(config.projectId == config.projectId.trimmed(), config.projectId);

    // What the cloud store makes of the project (FirestoreStore's names and call headers).
    const firestore::Names names(config.projectId, QStringLiteral("(default)"));
    for (const auto &[key, value] : firestore::routingMetadata(names))
        FUZZ_CHECK(legalHeader(key, value), QStringLiteral("header %1: %2").arg(QString::fromStdString(key), QString::fromStdString(value)));
    const DocumentPath device(QStringLiteral("cihazlar/ZUVEK-1001"));
    FUZZ_CHECK(names.pathOf(names.document(device)) == device, QString::fromStdString(names.document(device)));
    FUZZ_CHECK(names.queryParent(device.parent()) == names.documentsRoot(), QString::fromStdString(names.documentsRoot()));
    return 0;
}
