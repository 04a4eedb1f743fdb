/*
 * Checks that AuthGate picks its screen from the sign-in state a LocalAuth reports: Splash until
 * an auth is set, then SignIn, Verification or Home as accounts sign in and out. Accounts are
 * written to a temporary directory by one LocalAuth and read by a second one opened on the same
 * directory, so the first is closed in its own scope. Screen changes follow the auth events, so
 * each one after a sign-in or sign-out is awaited rather than read at once.
 */
#include "app/authgate.h"

#include "auth/local/localauth.h"
#include "support/testsupport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using zuvek::app::AuthGate;
using zuvek::auth::LocalAuth;
using zuvek::test::run;
using zuvek::test::waitUntil;

TEST(AuthGate, FollowsSignInStateEvents)
{
    QTemporaryDir dir;
    {
        LocalAuth setup(dir.path(), "setup");
        // The last argument marks the account verified, which is what sends its sign-in to Home
        // rather than Verification.
        run(setup.addAccount("verified@example.com", "secret123", "V", true));
        run(setup.addAccount("unverified@example.com", "secret123", "U", false));
    }
    LocalAuth auth(dir.path(), "app");
    AuthGate gate;
    EXPECT_EQ(gate.screen(), AuthGate::Splash) << "until the first event";
    gate.setAuth(&auth);
    EXPECT_EQ(gate.screen(), AuthGate::SignIn) << "the embedded accounts know their state at once";

    run(auth.signIn("unverified@example.com", "secret123"));
    ASSERT_TRUE(waitUntil([&] { return gate.screen() == AuthGate::Verification; }));
    // showHome is how the verification screen moves on; without a signed-in user it is ignored, as
    // the end of this test shows.
    gate.showHome(); // the verification screen moves on by itself once verified
    EXPECT_EQ(gate.screen(), AuthGate::Home);
    run(auth.signOut());
    ASSERT_TRUE(waitUntil([&] { return gate.screen() == AuthGate::SignIn; }));

    run(auth.signIn("verified@example.com", "secret123"));
    ASSERT_TRUE(waitUntil([&] { return gate.screen() == AuthGate::Home; }));
    run(auth.signOut());
    ASSERT_TRUE(waitUntil([&] { return gate.screen() == AuthGate::SignIn; }));
    gate.showHome();
    EXPECT_EQ(gate.screen(), AuthGate::SignIn) << "no home without a user";
}

TEST(AuthGate, RestoredSessionGoesStraightToItsScreen)
{
    QTemporaryDir dir;
    {
        LocalAuth first(dir.path(), "app");
        run(first.addAccount("v@example.com", "secret123", "V", true));
        run(first.signIn("v@example.com", "secret123"));
    }
    // A new instance on the same directory and name finds the session left signed in by the first
    // one.
    LocalAuth restarted(dir.path(), "app");
    AuthGate gate;
    gate.setAuth(&restarted);
    EXPECT_EQ(gate.screen(), AuthGate::Home) << "the embedded accounts know their state at once";
}
