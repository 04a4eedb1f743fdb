#pragma once
// The cloud backend (Firebase Authentication and Cloud Firestore). It is built as a library
// of its own that `openBackend` loads only when the cloud is chosen: the gRPC, protobuf,
// TLS and network libraries it needs then cost nothing to programs on the embedded backend.

#include "backend.h"

namespace zuvek {

// Opens the cloud backend (throws BackendError with a message fit for the user).
Backend openFirebaseBackend(const BackendOptions &options);

// The module's entry point, looked up by name: fills `out`, or returns false with `error`.
using OpenCloudBackendFn = bool (*)(const BackendOptions &options, Backend &out, QString &error);
inline constexpr char kOpenCloudBackendSymbol[] = "zuvek_open_cloud_backend";

} // namespace zuvek
