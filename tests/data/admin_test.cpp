// User administration: the administrator role, the recorded e-mail address with a
// password-reset mail, and deleting a profile.

#include "datatesting.h"

#include "auth/local/localauth.h"

namespace zuvek::test {
namespace {

using namespace zuvek::data;

// Both profiles are written by signUp straight on the local store, so store.writes is empty when
// each test starts.
class AdminTest : public DataTest {
protected:
    void SetUp() override
    {
        for (const auth::User &u : {alice(), bob()})
            signUp(u);
    }
};

// Every profile has rol set to admin, so only isAdmin decides. The first case leaves the field out
// and the last stores a null. Only the boolean true gives true; the text "true", false, null and a
// missing field all give false.
TEST(AdminFlag, OnlyTheBooleanTrueCounts)
{
    const struct { Value isAdmin; bool present; bool admin; } cases[] = {
        {Value(), false, false}, {true, true, true}, {false, true, false}, {"true", true, false}, {Value(), true, false},
    };
    for (const auto &c : cases) {
        Map profile{{f::rol, val::admin}};
        if (c.present)
            profile.insert(f::isAdmin, c.isAdmin);
        EXPECT_EQ(hasAdminFlag(profile), c.admin) << show(profile).toStdString();
    }
}

// toggleAdmin receives the current flag and returns the new one. Starting from false it grants
// (admin, true); the second call revokes (user, false). holds compares the whole profile, so each
// toggle changes only rol and isAdmin.
TEST_F(AdminTest, ToggledTwiceTheRoleIsUserWithTheFlagFalse)
{
    const Map signedUp = data(userDoc(bob().uid));
    Map expected = signedUp;
    const struct { const char *rol; bool isAdmin; } steps[] = {{"admin", true}, {"user", false}};
    for (const auto &step : steps) {
        const bool current = hasAdminFlag(data(userDoc(bob().uid)));
        EXPECT_EQ(run(toggleAdmin(store, bob().uid, current)), step.isAdmin);
        expected.insert(f::rol, step.rol);
        expected.insert(f::isAdmin, step.isAdmin);
        EXPECT_TRUE(holds(userDoc(bob().uid), expected));
    }
    // Each toggle is a single update of the profile, with no read or set logged.
    EXPECT_EQ(store.writes, QStringList({"update kullanicilar/bob-uid", "update kullanicilar/bob-uid"}));

    // `rol` "admin" without the flag is not an administrator here: the toggle grants.
    run(local->update(userDoc(alice().uid), {{f::rol, val::admin}}));
    // alice has no isAdmin field, so hasAdminFlag gives false and the toggle grants.
    EXPECT_TRUE(run(toggleAdmin(store, alice().uid, hasAdminFlag(data(userDoc(alice().uid))))));
    EXPECT_EQ(data(userDoc(alice().uid)).value(f::isAdmin), Value(true));
    EXPECT_EQ(data(userDoc(alice().uid)).value(f::rol), Value("admin"));

    // A deleted profile is not brought back.
    EXPECT_THROW(run(toggleAdmin(store, "gone-uid", false)), docstore::StoreError);
    EXPECT_FALSE(exists(userDoc("gone-uid")));
}

// LocalAuth keeps its accounts under the fixture's temporary folder. mailTo lists the recipients
// of the mail it recorded, in order.
class EmailChangeTest : public AdminTest {
protected:
    auth::LocalAuth accounts{dir.path() + "/accounts"};

    QStringList mailTo()
    {
        QStringList to;
        for (const auth::MailInfo &m : accounts.mail())
            to.append(m.to);
        return to;
    }
};

// The account must exist in accounts for the reset mail. The typed address is trimmed before it is
// written and mailed, and only the email field changes.
TEST_F(EmailChangeTest, RecordsTheAddressThenSendsTheResetMail)
{
    run(accounts.addAccount("bob.new@example.com", "secret123", "Bob", true));
    const Map before = data(userDoc(bob().uid));
    EXPECT_TRUE(run(changeUserEmail(store, accounts, bob().uid, "  bob.new@example.com ")));
    Map expected = before;
    expected.insert(f::email, "bob.new@example.com");
    EXPECT_TRUE(holds(userDoc(bob().uid), expected));
    EXPECT_EQ(mailTo(), QStringList{"bob.new@example.com"});

    // Letter case is kept in the record.
    EXPECT_TRUE(run(changeUserEmail(store, accounts, bob().uid, "Bob.New@Example.com")));
    EXPECT_EQ(data(userDoc(bob().uid)).value(f::email), Value("Bob.New@Example.com"));

    // Nothing typed: nothing written, no mail.
    store.writes.clear();
    const int mails = int(mailTo().size());
    EXPECT_FALSE(run(changeUserEmail(store, accounts, bob().uid, "   ")));
    EXPECT_TRUE(store.writes.isEmpty());
    EXPECT_EQ(mailTo().size(), mails);
}

// The record is written before the mail. An invalid address is stored, and then the mail step
// throws AuthError "invalid-email". When the profile write is refused, the StoreError comes first
// and no mail follows. The empty mail list shows that neither attempt sent mail.
TEST_F(EmailChangeTest, ARefusedMailLeavesTheNewRecordAndAFailedRecordSendsNoMail)
{
    try {
        run(changeUserEmail(store, accounts, bob().uid, "not an address"));
        ADD_FAILURE() << "no error";
    } catch (const auth::AuthError &e) {
        EXPECT_EQ(e.code(), "invalid-email");
    }
    EXPECT_EQ(data(userDoc(bob().uid)).value(f::email), Value("not an address"));

    run(accounts.addAccount("someone@example.com", "secret123", "S", true));
    store.failPath = userDoc(bob().uid).toString();
    EXPECT_THROW(run(changeUserEmail(store, accounts, bob().uid, "someone@example.com")), docstore::StoreError);
    EXPECT_EQ(data(userDoc(bob().uid)).value(f::email), Value("not an address"));
    EXPECT_TRUE(mailTo().isEmpty());
}

// Set-up gives alice two links (ZUVEK-1 through the share, ZUVEK-2 as owner), one notification and
// one share entry. Deleting removes exactly her profile; every other document, ZUVEK-2's
// kullaniciId included, stays.
TEST_F(AdminTest, DeletingAUserRemovesTheProfileOnly)
{
    registerDevice("ZUVEK-1");
    link(bob(), "ZUVEK-1", "Salon");
    share(alice(), "ZUVEK-1", "Salon", val::normal); // alice: a notification, a link, a share entry
    registerDevice("ZUVEK-2");
    link(alice(), "ZUVEK-2", "Mutfak");

    run(deleteUserProfile(store, alice().uid));
    EXPECT_EQ(store.writes, QStringList{"remove kullanicilar/alice-uid"});
    EXPECT_FALSE(exists(userDoc(alice().uid)));
    EXPECT_EQ(all(linksCol(alice().uid)).size(), 2);
    EXPECT_EQ(all(notificationsCol(alice().uid)).size(), 1);
    EXPECT_TRUE(exists(shareDoc("ZUVEK-1", alice().uid)));
    EXPECT_EQ(data(deviceDoc("ZUVEK-2")).value(f::kullaniciId), Value(alice().uid));
    EXPECT_TRUE(exists(userDoc(bob().uid)));
}

} // namespace
} // namespace zuvek::test
