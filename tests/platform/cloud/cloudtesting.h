#pragma once
// Helpers of the cloud suites: accounts on the Authentication emulator with their own
// database client, the administrator's client, and the deployment's access rules loaded
// into the Firestore emulator.

#include "auth/firebase/firebaseauth.h"
#include "docstore/firestore/firestorestore.h"
#include "support/emulators.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <functional>
#include <memory>

namespace zuvek::test {

// The project whose database carries firestore.rules (the Authentication emulator's project).
inline const QString kProject = QStringLiteral("demo-zuvek");

// Loads firestore.rules of the source tree into the emulator (once per program).
void loadDeploymentRules();

// An address nobody else in this run uses.
QString uniqueEmail(const QString &tag);

struct CloudClientOptions {
    std::function<QDateTime()> clock;
    bool includeMetadataChanges = false;
    bool useKeychain = false;
    QString sessionDir; // empty: a temporary folder of the client's own
    // New accounts follow their verification mail at once, and the client's ID token says
    // so (the access rules let only verified accounts act); false keeps one unverified.
    bool verified = true;
};

// A signed-in user of the emulators with a database client that uses the user's ID token.
struct CloudClient {
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<auth::FirebaseAuth> auth;
    std::unique_ptr<docstore::FirestoreStore> store;
    QString uid;
    QString email;
};

auth::FirebaseAuthOptions authOptions(const QString &sessionDir);
// A new account (created and signed in, verified unless `options.verified` is false) with
// its own client.
CloudClient newAccount(const QString &tag, const CloudClientOptions &options = {});
// A new verified account with a display name and the profile sign-up writes.
CloudClient namedAccount(const QString &tag, const QString &name);
// A new device with a unique code starting with `prefix` (4 relays, registered by `admin`),
// linked by `owner` under `name`; returns the code.
QString ownedDevice(docstore::DocumentStore &admin, CloudClient &owner, const QString &prefix, const QString &name);
// A client for an existing saved session (or nobody) in `sessionDir`.
CloudClient openClient(const QString &sessionDir, const CloudClientOptions &options = {});
// A client that keeps `uid`'s local cache and write queue in `cacheDir`, calling with the ID
// token of `auth` (null: as the emulator's administrator), told of confirmed writes as the
// app's store is. Reads fall back to the cache after 1.5 s without an answer.
std::unique_ptr<docstore::FirestoreStore> cachedStore(const QString &cacheDir, const QString &uid, auth::FirebaseAuth *auth,
                                                      qint64 sizeBound = qint64(100) * 1024 * 1024);
// The emulator's administrator ("Bearer owner"): every access rule is bypassed.
std::unique_ptr<docstore::FirestoreStore> ownerStore(const QString &project = kProject, bool includeMetadataChanges = false);

} // namespace zuvek::test
