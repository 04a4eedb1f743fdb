// Invitations: sending, accepting, declining, and taking a shared user off a device.

#include "datatesting.h"

namespace zuvek::test {
namespace {

using namespace zuvek::data;

// Each test starts with alice, bob and carol signed up and alice owning ZUVEK-1 named "Salon", so
// alice's invitations default to that device.
class SharingTest : public DataTest {
protected:
    void SetUp() override
    {
        for (const auth::User &u : {alice(), bob(), carol()})
            signUp(u);
        registerDevice("ZUVEK-1");
        link(alice(), "ZUVEK-1", "Salon");
    }

    // Wraps inviteUser with defaults of normal access, ZUVEK-1, "Salon" and the title text "Cihaz
    // Daveti".
    InviteResult invite(const auth::User &from, const QString &typed, const QString &access = val::normal,
                        const QString &code = QStringLiteral("ZUVEK-1"), const QString &name = QStringLiteral("Salon"))
    {
        return run(inviteUser(store, from, typed, code, name, access, QStringLiteral("Cihaz Daveti")));
    }

    // Reads every document in the user's notifications collection, which is where invitations are
    // added.
    QList<DocumentSnapshot> inbox(const QString &uid) { return all(notificationsCol(uid)); }
};

TEST_F(SharingTest, InvitationCarriesEveryFieldAndStartsPending)
{
    // The typed address is trimmed and lower-cased before the user search, and sending is a single
    // add to bob's bildirimler collection.
    EXPECT_EQ(invite(alice(), "  BOB@Example.COM ", val::tam), InviteResult::Sent) << "trimmed and lower-cased";
    EXPECT_EQ(store.writes, QStringList{"add kullanicilar/bob-uid/bildirimler"});
    const auto sent = inbox(bob().uid);
    ASSERT_EQ(sent.size(), 1);
    // The add gives the notification a generated id 20 characters long.
    EXPECT_EQ(sent.first().id().size(), 20);
    // The message is built from the sender's display name and the device name, the type comes from
    // the device document (NEP-4R after linking), and the invitation starts unread with durum
    // "bekliyor".
    EXPECT_TRUE(holds(sent.first().path,
                      {{f::tip, "cihaz_daveti"}, {f::baslik, "Cihaz Daveti"},
                       {f::mesaj, "Alice Demir sizi \"Salon\" cihazına davet etti."}, {f::cihazKod, "ZUVEK-1"},
                       {f::cihazIsmi, "Salon"}, {f::cihazTipi, "NEP-4R"}, {f::erisim, "tam"},
                       {f::gonderenUid, "alice-uid"}, {f::gonderenEmail, "alice@example.com"}, {f::okundu, false},
                       {f::durum, "bekliyor"}, {f::tarih, Value::serverTimestamp()}}));

    // Nothing checks for a pending invitation: a second one is a second notification.
    EXPECT_EQ(invite(alice(), "bob@example.com"), InviteResult::Sent);
    EXPECT_EQ(inbox(bob().uid).size(), 2);
}

TEST_F(SharingTest, SenderWithoutDisplayNameAndMissingDevice)
{
    // The title is whatever the sender's language makes of it; the sentence is always Turkish.
    EXPECT_EQ(run(inviteUser(store, carol(), "bob@example.com", "ZUVEK-GONE", "Mutfak", val::normal, "Device invitation")),
              InviteResult::Sent);
    // Carol has no display name, so the message starts with her address; the missing device gives
    // the type NEP, and the title is taken as passed.
    const auto sent = inbox(bob().uid);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_TRUE(holds(sent.first().path,
                      {{f::tip, "cihaz_daveti"}, {f::baslik, "Device invitation"},
                       {f::mesaj, "carol@example.com sizi \"Mutfak\" cihazına davet etti."}, {f::cihazKod, "ZUVEK-GONE"},
                       {f::cihazIsmi, "Mutfak"}, {f::cihazTipi, "NEP"}, {f::erisim, "normal"},
                       {f::gonderenUid, "carol-uid"}, {f::gonderenEmail, "carol@example.com"}, {f::okundu, false},
                       {f::durum, "bekliyor"}, {f::tarih, Value::serverTimestamp()}}));
}

TEST_F(SharingTest, RefusedInvitationsWriteNothing)
{
    run(writeSignUpProfile(*local, "dave-uid", "Dave", "Dave@Example.com")); // letter case kept at sign-up
    share(bob(), "ZUVEK-1", "Salon", val::normal); // leaves bob one answered invitation
    // Each case is refused before any write: empty after trimming, the sender's own address in any
    // letter case, no profile with that lower-case address, or a user who already holds a share
    // entry (AlreadyShared).
    const struct { const char *typed; InviteResult result; } cases[] = {
        {"   ", InviteResult::EmptyEmail},
        {"", InviteResult::EmptyEmail},
        {" ALICE@example.COM", InviteResult::Self},
        {"nobody@example.com", InviteResult::NotFound},
        {"Dave@Example.com", InviteResult::NotFound}, // searched as dave@example.com
        {"dave@example.com", InviteResult::NotFound},
        {"Bob@example.com", InviteResult::AlreadyShared},
    };
    for (const auto &c : cases)
        EXPECT_EQ(invite(alice(), QString::fromUtf8(c.typed)), c.result) << '"' << c.typed << '"';
    EXPECT_TRUE(store.writes.isEmpty());
    EXPECT_TRUE(inbox(alice().uid).isEmpty());
    // Bob's single notification is the invitation answered inside share().
    EXPECT_EQ(inbox(bob().uid).size(), 1);
    EXPECT_TRUE(inbox("dave-uid").isEmpty());

    // Once a device link records the account's (lower-case) address, the user is found.
    registerDevice("ZUVEK-D");
    // The link writes the account's lower-case address into dave's profile, so the search now
    // matches.
    link({"dave-uid", "dave@example.com", "Dave", {}, true}, "ZUVEK-D", "Dave's");
    EXPECT_EQ(invite(alice(), "Dave@Example.com"), InviteResult::Sent);
}

// Accepting returns Accepted and writes three things in one commit: the invitee's link (sahipMi
// false, the offered access, davetId), the device's share entry with the invitee's uid, address
// and name, and the invitation marked read and kabul_edildi.
TEST_F(SharingTest, AcceptingGrantsTheOfferedAccess)
{
    ASSERT_EQ(invite(alice(), "bob@example.com", val::tam), InviteResult::Sent);
    const DocumentSnapshot invitation = inbox(bob().uid).first();
    store.writes.clear();

    EXPECT_EQ(run(acceptInvitation(store, bob(), invitation)), AcceptResult::Accepted);
    // The link, the entry and the answer: one commit.
    EXPECT_EQ(store.writes, QStringList({"commit kullanicilar/bob-uid/cihazlarim/ZUVEK-1"}));
    EXPECT_TRUE(holds(linkDoc(bob().uid, "ZUVEK-1"), {{f::cihazKod, "ZUVEK-1"}, {f::cihazIsmi, "Salon"},
                                                      {f::cihazTipi, "NEP-4R"}, {f::erisim, "tam"}, {f::sahipMi, false},
                                                      {f::baglanmaTarihi, Value::serverTimestamp()},
                                                      {f::davetId, invitation.id()}}));
    EXPECT_TRUE(holds(shareDoc("ZUVEK-1", bob().uid), {{f::uid, "bob-uid"}, {f::email, "bob@example.com"},
                                                       {f::ad, "Bob Kaya"}, {f::erisim, "tam"},
                                                       {f::eklemeTarihi, Value::serverTimestamp()},
                                                       {f::davetId, invitation.id()}}));
    // The expected invitation is the original data with only okundu and durum changed.
    Map answered = invitation.data;
    answered.insert(f::okundu, true);
    answered.insert(f::durum, val::kabulEdildi);
    EXPECT_TRUE(holds(invitation.path, answered));
    // The owner's side is untouched.
    EXPECT_EQ(data(linkDoc(alice().uid, "ZUVEK-1")).value(f::sahipMi), Value(true));
    EXPECT_EQ(data(deviceDoc("ZUVEK-1")).value(f::kullaniciId), Value(alice().uid));

    // The new share entry makes a repeat invitation AlreadyShared.
    EXPECT_EQ(invite(alice(), "bob@example.com"), InviteResult::AlreadyShared);
}

// A missing field takes its default: "NEP Cihaz" for the name, NEP for the type and normal for
// access. An access of "admin" or a non-text name is treated as missing, and an invitee without a
// display name gets a null ad in the share entry.
TEST_F(SharingTest, MissingInvitationFieldsTakeTheirDefaults)
{
    const struct {
        const char *code;
        Map fields; // besides cihaz_kod
        auth::User invitee;
        Map link, share; // expected, besides code, sahip_mi, uid, email and times
    } cases[] = {
        {"ZUVEK-A", {}, bob(),
         {{f::cihazIsmi, "NEP Cihaz"}, {f::cihazTipi, "NEP"}, {f::erisim, "normal"}},
         {{f::ad, "Bob Kaya"}, {f::erisim, "normal"}}},
        {"ZUVEK-B", {{f::cihazIsmi, "Ofis"}, {f::cihazTipi, "NEP-8R"}, {f::erisim, "tam"}}, carol(),
         {{f::cihazIsmi, "Ofis"}, {f::cihazTipi, "NEP-8R"}, {f::erisim, "tam"}},
         {{f::ad, Value()}, {f::erisim, "tam"}}}, // no display name: null
        {"ZUVEK-C", {{f::erisim, "admin"}, {f::cihazIsmi, 7}}, bob(), // odd values read as missing
         {{f::cihazIsmi, "NEP Cihaz"}, {f::cihazTipi, "NEP"}, {f::erisim, "normal"}},
         {{f::ad, "Bob Kaya"}, {f::erisim, "normal"}}},
    };
    for (const auto &c : cases) {
        registerDevice(c.code);
        link(alice(), c.code, "Alice's");
        // The invitation is written directly through notification() with only the case's fields
        // plus the code and sender, so no inviteUser defaults apply.
        Map fields = c.fields;
        fields.insert(f::cihazKod, c.code);
        fields.insert(f::gonderenUid, alice().uid);
        const DocumentSnapshot invitation = notification(c.invitee.uid, fields);
        EXPECT_EQ(run(acceptInvitation(store, c.invitee, invitation)), AcceptResult::Accepted) << c.code;

        Map link = c.link;
        link.insert(f::cihazKod, c.code);
        link.insert(f::sahipMi, false);
        link.insert(f::baglanmaTarihi, Value::serverTimestamp());
        link.insert(f::davetId, invitation.id());
        EXPECT_TRUE(holds(linkDoc(c.invitee.uid, c.code), link)) << c.code;
        Map share = c.share;
        share.insert(f::uid, c.invitee.uid);
        share.insert(f::email, c.invitee.email);
        share.insert(f::eklemeTarihi, Value::serverTimestamp());
        share.insert(f::davetId, invitation.id());
        EXPECT_TRUE(holds(shareDoc(c.code, c.invitee.uid), share)) << c.code;
        // After acceptance, the stored invitation equals the written fields plus okundu true and
        // durum kabul_edildi.
        fields.insert(f::okundu, true);
        fields.insert(f::durum, val::kabulEdildi);
        EXPECT_TRUE(holds(invitation.path, fields)) << c.code;
    }
}

TEST_F(SharingTest, AnOwnersLinkIsNeverReplacedBySharing)
{
    // alice owns ZUVEK-1 (sahip_mi true); a link without sahip_mi counts as owned as well, and
    // so does a device that names its owner when the owner's link is gone (its removal
    // stopped before the device was freed).
    registerDevice("ZUVEK-OLD");
    // A link without sahipMi, which acceptance treats as owned.
    run(local->set(linkDoc(bob().uid, "ZUVEK-OLD"), Map{{f::cihazKod, "ZUVEK-OLD"}, {f::cihazIsmi, "Eski"}}));
    registerDevice("ZUVEK-LEFT");
    link(carol(), "ZUVEK-LEFT", "Yarım");
    // Removing carol's link leaves the device still naming her as owner, the third kind of owner.
    run(local->remove(linkDoc(carol().uid, "ZUVEK-LEFT")));
    const struct { auth::User user; const char *code; } owners[] = {
        {alice(), "ZUVEK-1"}, {bob(), "ZUVEK-OLD"}, {carol(), "ZUVEK-LEFT"}};
    for (const auto &o : owners) {
        // The snapshot keeps exists, so carol's missing link is checked to stay missing rather
        // than compared as empty data.
        const DocumentSnapshot ownLinkBefore = read(linkDoc(o.user.uid, o.code));
        const Map ownLink = ownLinkBefore.data;
        const Map fields{{f::cihazKod, o.code}, {f::erisim, "normal"}, {f::okundu, false}, {f::durum, "bekliyor"}};
        const DocumentSnapshot invitation = notification(o.user.uid, fields);
        store.writes.clear();
        // For an owner, acceptance returns OwnerKept and only updates the invitation, with no link
        // change and no share entry.
        EXPECT_EQ(run(acceptInvitation(store, o.user, invitation)), AcceptResult::OwnerKept) << o.code;
        EXPECT_EQ(store.writes, QStringList{"update " + invitation.path.toString()}) << o.code;
        EXPECT_EQ(read(linkDoc(o.user.uid, o.code)).exists, ownLinkBefore.exists) << o.code;
        EXPECT_EQ(data(linkDoc(o.user.uid, o.code)), ownLink) << o.code;
        EXPECT_FALSE(exists(shareDoc(o.code, o.user.uid))) << o.code;
        EXPECT_TRUE(holds(invitation.path, {{f::cihazKod, o.code}, {f::erisim, "normal"}, {f::okundu, true},
                                            {f::durum, "kabul_edildi"}}));
    }

    // A shared link is replaced whole by a newer invitation.
    share(carol(), "ZUVEK-1", "Salon", val::normal);
    // Adds a field that no invitation writes, to show that the newer acceptance replaces the
    // shared link instead of merging into it.
    run(local->update(linkDoc(carol().uid, "ZUVEK-1"), {{"extra", 1}}));
    share(carol(), "ZUVEK-1", "Salon 2", val::tam);
    // The second invitation is identified by its device name "Salon 2".
    QString newer; // the id of the second invitation
    for (const DocumentSnapshot &n : inbox(carol().uid))
        if (n.get(f::cihazIsmi) == Value("Salon 2"))
            newer = n.id();
    ASSERT_FALSE(newer.isEmpty());
    EXPECT_TRUE(holds(linkDoc(carol().uid, "ZUVEK-1"), {{f::cihazKod, "ZUVEK-1"}, {f::cihazIsmi, "Salon 2"},
                                                        {f::cihazTipi, "NEP-4R"}, {f::erisim, "tam"}, {f::sahipMi, false},
                                                        {f::baglanmaTarihi, Value::serverTimestamp()},
                                                        {f::davetId, newer}}));
    // The share entry is rewritten too, with the newer davetId and tam access.
    EXPECT_EQ(data(shareDoc("ZUVEK-1", carol().uid)).value(f::davetId), Value(newer));
    EXPECT_EQ(data(shareDoc("ZUVEK-1", carol().uid)).value(f::erisim), Value("tam"));
}

TEST_F(SharingTest, AnInvitationWithoutCodeWritesNothing)
{
    // An invitation without cihazKod is Invalid and writes nothing, not even its own answer.
    const DocumentSnapshot invitation = notification(bob().uid, {{f::tip, "cihaz_daveti"}, {f::okundu, false}});
    EXPECT_EQ(run(acceptInvitation(store, bob(), invitation)), AcceptResult::Invalid);
    EXPECT_TRUE(store.writes.isEmpty());
    EXPECT_TRUE(all(linksCol(bob().uid)).isEmpty());
}

// Acceptance is one commit, so a failure leaves the link, share entry and invitation untouched and
// the same snapshot can be accepted again.
TEST_F(SharingTest, AFailedAcceptWritesNothingAndCanBeRepeated)
{
    ASSERT_EQ(invite(alice(), "bob@example.com", val::tam), InviteResult::Sent);
    const DocumentSnapshot invitation = inbox(bob().uid).first();
    store.writes.clear();

    // Makes the first write, here the commit, throw; the failed write is not logged, so the log
    // stays empty.
    store.failNthWrite(1);
    EXPECT_THROW(run(acceptInvitation(store, bob(), invitation)), docstore::StoreError);
    EXPECT_TRUE(store.writes.isEmpty());
    EXPECT_FALSE(exists(linkDoc(bob().uid, "ZUVEK-1"))) << "all or nothing";
    EXPECT_FALSE(exists(shareDoc("ZUVEK-1", bob().uid)));
    EXPECT_EQ(data(invitation.path), invitation.data) << "still pending and unread";

    // The injected failure does not happen again, so retrying with the old snapshot succeeds.
    EXPECT_EQ(run(acceptInvitation(store, bob(), invitation)), AcceptResult::Accepted);
    EXPECT_TRUE(holds(linkDoc(bob().uid, "ZUVEK-1"), {{f::cihazKod, "ZUVEK-1"}, {f::cihazIsmi, "Salon"},
                                                      {f::cihazTipi, "NEP-4R"}, {f::erisim, "tam"}, {f::sahipMi, false},
                                                      {f::baglanmaTarihi, Value::serverTimestamp()},
                                                      {f::davetId, invitation.id()}}));
    EXPECT_TRUE(holds(shareDoc("ZUVEK-1", bob().uid), {{f::uid, "bob-uid"}, {f::email, "bob@example.com"},
                                                       {f::ad, "Bob Kaya"}, {f::erisim, "tam"},
                                                       {f::eklemeTarihi, Value::serverTimestamp()},
                                                       {f::davetId, invitation.id()}}));
    EXPECT_EQ(data(invitation.path).value(f::durum), Value("kabul_edildi"));
}

// What the sender offered must still stand when the invitation is accepted.
TEST_F(SharingTest, AnOfferThatNoLongerStandsWritesNothing)
{
    // Each case: alice owns the device, carol shares it as "tam"; bob's invitation comes from
    // `sender`, then `change` alters what stands.
    using Change = std::function<void(const QString &code)>;
    // Leaves the set-up state as it is, for the cases where the offer still stands.
    const Change nothing = [](const QString &) {};
    const struct {
        const char *name;
        const char *sender;
        Change change;
        AcceptResult expected;
    } cases[] = {
        {"the owner's offer", "alice-uid", nothing, AcceptResult::Accepted},
        {"a tam user's offer", "carol-uid", nothing, AcceptResult::Accepted},
        {"the sender was taken off the device", "carol-uid",
         [&](const QString &code) { run(local->remove(shareDoc(code, carol().uid))); }, AcceptResult::NoLongerValid},
        {"the sender's access became normal", "carol-uid",
         [&](const QString &code) { run(local->update(shareDoc(code, carol().uid), FieldUpdates{{{f::erisim}, "normal"}})); },
         AcceptResult::NoLongerValid},
        {"the owner released the device", "alice-uid",
         [&](const QString &code) { run(removeDevice(*local, alice().uid, code, data(linkDoc(alice().uid, code)))); },
         AcceptResult::NoLongerValid},
        {"the device was deleted", "alice-uid", [&](const QString &code) { run(deleteDevice(*local, code)); },
         AcceptResult::NoLongerValid},
        {"no sender named", "", nothing, AcceptResult::NoLongerValid},
    };
    // Numbering the cases gives each one its own device (ZUVEK-OFFER1, ZUVEK-OFFER2 and so on), so
    // cases do not share state.
    int n = 0;
    for (const auto &c : cases) {
        const QString code = QStringLiteral("ZUVEK-OFFER%1").arg(++n);
        registerDevice(code);
        link(alice(), code, "Salon");
        share(carol(), code, "Salon", val::tam);
        Map fields{{f::tip, val::cihazDaveti}, {f::cihazKod, code}, {f::erisim, val::normal},
                   {f::okundu, false}, {f::durum, val::bekliyor}};
        // An empty sender string leaves gonderenUid out entirely, which must give NoLongerValid.
        if (*c.sender)
            fields.insert(f::gonderenUid, QString::fromUtf8(c.sender));
        const DocumentSnapshot invitation = notification(bob().uid, fields);
        c.change(code);
        // The log is cleared after the set-up and the change, so only the acceptance's writes are
        // counted.
        store.writes.clear();

        EXPECT_EQ(run(acceptInvitation(store, bob(), invitation)), c.expected) << c.name;
        const bool granted = c.expected == AcceptResult::Accepted;
        // A granted offer is exactly one write, the commit; a refused one writes nothing and
        // leaves the invitation bekliyor.
        EXPECT_EQ(store.writes.size(), granted ? 1 : 0) << c.name;
        EXPECT_EQ(exists(linkDoc(bob().uid, code)), granted) << c.name;
        EXPECT_EQ(exists(shareDoc(code, bob().uid)), granted) << c.name;
        EXPECT_EQ(data(invitation.path).value(f::durum), Value(granted ? "kabul_edildi" : "bekliyor")) << c.name;
    }
}

TEST_F(SharingTest, DecliningOnlyAnswersTheInvitation)
{
    ASSERT_EQ(invite(alice(), "bob@example.com", val::tam), InviteResult::Sent);
    const DocumentSnapshot invitation = inbox(bob().uid).first();
    store.writes.clear();
    // Declining is one update of the invitation, marking it read and reddedildi, and creates no
    // link or share entry.
    run(declineInvitation(store, invitation.path));
    EXPECT_EQ(store.writes, QStringList{"update " + invitation.path.toString()});
    Map declined = invitation.data;
    declined.insert(f::okundu, true);
    declined.insert(f::durum, val::reddedildi);
    EXPECT_TRUE(holds(invitation.path, declined));
    EXPECT_FALSE(exists(linkDoc(bob().uid, "ZUVEK-1")));
    EXPECT_FALSE(exists(shareDoc("ZUVEK-1", bob().uid)));
}

TEST_F(SharingTest, RemovingASharedUserDeletesBothEntries)
{
    share(bob(), "ZUVEK-1", "Salon", val::normal);
    const DocumentSnapshot accepted = inbox(bob().uid).first();
    const Map device = data(deviceDoc("ZUVEK-1"));
    const Map ownerLink = data(linkDoc(alice().uid, "ZUVEK-1"));

    // The device's share entry is deleted first and the user's link second; the device, the
    // owner's link and the earlier accepted invitation are left as they were.
    run(removeSharedUser(store, "ZUVEK-1", bob().uid));
    EXPECT_EQ(store.writes, QStringList({"remove cihazlar/ZUVEK-1/paylasilan_kullanicilar/bob-uid",
                                         "remove kullanicilar/bob-uid/cihazlarim/ZUVEK-1"}));
    EXPECT_FALSE(exists(shareDoc("ZUVEK-1", bob().uid)));
    EXPECT_FALSE(exists(linkDoc(bob().uid, "ZUVEK-1")));
    EXPECT_EQ(data(accepted.path).value(f::durum), Value("kabul_edildi"));
    EXPECT_EQ(data(deviceDoc("ZUVEK-1")), device);
    EXPECT_EQ(data(linkDoc(alice().uid, "ZUVEK-1")), ownerLink);

    // Taken off, the user can be invited again.
    EXPECT_EQ(invite(alice(), "bob@example.com"), InviteResult::Sent);
}

TEST_F(SharingTest, RemovingAStaleShareKeepsTheLinkOfAUserWhoNowOwnsTheDevice)
{
    // Bob was given the device, the owner released it, and Bob linked it as its owner while
    // his old share entry was still there: taking the share back leaves his own link.
    share(bob(), "ZUVEK-1", "Salon", val::normal);
    // Sets sahipMi true directly through the store, so bob's link looks like one made by owning
    // the device.
    run(store.update(linkDoc(bob().uid, "ZUVEK-1"), docstore::FieldUpdates{{{f::sahipMi}, true}}));
    const Map bobsLink = data(linkDoc(bob().uid, "ZUVEK-1"));

    // The share entry is deleted, but a link marked as owned is left unchanged.
    run(removeSharedUser(store, "ZUVEK-1", bob().uid));
    EXPECT_FALSE(exists(shareDoc("ZUVEK-1", bob().uid)));
    EXPECT_EQ(data(linkDoc(bob().uid, "ZUVEK-1")), bobsLink);
}

TEST_F(SharingTest, AFailedRemovalStopsAtTheFailingDelete)
{
    for (int failing : {1, 2}) {
        // Shares again each round so there is a share entry and a link to remove.
        share(bob(), "ZUVEK-1", "Salon", val::normal);
        store.writes.clear();
        // Failing write 1 stops before anything is removed; failing write 2 removes the share
        // entry but keeps the link.
        store.failNthWrite(failing);
        EXPECT_THROW(run(removeSharedUser(store, "ZUVEK-1", bob().uid)), docstore::StoreError);
        // The failing delete is not logged, so the log holds only the deletes before it.
        EXPECT_EQ(store.writes.size(), failing - 1);
        EXPECT_EQ(exists(shareDoc("ZUVEK-1", bob().uid)), failing == 1);
        EXPECT_TRUE(exists(linkDoc(bob().uid, "ZUVEK-1"))) << "the user's own link goes last";
    }
}

} // namespace
} // namespace zuvek::test
