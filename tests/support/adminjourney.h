#pragma once
// An administrator's device work through the real window, the same on every backend:
// register a device, find it in the list of every device, rename a relay and add one while
// someone else switches a relay on, watch it come online, delete it.

#include "auth/authservice.h"
#include "docstore/documentstore.h"

#include <functional>

namespace zuvek::test {

struct AdminJourneyBackend {
    docstore::DocumentStore *store = nullptr; // the app's store
    auth::AuthService *auth = nullptr;        // an administrator signed in
    QString code;                             // a device code nobody has registered yet
    // Another writer (another process or client) switches relay `key` of `code` on, and
    // returns once that is stored.
    std::function<void(const QString &code, const QString &key)> switchOnElsewhere;
    // The device itself reports that it is online.
    std::function<void(const QString &code)> goOnlineElsewhere;
};

// Runs the journey with gtest assertions.
void adminJourney(const AdminJourneyBackend &backend);

} // namespace zuvek::test
