#pragma once
// The administrators' operations check the signed-in user's role themselves: on the cloud
// the access rules refuse the writes as well, the embedded backend has only this check.

#include "auth/authservice.h"
#include "docstore/documentstore.h"

namespace zuvek::admin {

// True when someone is signed in and their profile gives the administrator role. A failed
// read counts as no.
QCoro::Task<bool> yoneticiMi(docstore::DocumentStore &store, auth::AuthService &auth);

} // namespace zuvek::admin
