// The shared account suite on the Firebase Authentication emulator (e-mail enumeration
// protection on, as in new cloud projects), and the service's error messages as codes.

#include "auth/firebase/firebaseauth.h"
#include "authservice_suite.h"
#include "authtestutil.h"
#include "support/emulators.h"

#include <QTemporaryDir>
#include <QUuid>

namespace zuvek::test {
namespace {

using auth::FirebaseAuth;

// Every service gets its own temporary session folder, but all of them share one emulator project,
// whose accounts last for the whole run. The constructor turns enumeration protection back on in
// case an earlier test turned it off.
class FirebaseBackend : public AuthBackend {
public:
    FirebaseBackend() { AuthEmulator::instance().setEmailPrivacy(QStringLiteral("demo-zuvek"), true); }

    std::unique_ptr<auth::AuthService> makeService() override
    {
        // dirs_ keeps each folder for as long as the backend lives, that is until the test ends.
        // QTemporaryDir deletes the folder when it is destroyed.
        dirs_.push_back(std::make_unique<QTemporaryDir>());
        auth::FirebaseAuthOptions options;
        options.apiKey = QStringLiteral("test-api-key");
        options.projectId = QStringLiteral("demo-zuvek");
        options.emulatorHost = AuthEmulator::instance().host();
        options.sessionDir = dirs_.back()->path();
        options.useKeychain = false;
        return std::make_unique<FirebaseAuth>(options);
    }
    void setEnumerationProtection(bool on) override
    {
        // Set again to on by the next test's backend.
        AuthEmulator::instance().setEmailPrivacy(QStringLiteral("demo-zuvek"), on);
    }
    QString uniqueEmail(const QString &tag) override
    {
        // The emulator keeps its accounts for the whole run: addresses carry the run's id.
        static const QString run = QUuid::createUuid().toString(QUuid::Id128).left(10);
        return QStringLiteral("%1.%2.%3@Example.com").arg(tag, run).arg(++counter_);
    }

private:
    std::vector<std::unique_ptr<QTemporaryDir>> dirs_;
    int counter_ = 0;
};

INSTANTIATE_TEST_SUITE_P(Firebase, AuthServiceSuite,
                         ::testing::Values(AuthBackendParam{"Firebase", [] { return std::make_unique<FirebaseBackend>(); }}),
                         backendName);

// The expectations: a known reason maps to its app code, and text after " : " is ignored. An
// unknown upper-case reason becomes lower case with hyphens. Text in neither form, such as the
// API-key message other than its listed mapping, follows its own row, and free text becomes
// "internal".
TEST(FirebaseErrorCodes, ServiceMessagesMapToTheAppsCodes)
{
    const std::pair<const char *, const char *> cases[] = {
        {"INVALID_LOGIN_CREDENTIALS", "invalid-credential"},
        {"INVALID_PASSWORD", "wrong-password"},
        {"EMAIL_NOT_FOUND", "user-not-found"},
        {"EMAIL_EXISTS", "email-already-in-use"},
        {"WEAK_PASSWORD : Password should be at least 6 characters", "weak-password"},
        {"INVALID_EMAIL", "invalid-email"},
        {"CREDENTIAL_TOO_OLD_LOGIN_AGAIN", "requires-recent-login"},
        {"TOO_MANY_ATTEMPTS_TRY_LATER : Access to this account has been temporarily disabled", "too-many-requests"},
        {"MISSING_PASSWORD", "missing-password"},
        {"TOKEN_EXPIRED", "user-token-expired"},
        {"USER_DISABLED : The user account has been disabled by an administrator.", "user-disabled"},
        {"API key not valid. Please pass a valid API key.", "invalid-api-key"},
        {"SOME_NEW_REASON : details", "some-new-reason"}, // unknown ones stay recognisable
        {"something went wrong", "internal"},
    };
    // The message is streamed on failure so the failing row can be identified.
    for (const auto &[message, code] : cases)
        EXPECT_EQ(auth::firebaseErrorCode(QString::fromLatin1(message)), QString::fromLatin1(code)) << message;
}

} // namespace
} // namespace zuvek::test
