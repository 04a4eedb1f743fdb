// Account behaviour shared by every backend: error codes, address matching, sign-in
// state events, profile and password changes.

#include "authservice_suite.h"
#include "authtestutil.h"

#include <QObject>

namespace zuvek::test {
namespace {

using auth::AuthService;
using auth::User;

const QString kPassword = QStringLiteral("correct horse 42");

struct Context {
    QString existing; // an account with kPassword
    QString unknown;  // an address without account
};

using Operation = QCoro::Task<> (*)(AuthService &, const Context &);

struct ErrorCase {
    const char *name;
    bool signedIn;        // state before the operation: signed in to `existing` or nobody
    Operation operation;
    const char *code;     // the expected AuthError code; "" when the operation succeeds
};

// Failures are given as the cloud service gives them with e-mail enumeration protection:
// an unknown address and a wrong password are not told apart.
const ErrorCase kErrorCases[] = {
    {"sign-in, unknown address", false,
     [](AuthService &s, const Context &c) -> QCoro::Task<> { co_await s.signIn(c.unknown, kPassword); },
     "invalid-credential"},
    {"sign-in, wrong password", false,
     [](AuthService &s, const Context &c) -> QCoro::Task<> { co_await s.signIn(c.existing, QStringLiteral("correct horse 43")); },
     "invalid-credential"},
    {"sign-in, right password of another case", false,
     [](AuthService &s, const Context &c) -> QCoro::Task<> { co_await s.signIn(c.existing, kPassword.toUpper()); },
     "invalid-credential"},
    {"sign-in, no @", false,
     [](AuthService &s, const Context &) -> QCoro::Task<> { co_await s.signIn(QStringLiteral("not-an-address"), kPassword); },
     "invalid-email"},
    {"sign-in, space in address", false,
     [](AuthService &s, const Context &) -> QCoro::Task<> { co_await s.signIn(QStringLiteral("ali veli@example.com"), kPassword); },
     "invalid-email"},
    {"sign-in, empty address", false,
     [](AuthService &s, const Context &) -> QCoro::Task<> { co_await s.signIn(QString(), kPassword); },
     "invalid-email"},
    {"sign-in, empty password", false,
     [](AuthService &s, const Context &c) -> QCoro::Task<> { co_await s.signIn(c.existing, QString()); },
     "missing-password"},
    {"sign-up, address taken in another case", false,
     [](AuthService &s, const Context &c) -> QCoro::Task<> { co_await s.createAccount(c.existing.toUpper(), kPassword); },
     "email-already-in-use"},
    {"sign-up, 5-character password", false,
     [](AuthService &s, const Context &c) -> QCoro::Task<> { co_await s.createAccount(c.unknown, QStringLiteral("12345")); },
     "weak-password"},
    {"sign-up, malformed address", false,
     [](AuthService &s, const Context &) -> QCoro::Task<> { co_await s.createAccount(QStringLiteral("ali@@example.com"), kPassword); },
     "invalid-email"},
    {"password change, nobody signed in", false,
     [](AuthService &s, const Context &) -> QCoro::Task<> { co_await s.updatePassword(kPassword); },
     "no-current-user"},
    {"password change, 5 characters", true,
     [](AuthService &s, const Context &) -> QCoro::Task<> { co_await s.updatePassword(QStringLiteral("abcde")); },
     "weak-password"},
    {"display name, nobody signed in", false,
     [](AuthService &s, const Context &) -> QCoro::Task<> { co_await s.updateDisplayName(QStringLiteral("Ali")); },
     "no-current-user"},
    {"photo, nobody signed in", false,
     [](AuthService &s, const Context &) -> QCoro::Task<> { co_await s.updatePhotoUrl(QStringLiteral("emoji:x")); },
     "no-current-user"},
    {"verification mail, nobody signed in", false,
     [](AuthService &s, const Context &) -> QCoro::Task<> { co_await s.sendEmailVerification(); },
     "no-current-user"},
    {"reload, nobody signed in", false,
     [](AuthService &s, const Context &) -> QCoro::Task<> { co_await s.reload(); },
     "no-current-user"},
};

// A reset mail is asked for by anyone, signed in or not; the service tells an address
// without an account from one with an account.
const ErrorCase kResetCases[] = {
    {"reset mail, malformed address", false,
     [](AuthService &s, const Context &) -> QCoro::Task<> { co_await s.sendPasswordResetEmail(QStringLiteral("ali@example")); },
     "invalid-email"},
    {"reset mail, unknown address", false,
     [](AuthService &s, const Context &c) -> QCoro::Task<> { co_await s.sendPasswordResetEmail(c.unknown); },
     "user-not-found"},
    {"reset mail, unknown address, signed in", true,
     [](AuthService &s, const Context &c) -> QCoro::Task<> { co_await s.sendPasswordResetEmail(c.unknown); },
     "user-not-found"},
    {"reset mail, known address in another case", false,
     [](AuthService &s, const Context &c) -> QCoro::Task<> { co_await s.sendPasswordResetEmail(c.existing.toLower()); },
     ""},
    {"reset mail, known address as typed, signed in", true,
     [](AuthService &s, const Context &c) -> QCoro::Task<> { co_await s.sendPasswordResetEmail(c.existing); },
     ""},
};

// Walks the cases in order on one service, signing in or out only when the current state differs
// from what a case asks for, so each case starts from whatever the previous one left. Signing in
// uses `existing` with kPassword, so that account must exist before the first case with signedIn
// true.
void runCases(AuthService &service, const Context &context, const ErrorCase *begin, const ErrorCase *end)
{
    for (const ErrorCase *c = begin; c != end; ++c) {
        // All cases share one test, so the case name is attached to every failure reported inside
        // this iteration.
        SCOPED_TRACE(c->name);
        if (c->signedIn && !service.currentUser())
            run(service.signIn(context.existing, kPassword));
        if (!c->signedIn && service.currentUser())
            run(service.signOut());
        // errorCodeOf runs the task to its end and gives an empty string on success, which is why
        // a table code of "" means the operation must succeed.
        EXPECT_EQ(errorCodeOf(c->operation(service, context)), QString::fromLatin1(c->code));
    }
}

} // namespace

// Each test builds a new backend from the parameter's factory and a service on fresh state from
// it. The cloud backend still keeps accounts across tests, which is why addresses come from
// uniqueEmail.
void AuthServiceSuite::SetUp()
{
    backend = GetParam().make();
    service = backend->makeService();
}

// The service is destroyed explicitly before draining, so anything its destruction queued is
// delivered while this test is still running and not during a later one.
void AuthServiceSuite::TearDown()
{
    service.reset();
    drainEvents();
}

// createAccount also signs the new account in. The first case has signedIn false, so runCases
// signs out before running it.
TEST_P(AuthServiceSuite, ErrorCodes)
{
    // The mixed-case tag makes `existing` differ from both its upper- and lower-case forms, which
    // the "another case" rows depend on. `unknown` never gets an account.
    const Context context{backend->uniqueEmail(QStringLiteral("Existing")), backend->uniqueEmail(QStringLiteral("unknown"))};
    run(service->createAccount(context.existing, kPassword));
    runCases(*service, context, std::begin(kErrorCases), std::end(kErrorCases));
}

TEST_P(AuthServiceSuite, ResetMailOnlyForAnExistingAccount)
{
    // With protection on, the cloud service answers a reset for an unknown address as for a known
    // one, so "user-not-found" could not be observed. The embedded backend ignores this call.
    backend->setEnumerationProtection(false);
    // A mixed-case tag, so that `existing.toLower()` in kResetCases really is another spelling of
    // the address.
    const Context context{backend->uniqueEmail(QStringLiteral("Has.Account")), backend->uniqueEmail(QStringLiteral("nobody"))};
    run(service->createAccount(context.existing, kPassword));
    runCases(*service, context, std::begin(kResetCases), std::end(kResetCases));
}

// The address is reported in lower case whatever the case it was typed in, at sign-up and
// at every sign-in, by the user given back and by the signed-in user.
TEST_P(AuthServiceSuite, SignInIgnoresTheCaseOfTheAddressWhichIsReportedInLowerCase)
{
    const QString email = backend->uniqueEmail(QStringLiteral("Mixed.Case"));
    const QString reported = email.toLower();
    // If the backend returned an all-lower-case address, every comparison below would pass
    // trivially, so the test stops here.
    ASSERT_NE(email, reported);
    const User created = run(service->createAccount(email, kPassword));
    EXPECT_EQ(created.email, reported);
    EXPECT_EQ(service->currentUser()->email, reported);
    // The lower-case form must survive a refresh from the service, not only the value returned at
    // sign-up.
    run(service->reload());
    EXPECT_EQ(service->currentUser()->email, reported);
    run(service->signOut());
    // Three spellings: as typed at sign-up, all upper case and all lower case. Each must reach the
    // same uid and be reported in lower case.
    for (const QString &typed : {email, email.toUpper(), reported}) {
        SCOPED_TRACE(typed.toStdString());
        const User signedIn = run(service->signIn(typed, kPassword));
        EXPECT_EQ(signedIn.uid, created.uid);
        EXPECT_EQ(signedIn.email, reported);
        EXPECT_EQ(service->currentUser()->email, reported);
        run(service->signOut());
    }
}

TEST_P(AuthServiceSuite, StateEventsOnStartSignInAndSignOutOnly)
{
    const QString email = backend->uniqueEmail(QStringLiteral("events"));
    StateLog log(*service);
    // A new subscriber gets the current state once, possibly after a queued delivery, hence the
    // wait. A fresh service has nobody signed in.
    ASSERT_TRUE(log.waitFor(1));
    EXPECT_EQ(log.events[0], std::nullopt);

    const User created = run(service->createAccount(email, kPassword));
    run(service->signOut());
    const User signedIn = run(service->signIn(email, kPassword));
    // Neither a refused sign-in, a profile change nor a sign-out of nobody is a state event.
    EXPECT_EQ(errorCodeOf(service->signIn(email, QStringLiteral("not the password"))), "invalid-credential");
    run(service->updateDisplayName(QStringLiteral("Ali")));
    run(service->signOut());
    // The second sign-out finds nobody signed in and must add no event.
    run(service->signOut());
    // Drained so that any event queued late would be counted by the size check below.
    drainEvents();

    // The expected events are the initial nobody, created, nobody, signedIn and nobody. The
    // refused sign-in, the name change and the second sign-out add nothing.
    ASSERT_EQ(log.events.size(), 5u);
    EXPECT_EQ(log.events[1], created);
    EXPECT_EQ(log.events[2], std::nullopt);
    EXPECT_EQ(log.events[3], signedIn);
    EXPECT_EQ(log.events[4], std::nullopt);
    EXPECT_EQ(service->currentUser(), std::nullopt);

    // A late subscriber gets the current state once.
    StateLog late(*service);
    // The late subscriber's wait and drain prove it gets exactly one event, the current state, and
    // not a replay of the history.
    ASSERT_TRUE(late.waitFor(1));
    drainEvents();
    EXPECT_EQ(late.events.size(), 1u);
    EXPECT_EQ(late.events[0], std::nullopt);
}

TEST_P(AuthServiceSuite, ProfileChangesAreKeptAndSignalled)
{
    const QString email = backend->uniqueEmail(QStringLiteral("profile"));
    run(service->createAccount(email, kPassword));
    int changes = 0;
    // Counts userChanged signals. The connection's context is the service, so it ends with the
    // service.
    QObject::connect(service.get(), &AuthService::userChanged, service.get(), [&] { ++changes; });

    run(service->updateDisplayName(QStringLiteral("Ayşe Yılmaz")));
    EXPECT_EQ(changes, 1);
    run(service->updatePhotoUrl(QStringLiteral("emoji:🏠")));
    EXPECT_EQ(changes, 2);
    run(service->reload());
    // reload finds the same profile that was just set, so the count must stay at 2.
    EXPECT_EQ(changes, 2) << "a reload that finds nothing new is no change";

    run(service->signOut());
    // Signing out and back in makes the profile come from what the service stored, not from the
    // object held before.
    const User again = run(service->signIn(email, kPassword));
    EXPECT_EQ(again.displayName, QStringLiteral("Ayşe Yılmaz"));
    EXPECT_EQ(again.photoUrl, QStringLiteral("emoji:🏠"));
    // No verification code was applied, so the address is still unverified.
    EXPECT_FALSE(again.emailVerified);
}

TEST_P(AuthServiceSuite, ChangedPasswordReplacesTheOldOne)
{
    const QString email = backend->uniqueEmail(QStringLiteral("password"));
    run(service->createAccount(email, kPassword));
    run(service->updatePassword(QStringLiteral("şifre-yeni-7")));
    // The password change must not sign out the service that made it.
    EXPECT_TRUE(service->currentUser()) << "the account stays signed in where the password was changed";
    run(service->signOut());
    // After the change the old password is refused as any wrong one is, and the new one succeeds.
    EXPECT_EQ(errorCodeOf(service->signIn(email, kPassword)), "invalid-credential");
    EXPECT_EQ(errorCodeOf(service->signIn(email, QStringLiteral("şifre-yeni-7"))), "");
}

} // namespace zuvek::test
