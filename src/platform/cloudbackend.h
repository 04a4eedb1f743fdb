#pragma once
// The cloud backend (Firebase Authentication and Cloud Firestore). It is built as a library
// of its own that `openBackend` loads only when the cloud is chosen: the gRPC, protobuf,
// TLS and network libraries it needs then cost nothing to programs on the embedded backend.

#include "backend.h"

#include <QCoro/QCoroTask>
#include <QPointer>

namespace zuvek {

namespace auth { class FirebaseAuth; }

// The database's token for each call: the signed-in user's ID token (renewed when due);
// empty once the account client is gone.
QCoro::Task<QString> userToken(QPointer<auth::FirebaseAuth> auth, bool forceRefresh);

// Opens the cloud backend (throws BackendError with a message fit for the user).
Backend openFirebaseBackend(const BackendOptions &options);

// The module's entry point, looked up by name: fills `out`, or returns false with `error`.
using OpenCloudBackendFn = bool (*)(const BackendOptions &options, Backend &out, QString &error);
inline constexpr char kOpenCloudBackendSymbol[] = "zuvek_open_cloud_backend";

} // namespace zuvek
