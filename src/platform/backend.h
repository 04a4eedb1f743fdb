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
    bool storeLater = false;                    // local: open the accounts only; openStore() opens the documents
};

struct Backend {
    std::unique_ptr<docstore::DocumentStore> store;
    std::unique_ptr<auth::AuthService> auth;
    QString description; // for messages: the data folder or the project
    QString dataDir;     // embedded backend: the data folder in use
};

struct BackendError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Throws BackendError with a message fit for the user.
Backend openBackend(const BackendOptions &options);

// Opens the document store that openBackend left for later (`storeLater`, embedded backend):
// a start that shows the sign-in screen first needs the accounts only. Does nothing when
// `backend` has its store. Throws BackendError as openBackend does.
void openStore(Backend &backend, const BackendOptions &options);

} // namespace zuvek
