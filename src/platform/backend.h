#pragma once
// Chooses and opens the backend (the embedded one by default) for the app and zuvekctl.

#include "auth/authservice.h"
#include "docstore/documentstore.h"

#include <memory>
#include <stdexcept>

namespace zuvek {

struct BackendOptions {
    QString backend = QStringLiteral("local"); // "local" or "firebase"
    QString dataDir;                            // local: the shared data folder
    QString configFile;                         // firebase: the cloud configuration (JSON)
    QString client = QStringLiteral("app");     // whose saved session ("app", "cli")
    bool keepSession = true;                    // firebase: false keeps the sign-in in memory only
};

struct Backend {
    std::unique_ptr<docstore::DocumentStore> store;
    std::unique_ptr<auth::AuthService> auth;
    QString description; // for messages: the data folder or the project
};

struct BackendError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Throws BackendError with a message fit for the user.
Backend openBackend(const BackendOptions &options);

} // namespace zuvek
