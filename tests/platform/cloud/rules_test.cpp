// firestore.rules on the emulator, as one table: each operation against every actor, with
// the actors it must allow; everyone else must be refused. The steps the app takes run
// through the app's own write sequences (so the table breaks when a sequence and the rules
// disagree); what an attacker would try runs as raw reads and writes.

#include "cloudtesting.h"

#include "data/paths.h"
#include "data/relayeditor.h"
#include "data/sequences.h"
#include "support/gatedstore.h"

#include <array>
#include <set>

namespace zuvek::test {
namespace {

using namespace zuvek::docstore;
namespace f = data::f;

// Forwards to an actor's store and notes each call, so that a refusal names the step it
// stopped at and the table knows whether a case changed anything.
class StepLog : public GatedStore {
public:
    using GatedStore::GatedStore;

    QString last;     // the call that ran last (the refused one, when one was)
    int writes = 0;   // writes the service accepted

protected:
    // Each call overwrites `last` before it reaches the wrapped store, so after the case ends it
    // holds only the latest call. The failure messages print it as the step the case stopped at.
    void started(Call call, const QString &path) override { last = nameOf(call) + QLatin1Char(' ') + path; }
    // The test resets the scene whenever this count is above zero. It also uses the count to flag
    // a refused case that had already written something.
    void finished(Call call, const QString &) override
    {
        // `Call` is tested as a bit set, so only calls carrying the `Writes` bit are counted.
        // Reads never force a fresh scene.
        if (call & Writes)
            ++writes;
    }
};

// `ActorCount` is the count, not an actor; it sizes every per-actor array. The order here must
// match `actorNames` and the `tags` array in the test, because all three are indexed by the same
// value.
enum Actor { SignedOut, Stranger, Unverified, Invitee, Normal, Tam, Owner, Admin, Controller, ActorCount };
// Indexed by `Actor`. Used only in failure messages and by `allowedList`.
const char *const actorNames[ActorCount] = {"signed out", "stranger", "unverified", "invitee", "shared normal",
                                            "shared tam", "owner", "administrator", "controller"};

// The accounts, created once. The unverified account and the controller's own account have
// not followed their verification mail; the controller's is named on its device.
struct Cast {
    // Indexed by `Actor`. The signed-out slot holds a client opened without any account.
    std::array<CloudClient, ActorCount> clients;
    // Each user is read from its client after sign-in, except the signed-out one, whose user is
    // made up in the test so that cases can still read `c.me`.
    std::array<auth::User, ActorCount> users;
    CloudClient friendClient; // a verified user outside the cast: invited and administered
    auth::User friendUser;
};

// The documents a case works on, written by the emulator's administrator. A case that
// changed something gets a fresh scene for the next one.
struct Scene {
    QString device;  // owned by the owner; shared "normal" and "tam"; the controller named
    QString other;   // someone else's, with another controller
    QString second;  // the owner's second device, shared with nobody
    QString freeDevice;
    QString newCode; // not registered
    QString passed;  // released by the owner and linked by the friend; still shared "normal" and "tam"
    QString halfway; // the owner's; the invitee's entries cite `halfDone`, which an older client left waiting
    // In the invitee's notifications:
    DocumentSnapshot pendingNormal; // from the owner, waiting
    DocumentSnapshot pendingTam;    // from the "tam" user, waiting
    DocumentSnapshot pendingBare;   // from the owner, waiting, without access level and names
    DocumentSnapshot declined, accepted; // from the owner, answered
    DocumentSnapshot fromNormal;    // waiting, sent by the "normal" user (who may not invite)
    DocumentSnapshot halfDone;      // from the owner to `halfway`, waiting
    // In the owner's notifications: an invitation to the owner's own device.
    DocumentSnapshot toOwner;
};

// Everything an operation needs for one case. `store` is the `StepLog` wrapping the actor's store,
// so every call a case makes is logged and counted.
struct Ctx {
    const Cast &cast;
    const Scene &s;
    Actor actor;
    DocumentStore &store;
    auth::User me;
    auth::AuthService *auth;

    // Returns a reference into `cast.users`, valid as long as the `Cast` outlives the case.
    const QString &uid(Actor a) const { return cast.users[a].uid; }
    const QString &email(Actor a) const { return cast.users[a].email; }
};

using Op = std::function<QCoro::Task<>(Ctx &)>;

// One line of the table: an operation, the actors it must allow, and optionally the actors it is
// tried with at all.
struct Row {
    // Printed as the head of every failure message for this row.
    const char *operation;
    std::set<Actor> allowed; // refused for everyone else, before anything is written
    Op op;
    std::set<Actor> only = {}; // the actors that can reach the operation at all; empty: everyone
};

// A document written with the service's time, as the sequences write them.
Value now() { return Value::serverTimestamp(); }

// The four fields of a profile, with `rol` as given and the creation time left to the service.
Map profile(const auth::User &u, const char *rol)
{
    return {{f::ad, QStringLiteral("Ad Soyad")}, {f::email, u.email}, {f::rol, rol}, {f::olusturmaTarihi, now()}};
}

// Every invitation starts with `durum` "bekliyor" and `okundu` false. The scene and the rows
// derive other shapes by overwriting or removing fields of this map.
Map invitationFields(const auth::User &sender, const QString &code, const QString &access)
{
    // The message embeds the sender's address, so its length grows with that address.
    return {{f::tip, "cihaz_daveti"}, {f::baslik, "Cihaz Daveti"},
            {f::mesaj, sender.email + QStringLiteral(" sizi \"Salon\" cihazına davet etti.")},
            {f::cihazKod, code}, {f::cihazIsmi, "Salon"}, {f::cihazTipi, "NEP-4R"}, {f::erisim, access},
            {f::gonderenUid, sender.uid}, {f::gonderenEmail, sender.email}, {f::okundu, false},
            {f::durum, "bekliyor"}, {f::tarih, now()}};
}

// Four relays, `role_1` to `role_4`, all false. Used both for the scene's devices and for the rows
// that rewrite `kontrol` wholesale.
Map fourRelaysOff()
{
    return {{"role_1", false}, {"role_2", false}, {"role_3", false}, {"role_4", false}};
}

// An empty `ownerUid` yields a free device: empty `cihazIsmi` and a null `baglanmaTarihi`.
// "release the device" writes back this same shape.
Map deviceFields(const QString &ownerUid, const QString &controllerUid)
{
    Map d{{f::cihazTipi, "NEP-4R"}, {f::durum, "offline"}, {f::kullaniciId, ownerUid},
          {f::cihazIsmi, ownerUid.isEmpty() ? QString() : QStringLiteral("Salon")},
          {f::baglanmaTarihi, ownerUid.isEmpty() ? Value() : now()}, {f::olusturmaTarihi, now()},
          {f::kontrol, fourRelaysOff()},
          {f::roleIsimleri, Map{{"role_1", "Röle 1"}, {"role_2", "Röle 2"}, {"role_3", "Röle 3"}, {"role_4", "Röle 4"}}}};
    // An empty `controllerUid` leaves `denetleyiciUid` out of the map rather than writing it as
    // null.
    if (!controllerUid.isEmpty())
        d.insert(f::denetleyiciUid, controllerUid);
    return d;
}

// `ad` is written as null. No `davetId` is set here; callers add one when the entry must cite an
// invitation.
Map shareFields(const auth::User &u, const char *access)
{
    return {{f::uid, u.uid}, {f::email, u.email}, {f::ad, Value()}, {f::erisim, access}, {f::eklemeTarihi, now()}};
}

// Always a shared link (`sahipMi` false) without `davetId`. The owner's own link is built
// separately in `writeScene`.
Map sharedLinkFields(const QString &code, const char *access)
{
    return {{f::cihazKod, code}, {f::cihazIsmi, "Salon"}, {f::cihazTipi, "NEP-4R"}, {f::erisim, access},
            {f::sahipMi, false}, {f::baglanmaTarihi, now()}};
}

// Writes a scene; the writes go out together and are awaited at the end.
Scene writeScene(DocumentStore &root, const Cast &cast, int number)
{
    const auto &u = cast.users;
    // Six characters of a fresh id, uppercased, then the scene number. An id starting "k3x9qa…" in
    // scene 4 gives device "ZUVEK-DK3X9QA4". Each scene gets codes no earlier case has touched.
    const QString suffix = DocumentStore::generateId().left(6).toUpper() + QString::number(number);
    Scene s;
    s.device = QStringLiteral("ZUVEK-D") + suffix;
    s.other = QStringLiteral("ZUVEK-O") + suffix;
    s.second = QStringLiteral("ZUVEK-S") + suffix;
    s.freeDevice = QStringLiteral("ZUVEK-F") + suffix;
    s.newCode = QStringLiteral("ZUVEK-N") + suffix;
    s.passed = QStringLiteral("ZUVEK-P") + suffix;
    s.halfway = QStringLiteral("ZUVEK-H") + suffix;

    // The writes are only collected here; they are run at the end, after every one has been built.
    std::vector<QCoro::Task<>> writes;
    // Verified actors get a plain profile. The signed-out actor gets none.
    for (Actor a : {Stranger, Invitee, Normal, Tam, Owner})
        writes.push_back(root.set(data::userDoc(u[a].uid), profile(u[a], "user")));
    // The administrator's profile carries `rol` "admin", unlike every other profile in the scene.
    writes.push_back(root.set(data::userDoc(u[Admin].uid), profile(u[Admin], "admin")));
    writes.push_back(root.set(data::userDoc(cast.friendUser.uid), profile(cast.friendUser, "user")));
    // These two have no profile: creating one is theirs to do.
    writes.push_back(root.remove(data::userDoc(u[Unverified].uid)));
    writes.push_back(root.remove(data::userDoc(u[Controller].uid)));

    // The main device: owned by the owner, with the controller account named as its
    // `denetleyiciUid`.
    writes.push_back(root.set(data::deviceDoc(s.device), deviceFields(u[Owner].uid, u[Controller].uid)));
    // Both uids are made-up strings that belong to no account in the cast.
    writes.push_back(root.set(data::deviceDoc(s.other), deviceFields(QStringLiteral("someone-else"), QStringLiteral("another-controller"))));
    // Owned by the owner, with no controller field and no shared entries or links.
    writes.push_back(root.set(data::deviceDoc(s.second), deviceFields(u[Owner].uid, QString())));
    // No owner and no controller: the device "look up and link a free device" expects to find
    // free.
    writes.push_back(root.set(data::deviceDoc(s.freeDevice), deviceFields(QString(), QString())));
    // Unlike `sharedLinkFields`, the owner's link has `sahipMi` true and `erisim` "tam".
    const Map ownerLink{{f::cihazKod, s.device}, {f::cihazIsmi, "Salon"}, {f::cihazTipi, "NEP-4R"},
                        {f::sahipMi, true}, {f::erisim, "tam"}, {f::baglanmaTarihi, now()}};
    writes.push_back(root.set(data::linkDoc(u[Owner].uid, s.device), ownerLink));
    // The "normal" entry has the shape written before entries carried their invitation.
    writes.push_back(root.set(data::shareDoc(s.device, u[Normal].uid), shareFields(u[Normal], "normal")));
    writes.push_back(root.set(data::linkDoc(u[Normal].uid, s.device), sharedLinkFields(s.device, "normal")));
    // The "tam" entry cites a freshly generated id that matches no notification in the scene.
    Map tamShare = shareFields(u[Tam], "tam");
    tamShare.insert(f::davetId, DocumentStore::generateId());
    writes.push_back(root.set(data::shareDoc(s.device, u[Tam].uid), tamShare));
    writes.push_back(root.set(data::linkDoc(u[Tam].uid, s.device), sharedLinkFields(s.device, "tam")));

    // Fills the snapshot as if it had been read back, so rows can pass it straight to the
    // sequences without a read. The path ends in a new id, and `id()` later returns it.
    const auto invitation = [&](DocumentSnapshot &snap, const QString &to, Map fields) {
        snap.path = data::notificationsCol(to).document(DocumentStore::generateId());
        snap.exists = true;
        snap.data = fields;
        writes.push_back(root.set(snap.path, fields));
    };
    const QString invitee = u[Invitee].uid;
    invitation(s.pendingNormal, invitee, invitationFields(u[Owner], s.device, "normal"));
    invitation(s.pendingTam, invitee, invitationFields(u[Tam], s.device, "tam"));
    // The same invitation as `pendingNormal`, less `erisim`, `cihazIsmi` and `cihazTipi`.
    Map bare = invitationFields(u[Owner], s.device, "normal");
    for (const QString &field : {f::erisim, f::cihazIsmi, f::cihazTipi})
        bare.remove(field);
    invitation(s.pendingBare, invitee, bare);
    // Overwrites `durum` and `okundu` from `invitationFields`, so the invitation is already
    // answered with "reddedildi".
    Map declined = invitationFields(u[Owner], s.device, "tam");
    declined.insert(f::durum, "reddedildi");
    declined.insert(f::okundu, true);
    invitation(s.declined, invitee, declined);
    // Same as `declined` but answered with "kabul_edildi". The rows that write entries back citing
    // it run against this one.
    Map accepted = invitationFields(u[Owner], s.device, "tam");
    accepted.insert(f::durum, "kabul_edildi");
    accepted.insert(f::okundu, true);
    invitation(s.accepted, invitee, accepted);
    // The sender fields name the "normal" user, who has only "normal" access on the device.
    invitation(s.fromNormal, invitee, invitationFields(u[Normal], s.device, "normal"));
    // Sent by the "tam" user to the owner, about the owner's own device. It sits in the owner's
    // notifications, not the invitee's.
    invitation(s.toOwner, u[Owner].uid, invitationFields(u[Tam], s.device, "normal"));

    // The friend owns `passed`, and no link is written for the owner. The "normal" and "tam"
    // entries and links stay on it.
    writes.push_back(root.set(data::deviceDoc(s.passed), deviceFields(cast.friendUser.uid, QString())));
    writes.push_back(root.set(data::shareDoc(s.passed, u[Normal].uid), shareFields(u[Normal], "normal")));
    writes.push_back(root.set(data::linkDoc(u[Normal].uid, s.passed), sharedLinkFields(s.passed, "normal")));
    writes.push_back(root.set(data::shareDoc(s.passed, u[Tam].uid), shareFields(u[Tam], "tam")));
    writes.push_back(root.set(data::linkDoc(u[Tam].uid, s.passed), sharedLinkFields(s.passed, "tam")));

    // The invitee's link and entry on `halfway` both cite `halfDone`, while `halfDone` itself
    // keeps "bekliyor".
    writes.push_back(root.set(data::deviceDoc(s.halfway), deviceFields(u[Owner].uid, QString())));
    invitation(s.halfDone, invitee, invitationFields(u[Owner], s.halfway, "normal"));
    Map halfLink = sharedLinkFields(s.halfway, "normal");
    // `halfDone.id()` comes from the path the lambda just set, so the invitation must be built
    // before these two maps.
    halfLink.insert(f::davetId, s.halfDone.id());
    writes.push_back(root.set(data::linkDoc(invitee, s.halfway), halfLink));
    Map halfShare = shareFields(u[Invitee], "normal");
    halfShare.insert(f::davetId, s.halfDone.id());
    writes.push_back(root.set(data::shareDoc(s.halfway, invitee), halfShare));

    // Runs each collected write in the order it was added.
    for (QCoro::Task<> &w : writes)
        run(std::move(w));
    return s;
}

// An outcome other than the one the case is about fails it (the service allowed the calls).
struct WrongOutcome : std::runtime_error {
    using std::runtime_error::runtime_error;
};
// The sequence itself found the operation not allowed and wrote nothing (a refusal, like the
// service's own).
struct RefusedBySequence : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Always invites the friend, with the name "Salon". Any result other than `Sent` throws
// `WrongOutcome`, which the test reports as a failure rather than a refusal; a store error from
// the service passes through unchanged.
QCoro::Task<> expectInvite(Ctx &c, QString code, QString access)
{
    const QString to = c.cast.friendUser.email, name = QStringLiteral("Salon"), title = QStringLiteral("Cihaz Daveti");
    // `access` is passed through untouched, so the row decides between "normal" and "tam".
    const data::InviteResult result = co_await data::inviteUser(c.store, c.me, to, code, name, access, title);
    if (result != data::InviteResult::Sent)
        throw WrongOutcome("the invitation was not sent (outcome " + std::to_string(int(result)) + ")");
}

// A `NoLongerValid` that the row did not expect counts as a refusal. Accepting `declined` while
// expecting `Accepted` and getting `NoLongerValid` matches its row, which allows nobody. Any other
// mismatch is a failure.
QCoro::Task<> expectAccept(Ctx &c, DocumentSnapshot invitation, data::AcceptResult expected)
{
    const data::AcceptResult result = co_await data::acceptInvitation(c.store, c.me, invitation);
    if (result == data::AcceptResult::NoLongerValid && expected != result)
        throw RefusedBySequence("the sequence found the invitation no longer valid");
    if (result != expected)
        throw WrongOutcome("accepting gave outcome " + std::to_string(int(result)));
}

// What an acceptance writes, by hand: the signed-in user's shared link and entry citing
// `invitation`, in one commit with the invitation's answer `answer` (none when null).
QList<Write> acceptance(const Ctx &c, const DocumentSnapshot &invitation, const char *access, const char *answer)
{
    // The device code comes from the invitation itself, so the written link and entry point at the
    // device the invitation names.
    const QString code = invitation.data.value(f::cihazKod).toString();
    Map link = sharedLinkFields(code, access);
    link.insert(f::davetId, invitation.id());
    Map share = shareFields(c.me, access);
    share.insert(f::davetId, invitation.id());
    // The link is always first and the entry second. "the entry alone" takes index 1, and the
    // owner row drops the first element to keep only the entry.
    QList<Write> writes{Write::set(data::linkDoc(c.me.uid, code), link), Write::set(data::shareDoc(code, c.me.uid), share)};
    // With a null `answer`, no update to the invitation joins the commit.
    if (answer)
        writes.append(Write::update(invitation.path, FieldUpdates{{{f::okundu}, true}, {{f::durum}, answer}}));
    return writes;
}

// The same writes one by one, without any answer.
QCoro::Task<> oneByOne(Ctx &c, DocumentSnapshot invitation, const char *access)
{
    // Each write is its own call, so the service judges the link and the entry separately rather
    // than as one commit.
    for (const Write &w : acceptance(c, invitation, access, nullptr))
        co_await c.store.set(w.path, w.data);
}

QCoro::Task<> removeFromOwnList(Ctx &c, QString code)
{
    // The link is read first because `removeDevice` takes its data. A refused read stops the case
    // before any write.
    const DocumentSnapshot link = co_await c.store.get(data::linkDoc(c.me.uid, code));
    co_await data::removeDevice(c.store, c.me.uid, code, link.data);
}

QCoro::Task<> lookUpAndLink(Ctx &c, QString code)
{
    // Anything but a free result fails the case, because the row is about linking, not about the
    // lookup.
    const data::LookupResult found = co_await data::lookupDevice(c.store, code);
    if (found.kind != data::LookupResult::Free)
        throw WrongOutcome("the free device was not found free");
    // The link uses a name different from the scene's "Salon".
    const QString name = QStringLiteral("Mutfak");
    co_await data::linkDevice(c.store, c.me, code, name, found.device);
}

QCoro::Task<> expectRegistered(Ctx &c, QString code)
{
    const QString type = QStringLiteral("NEP-4R");
    // Registers a four-relay "NEP-4R" under the scene's unregistered code. Any result but
    // `Created` is a failure.
    const data::RegisterResult result = co_await data::registerDevice(c.store, code, type, 4);
    if (result != data::RegisterResult::Created)
        throw WrongOutcome("the device was not registered");
}

QCoro::Task<> editRelays(Ctx &c, QString code)
{
    // Builds the edit from the device as currently read. The same edit then renames `role_1`, adds
    // a relay and drops `role_2` in one save.
    const DocumentSnapshot device = co_await c.store.get(data::deviceDoc(code));
    data::RelayEditor editor(device.data);
    editor.setName(QStringLiteral("role_1"), QStringLiteral("Lamba"));
    editor.addRelay();
    editor.removeRelay(QStringLiteral("role_2"));
    co_await data::saveRelayEdit(c.store, code, editor.edit());
}

QCoro::Task<> switchAll(Ctx &c, QString code)
{
    // The relay map comes from the device's `kontrol` as read. A `false` from `setAllRelays` is a
    // failure, not a refusal.
    const DocumentSnapshot device = co_await c.store.get(data::deviceDoc(code));
    const Map relays = device.get(f::kontrol).toMap();
    const bool written = co_await data::setAllRelays(c.store, code, relays, true);
    if (!written)
        throw WrongOutcome("the device showed no relays");
}

// Adapts a read to the `Op` signature and discards the result. Only whether the read was refused
// matters.
QCoro::Task<> readOnly(QCoro::Task<DocumentSnapshot> read) { co_await std::move(read); }
QCoro::Task<> readOnly(QCoro::Task<QuerySnapshot> read) { co_await std::move(read); }

std::vector<Row> rows()
{
    // The named groups that follow are shared by many rows; `nobody` marks operations every actor
    // must be refused.
    const std::set<Actor> nobody;
    // Everyone except the signed-out actor and the two accounts whose address is unverified.
    const std::set<Actor> verified{Stranger, Invitee, Normal, Tam, Owner, Admin};
    // The actors allowed to switch relays on the main device: the two shared users, the owner and
    // the administrator.
    const std::set<Actor> relayUsers{Normal, Tam, Owner, Admin};
    // The actors the table lets invite others and read the shared users of the main device.
    const std::set<Actor> managers{Owner, Tam};
    const std::set<Actor> admin{Admin};

    // Each row runs against every actor it admits, in table order. A scene is reused across cases
    // until one of them writes.
    return {
        // ---- profiles ----
        {"sign-up profile (created before the address is verified)", {Unverified, Controller},
         [](Ctx &c) { return data::writeSignUpProfile(c.store, c.me.uid, QStringLiteral("Ad Soyad"), c.me.email); }},
        {"sign-up profile with the address in other letters", {Unverified, Controller},
         [](Ctx &c) { return data::writeSignUpProfile(c.store, c.me.uid, QStringLiteral("Ad"), c.me.email.toUpper()); }},
        {"read one's own profile", {Stranger, Unverified, Invitee, Normal, Tam, Owner, Admin, Controller},
         [](Ctx &c) { return readOnly(c.store.get(data::userDoc(c.me.uid))); }},
        {"read the owner's profile", {Owner, Admin},
         [](Ctx &c) { return readOnly(c.store.get(data::userDoc(c.uid(Owner)))); }},
        {"look a user up by address, one result", verified,
         [](Ctx &c) {
             Query q(data::usersCol());
             // The query is limited to one result; the row tests only that form.
             q.whereEquals(f::email, c.cast.friendUser.email).limitTo(1);
             return readOnly(c.store.query(q));
         }},
        {"list every profile", admin,
         [](Ctx &c) {
             Query q(data::usersCol());
             // Sorted by creation time over all profiles.
             q.orderDescending(f::olusturmaTarihi);
             return readOnly(c.store.query(q));
         }},
        {"profile created with rol admin", nobody,
         [](Ctx &c) { return c.store.set(data::userDoc(c.me.uid), profile(c.me, "admin")); }},
        {"profile created with isAdmin", nobody,
         [](Ctx &c) {
             // Only the `isAdmin` key is added; its value is false, yet the table still expects a
             // refusal.
             Map p = profile(c.me, "user");
             p.insert(f::isAdmin, false);
             return c.store.set(data::userDoc(c.me.uid), p);
         }},
        {"profile created with an extra field", nobody,
         [](Ctx &c) {
             Map p = profile(c.me, "user");
             // One unknown key on an otherwise normal profile.
             p.insert(QStringLiteral("not_ours"), 1);
             return c.store.set(data::userDoc(c.me.uid), p);
         }},
        {"profile created with someone else's address", nobody,
         [](Ctx &c) { return c.store.set(data::userDoc(c.me.uid), profile(c.cast.friendUser, "user")); }},
        {"someone else's address stored in one's own profile", admin,
         [](Ctx &c) { return c.store.setMerge(data::userDoc(c.me.uid), Map{{f::email, c.cast.friendUser.email}}); }},
        {"raise one's own role", admin,
         [](Ctx &c) { return c.store.update(data::userDoc(c.me.uid), FieldUpdates{{{f::rol}, "admin"}, {{f::isAdmin}, true}}); }},
        {"write another user's profile", nobody,
         [](Ctx &c) { return c.store.setMerge(data::userDoc(c.cast.friendUser.uid), Map{{f::ad, "Başkası"}}); }},
        {"administrator: switch a user's role", admin,
         [](Ctx &c) -> QCoro::Task<> { co_await data::toggleAdmin(c.store, c.cast.friendUser.uid, false); }},
        {"administrator: record a user's new address", admin,
         [](Ctx &c) -> QCoro::Task<> {
             // A fresh address on every run, so a case never collides with an address from an
             // earlier one.
             const QString address = uniqueEmail(QStringLiteral("recorded"));
             co_await data::changeUserEmail(c.store, *c.auth, c.cast.friendUser.uid, address);
         }},
        {"administrator: delete a profile", admin,
         [](Ctx &c) { return data::deleteUserProfile(c.store, c.cast.friendUser.uid); }},

        // ---- devices ----
        {"read the device", {Stranger, Invitee, Normal, Tam, Owner, Admin, Controller},
         [](Ctx &c) { return readOnly(c.store.get(data::deviceDoc(c.s.device))); }},
        {"read a device of someone else", verified,
         [](Ctx &c) { return readOnly(c.store.get(data::deviceDoc(c.s.other))); }},
        {"list every device", admin,
         [](Ctx &c) { return readOnly(c.store.query(Query(data::devicesCol()))); }},
        {"switch a relay", relayUsers,
         [](Ctx &c) { return data::setRelay(c.store, c.s.device, QStringLiteral("role_1"), true); }},
        {"switch all relays", relayUsers, [](Ctx &c) { return switchAll(c, c.s.device); }},
        {"switch a relay of a device of someone else", admin,
         [](Ctx &c) { return data::setRelay(c.store, c.s.other, QStringLiteral("role_1"), true); }},
        {"add a relay by switching it", admin,
         [](Ctx &c) { return data::setRelay(c.store, c.s.device, QStringLiteral("role_9"), true); }},
        {"remove a relay", admin,
         [](Ctx &c) {
             // Deletes one key inside `kontrol` rather than writing a value.
             return c.store.update(data::deviceDoc(c.s.device), FieldUpdates{{{f::kontrol, "role_2"}, Value::deleteField()}});
         }},
        {"set a relay to a text", admin,
         [](Ctx &c) { return c.store.update(data::deviceDoc(c.s.device), FieldUpdates{{{f::kontrol, "role_1"}, "on"}}); }},
        {"rename the device", admin,
         [](Ctx &c) { return c.store.update(data::deviceDoc(c.s.device), FieldUpdates{{{f::cihazIsmi}, "Benim"}}); }},
        {"report the device online", {Controller, Admin},
         [](Ctx &c) { return c.store.update(data::deviceDoc(c.s.device), FieldUpdates{{{f::durum}, "online"}}); }},
        {"report the device online and switch a relay", admin,
         [](Ctx &c) {
             // Two fields in one update. The controller may write `durum` alone (the row before)
             // but is not in this row's allowed set.
             return c.store.update(data::deviceDoc(c.s.device), FieldUpdates{{{f::durum}, "online"}, {{f::kontrol, "role_1"}, true}});
         }},
        {"report another device online", admin,
         [](Ctx &c) { return c.store.update(data::deviceDoc(c.s.other), FieldUpdates{{{f::durum}, "online"}}); }},
        {"report the device in an unknown state", admin,
         [](Ctx &c) { return c.store.update(data::deviceDoc(c.s.device), FieldUpdates{{{f::durum}, "hacked"}}); }},
        {"name oneself the controller of a device of someone else", admin,
         [](Ctx &c) { return data::setControllerAccount(c.store, c.s.other, c.me.uid); }},
        {"administrator: name another controller account", admin,
         [](Ctx &c) { return data::setControllerAccount(c.store, c.s.device, c.cast.friendUser.uid); }},
        {"administrator: remove the controller account", admin,
         [](Ctx &c) { return data::setControllerAccount(c.store, c.s.device, QString()); }},
        {"look up and link a free device", verified, [](Ctx &c) { return lookUpAndLink(c, c.s.freeDevice); }},
        {"take a linked device", admin,
         [](Ctx &c) {
             // Writes the whole shape a link writes onto a device the owner already holds.
             return c.store.update(data::deviceDoc(c.s.device),
                                   FieldUpdates{{{f::kullaniciId}, c.me.uid}, {{f::cihazIsmi}, "Benim"},
                                                {{f::baglanmaTarihi}, now()}, {{f::durum}, "offline"}, {{f::kontrol}, fourRelaysOff()}});
         }},
        {"link a free device naming oneself its controller", admin,
         [](Ctx &c) {
             // The same linking shape as the sequence writes, plus `denetleyiciUid` set to
             // oneself.
             return c.store.update(data::deviceDoc(c.s.freeDevice),
                                   FieldUpdates{{{f::kullaniciId}, c.me.uid}, {{f::cihazIsmi}, "Benim"}, {{f::baglanmaTarihi}, now()},
                                                {{f::durum}, "offline"}, {{f::kontrol}, fourRelaysOff()}, {{f::denetleyiciUid}, c.me.uid}});
         }},
        {"link a free device with its relays on", admin,
         [](Ctx &c) {
             // Only `role_1` differs from the all-off map.
             Map on = fourRelaysOff();
             on.insert(QStringLiteral("role_1"), true);
             return c.store.update(data::deviceDoc(c.s.freeDevice),
                                   FieldUpdates{{{f::kullaniciId}, c.me.uid}, {{f::cihazIsmi}, "Benim"}, {{f::baglanmaTarihi}, now()},
                                                {{f::durum}, "offline"}, {{f::kontrol}, on}});
         }},
        {"an owner's link to a device of someone else", nobody,
         [](Ctx &c) {
             // `sahipMi` true on a device whose owner is someone else.
             const Map link{{f::cihazKod, c.s.other}, {f::cihazIsmi, "Benim"}, {f::cihazTipi, "NEP"},
                            {f::sahipMi, true}, {f::erisim, "tam"}, {f::baglanmaTarihi, now()}};
             return c.store.set(data::linkDoc(c.me.uid, c.s.other), link);
         }},
        {"release the device", {Owner, Admin},
         [](Ctx &c) {
             // Writes back the free-device shape that `deviceFields` builds for an empty owner.
             return c.store.update(data::deviceDoc(c.s.device),
                                   FieldUpdates{{{f::kullaniciId}, ""}, {{f::cihazIsmi}, ""}, {{f::baglanmaTarihi}, Value()}});
         }},
        // Only a user who has the device in their list can remove it from there.
        {"remove the device from one's own list", {Normal, Tam, Owner}, [](Ctx &c) { return removeFromOwnList(c, c.s.device); },
         {Normal, Tam, Owner}},
        {"read the normal user's device list", {Normal},
         [](Ctx &c) { return readOnly(c.store.query(Query(data::linksCol(c.uid(Normal))))); }},
        {"delete the owner's link", {Owner},
         [](Ctx &c) { return c.store.remove(data::linkDoc(c.uid(Owner), c.s.device)); }},
        {"delete the normal user's link", {Normal, Owner, Tam},
         [](Ctx &c) { return c.store.remove(data::linkDoc(c.uid(Normal), c.s.device)); }},
        {"administrator: register a device", admin, [](Ctx &c) { return expectRegistered(c, c.s.newCode); }},
        {"administrator: edit the relays", admin, [](Ctx &c) { return editRelays(c, c.s.device); }},
        {"administrator: delete the device", admin, [](Ctx &c) { return data::deleteDevice(c.store, c.s.device); }},

        // ---- sharing ----
        {"read the shared users", managers,
         [](Ctx &c) { return readOnly(c.store.query(Query(data::sharesCol(c.s.device)))); }},
        {"read the normal user's entry", {Normal, Owner, Tam},
         [](Ctx &c) { return readOnly(c.store.get(data::shareDoc(c.s.device, c.uid(Normal)))); }},
        {"invite a user, normal access", managers, [](Ctx &c) { return expectInvite(c, c.s.device, QStringLiteral("normal")); }},
        {"invite a user, full access", managers, [](Ctx &c) { return expectInvite(c, c.s.device, QStringLiteral("tam")); }},
        {"invite a user to a device of someone else", nobody,
         [](Ctx &c) { return expectInvite(c, c.s.other, QStringLiteral("tam")); }},
        {"invitation in the owner's name", {Owner},
         [](Ctx &c) -> QCoro::Task<> {
             // The sender fields always name the owner, whoever runs the case, so the table
             // expects only the owner through.
             const Map n = invitationFields(c.cast.users[Owner], c.s.device, "tam");
             co_await c.store.add(data::notificationsCol(c.cast.friendUser.uid), n);
         }},
        {"invitation that starts accepted", nobody,
         [](Ctx &c) -> QCoro::Task<> {
             Map n = invitationFields(c.me, c.s.device, "tam");
             // Written at creation time with `durum` "kabul_edildi" and `okundu` true.
             n.insert(f::durum, "kabul_edildi");
             n.insert(f::okundu, true);
             co_await c.store.add(data::notificationsCol(c.cast.friendUser.uid), n);
         }},
        {"invitation with an access level of its own", nobody,
         [](Ctx &c) -> QCoro::Task<> {
             // "admin" as `erisim`, a value outside "normal" and "tam".
             const Map n = invitationFields(c.me, c.s.device, "admin");
             co_await c.store.add(data::notificationsCol(c.cast.friendUser.uid), n);
         }},
        {"invitation with someone else's address as the sender's", nobody,
         [](Ctx &c) -> QCoro::Task<> {
             Map n = invitationFields(c.me, c.s.device, "normal");
             // The sender uid stays one's own; only the address differs.
             n.insert(f::gonderenEmail, c.cast.friendUser.email);
             co_await c.store.add(data::notificationsCol(c.cast.friendUser.uid), n);
         }},
        {"invitation with an extra field", nobody,
         [](Ctx &c) -> QCoro::Task<> {
             Map n = invitationFields(c.me, c.s.device, "normal");
             n.insert(QStringLiteral("link"), "https://example.com");
             co_await c.store.add(data::notificationsCol(c.cast.friendUser.uid), n);
         }},
        {"invitation with an oversized message", nobody,
         [](Ctx &c) -> QCoro::Task<> {
             Map n = invitationFields(c.me, c.s.device, "normal");
             // A message of 5000 characters.
             n.insert(f::mesaj, QString(5000, QLatin1Char('x')));
             co_await c.store.add(data::notificationsCol(c.cast.friendUser.uid), n);
         }},
        {"read the invitee's unread notifications", {Invitee},
         [](Ctx &c) {
             Query q(data::notificationsCol(c.uid(Invitee)));
             // Filters on `okundu` false, matching the unread invitations the scene leaves
             // waiting.
             q.whereEquals(f::okundu, false);
             return readOnly(c.store.query(q));
         }},
        {"accept the waiting invitation, normal access", {Invitee},
         [](Ctx &c) { return expectAccept(c, c.s.pendingNormal, data::AcceptResult::Accepted); }},
        {"accept the waiting invitation of the tam user, full access", {Invitee},
         [](Ctx &c) { return expectAccept(c, c.s.pendingTam, data::AcceptResult::Accepted); }},
        {"accept a waiting invitation that names no access level", {Invitee},
         [](Ctx &c) { return expectAccept(c, c.s.pendingBare, data::AcceptResult::Accepted); }},
        {"accept an invitation to one's own device", {Owner},
         [](Ctx &c) { return expectAccept(c, c.s.toOwner, data::AcceptResult::OwnerKept); }},
        {"decline the waiting invitation", {Invitee},
         [](Ctx &c) { return data::declineInvitation(c.store, c.s.pendingNormal.path); }},
        {"mark the waiting invitation read", {Invitee},
         [](Ctx &c) { return c.store.update(c.s.pendingNormal.path, FieldUpdates{{{f::okundu}, true}}); }},
        {"raise the access of a waiting invitation", nobody,
         [](Ctx &c) { return c.store.update(c.s.pendingNormal.path, FieldUpdates{{{f::erisim}, "tam"}}); }},
        {"turn a declined invitation into an accepted one", nobody,
         [](Ctx &c) { return c.store.update(c.s.declined.path, FieldUpdates{{{f::durum}, "kabul_edildi"}}); }},
        {"open a declined invitation again", nobody,
         [](Ctx &c) { return c.store.update(c.s.declined.path, FieldUpdates{{{f::durum}, "bekliyor"}, {{f::okundu}, false}}); }},
        {"delete an invitation", nobody, [](Ctx &c) { return c.store.remove(c.s.pendingNormal.path); }},
        {"accept a declined invitation", nobody,
         [](Ctx &c) { return expectAccept(c, c.s.declined, data::AcceptResult::Accepted); }},
        {"accept an invitation answered before", nobody,
         [](Ctx &c) { return expectAccept(c, c.s.accepted, data::AcceptResult::Accepted); }},
        {"accept an invitation sent by a user with normal access", nobody,
         [](Ctx &c) { return expectAccept(c, c.s.fromNormal, data::AcceptResult::Accepted); }},
        {"shared link to the owner's second device citing the waiting invitation", nobody,
         [](Ctx &c) {
             // A valid waiting invitation for the main device, cited for a different device.
             Map link = sharedLinkFields(c.s.second, "normal");
             link.insert(f::davetId, c.s.pendingNormal.id());
             return c.store.set(data::linkDoc(c.me.uid, c.s.second), link);
         }},
        {"write oneself into the shared users of the owner's second device citing the waiting invitation", nobody,
         [](Ctx &c) {
             // The same mismatch as the row before, for the shared entry instead of the link.
             Map share = shareFields(c.me, "normal");
             share.insert(f::davetId, c.s.pendingNormal.id());
             return c.store.set(data::shareDoc(c.s.second, c.me.uid), share);
         }},
        {"shared-user entry with someone else's address citing the waiting invitation", nobody,
         [](Ctx &c) {
             // `shareFields` already set one's own address; this overwrites it with the friend's.
             Map share = shareFields(c.me, "normal");
             share.insert(f::email, c.cast.friendUser.email);
             share.insert(f::davetId, c.s.pendingNormal.id());
             return c.store.set(data::shareDoc(c.s.device, c.me.uid), share);
         }},
        {"write oneself into the shared users, full access", nobody,
         [](Ctx &c) { return c.store.set(data::shareDoc(c.s.device, c.me.uid), shareFields(c.me, "tam")); }},
        {"write oneself into the shared users citing the normal invitation for full access", nobody,
         [](Ctx &c) {
             // The entry asks for "tam" while `pendingNormal` carries "normal".
             Map share = shareFields(c.me, "tam");
             share.insert(f::davetId, c.s.pendingNormal.id());
             return c.store.set(data::shareDoc(c.s.device, c.me.uid), share);
         }},
        {"write another user into the shared users", nobody,
         [](Ctx &c) {
             // Writes the friend in, citing an invitation addressed to the invitee.
             Map share = shareFields(c.cast.friendUser, "normal");
             share.insert(f::davetId, c.s.pendingNormal.id());
             return c.store.set(data::shareDoc(c.s.device, c.cast.friendUser.uid), share);
         }},
        // One invitation grants access once: its entries go only in the commit that accepts it.
        {"link, entry and the answer accepted in one commit", {Invitee},
         [](Ctx &c) { return c.store.commit(acceptance(c, c.s.pendingNormal, "normal", "kabul_edildi")); }},
        {"link and entry in one commit, the invitation left waiting", nobody,
         [](Ctx &c) { return c.store.commit(acceptance(c, c.s.pendingNormal, "normal", nullptr)); }},
        {"link and entry in one commit with the invitation declined", nobody,
         [](Ctx &c) { return c.store.commit(acceptance(c, c.s.pendingNormal, "normal", "reddedildi")); }},
        {"link and entry one by one citing the waiting invitation", nobody,
         [](Ctx &c) { return oneByOne(c, c.s.pendingNormal, "normal"); }},
        {"the entry alone citing the waiting invitation", nobody,
         [](Ctx &c) { return c.store.set(data::shareDoc(c.s.device, c.me.uid), acceptance(c, c.s.pendingNormal, "normal", nullptr).at(1).data); }},
        // After a removal: the invitation accepted before does not let anyone back in.
        {"link and entry written back in one commit citing the invitation accepted before", nobody,
         [](Ctx &c) { return c.store.commit(acceptance(c, c.s.accepted, "tam", nullptr)); }},
        {"link and entry written back with the accepted invitation accepted again", nobody,
         [](Ctx &c) { return c.store.commit(acceptance(c, c.s.accepted, "tam", "kabul_edildi")); }},
        {"link and entry written back one by one citing the invitation accepted before", nobody,
         [](Ctx &c) { return oneByOne(c, c.s.accepted, "tam"); }},
        // Entries an older client wrote without answering their invitation: accepting completes it.
        {"accept the invitation an older client left waiting after writing its entries", {Invitee},
         [](Ctx &c) { return expectAccept(c, c.s.halfDone, data::AcceptResult::Accepted); }},

        // Nobody invites themselves; a device's owner gets no shared entry or link on it.
        {"invitation to oneself", nobody,
         [](Ctx &c) -> QCoro::Task<> {
             // Adds the invitation to one's own notifications, so sender and recipient are the
             // same account.
             const Map n = invitationFields(c.me, c.s.device, "tam");
             co_await c.store.add(data::notificationsCol(c.me.uid), n);
         }},
        {"shared link and entry for the device's owner, accepting an invitation in one commit", nobody,
         [](Ctx &c) { return c.store.commit(acceptance(c, c.s.toOwner, "normal", "kabul_edildi")); }},
        {"shared-user entry for the device's owner, accepting an invitation in one commit", nobody,
         [](Ctx &c) {
             // Dropping the first write removes the link, leaving the entry and the answer.
             QList<Write> writes = acceptance(c, c.s.toOwner, "normal", "kabul_edildi");
             writes.removeFirst();
             return c.store.commit(writes);
         }},
        // A device passed on to someone else keeps its other shared users; its former owner
        // keeps nothing.
        {"switch a relay of a device passed on", {Normal, Tam, Admin},
         [](Ctx &c) { return data::setRelay(c.store, c.s.passed, QStringLiteral("role_1"), true); }},
        {"read the shared users of a device passed on", {Tam},
         [](Ctx &c) { return readOnly(c.store.query(Query(data::sharesCol(c.s.passed)))); }},

        {"remove the normal user from the device", {Owner, Tam, Normal},
         [](Ctx &c) { return data::removeSharedUser(c.store, c.s.device, c.uid(Normal)); }},
        {"remove the tam user from the device", managers,
         [](Ctx &c) { return data::removeSharedUser(c.store, c.s.device, c.uid(Tam)); }},
    };
}

// `std::set` iterates by enum value, so names come out in `Actor` order, e.g. {Owner, Tam} gives
// "shared tam, owner". An empty set prints "nobody".
QString allowedList(const std::set<Actor> &allowed)
{
    QStringList names;
    for (Actor a : allowed)
        names.append(QString::fromLatin1(actorNames[a]));
    return names.isEmpty() ? QStringLiteral("nobody") : names.join(QStringLiteral(", "));
}

TEST(FirestoreRules, EveryActorAgainstEveryOperation)
{
    // The administrator store that writes each scene, outside the rules under test.
    auto root = ownerStore();
    Cast cast;
    // Account name tags, indexed by `Actor` like `actorNames`.
    const char *tags[ActorCount] = {"signedout", "stranger", "unverified", "invitee", "normal", "tam", "owner", "admin", "controller"};
    for (int a = 0; a < ActorCount; ++a) {
        // The signed-out actor gets a client without an account and a made-up user, so operations
        // that read `c.me` still have values.
        if (a == SignedOut) {
            cast.clients[a] = openClient({});
            cast.users[a] = auth::User{QStringLiteral("signed-out"), QStringLiteral("signed-out@example.com"), {}, {}, false};
            continue;
        }
        CloudClientOptions options;
        // The unverified account and the controller are the two created without verification.
        options.verified = a != Unverified && a != Controller;
        cast.clients[a] = newAccount(QString::fromLatin1(tags[a]), options);
        // Stops the test at once if sign-in produced no user, since every later case reads it.
        ASSERT_TRUE(cast.clients[a].auth->currentUser());
        cast.users[a] = *cast.clients[a].auth->currentUser();
    }
    cast.friendClient = newAccount(QStringLiteral("friend"));
    cast.friendUser = *cast.friendClient.auth->currentUser();

    // Counts scenes written, and gives each a distinct number in its codes.
    int scenes = 0;
    // Empty means the next case gets a freshly written scene.
    std::optional<Scene> scene;
    for (const Row &row : rows()) {
        for (int a = 0; a < ActorCount; ++a) {
            const Actor actor = Actor(a);
            // Rows with an `only` set skip the other actors entirely, neither expecting nor
            // reporting anything for them.
            if (!row.only.empty() && !row.only.count(actor))
                continue;
            // Written lazily, so the last reset never leaves a scene nobody uses.
            if (!scene)
                scene = writeScene(*root, cast, ++scenes);
            // A new log per case, so `writes` and `last` describe this case alone.
            StepLog log(*cast.clients[a].store);
            Ctx c{cast, *scene, actor, log, cast.users[a], cast.clients[a].auth.get()};
            const bool expected = row.allowed.count(actor) > 0;
            // At most one of the two gets set. `refused` means a denial that matches the table's
            // notion of refused; `failure` is anything else.
            QString refused, failure;
            try {
                run(row.op(c));
            } catch (const StoreError &e) {
                (e.code() == QLatin1String("permission-denied") ? refused : failure) = e.code() + QStringLiteral(": ") + e.message();
            } catch (const RefusedBySequence &e) {
                // Caught before `std::exception`, from which it derives. `WrongOutcome` falls
                // through to the general case and counts as a failure.
                refused = QString::fromUtf8(e.what());
            } catch (const std::exception &e) {
                failure = QString::fromUtf8(e.what());
            }
            // Resets after any write, allowed or not, so the next case never sees this one's
            // changes.
            if (log.writes > 0)
                scene.reset();
            const std::string what = std::string(row.operation) + " — as " + actorNames[a];
            // The checks run in order. A failure wins; then a refused case that should pass; then
            // a passing case that should be refused; then a refusal that came too late. A row
            // allowing nobody whose first write went through before the second was refused reaches
            // the last branch with `writes` 1.
            if (!failure.isEmpty())
                ADD_FAILURE() << what << ": failed at \"" << log.last.toStdString() << "\": " << failure.toStdString();
            else if (expected && !refused.isEmpty())
                ADD_FAILURE() << what << ": refused at \"" << log.last.toStdString() << "\", expected allowed for "
                              << allowedList(row.allowed).toStdString();
            else if (!expected && refused.isEmpty())
                ADD_FAILURE() << what << ": allowed (last step \"" << log.last.toStdString() << "\"), expected only "
                              << allowedList(row.allowed).toStdString();
            else if (!expected && log.writes > 0)
                ADD_FAILURE() << what << ": refused at \"" << log.last.toStdString() << "\" only after " << log.writes
                              << " write(s) went through";
        }
    }
}

// Discards the result, so only a store refusal makes `refused` true. A `NoLongerValid` that
// returns without throwing counts as not refused.
QCoro::Task<> acceptOnly(DocumentStore &store, auth::User user, DocumentSnapshot invitation)
{
    co_await data::acceptInvitation(store, user, invitation);
}

// The whole story of a removal: the invitee accepts, is taken off the device, and cannot come
// back with the invitation accepted before, whichever way the entries are written; a new
// invitation, accepted, lets them in again.
TEST(FirestoreRules, RemovalEndsAccessUntilANewInvitationIsAccepted)
{
    // Two accounts with display names, separate from the table's cast.
    CloudClient owner = namedAccount(QStringLiteral("rejoin-owner"), QStringLiteral("Ayşe Kaya"));
    CloudClient invitee = namedAccount(QStringLiteral("rejoin-invitee"), QStringLiteral("Bob Demir"));
    auto root = ownerStore();
    // The code of a device owned by the owner account, written through the administrator store.
    const QString code = ownedDevice(*root, owner, QStringLiteral("ZUVEK-R"), QStringLiteral("Salon"));
    const auth::User ownerUser = *owner.auth->currentUser(), me = *invitee.auth->currentUser();
    // Sends an invitation through the owner, then expects exactly one unread notification for the
    // invitee. The second call can only pass if accepting the first left it no longer unread.
    const auto invite = [&] {
        const data::InviteResult sent = run(data::inviteUser(*owner.store, ownerUser, me.email, code, QStringLiteral("Salon"),
                                                             QStringLiteral("normal"), QStringLiteral("Cihaz Daveti")));
        EXPECT_EQ(sent, data::InviteResult::Sent);
        Query waiting(data::notificationsCol(me.uid));
        waiting.whereEquals(f::okundu, false);
        const QList<DocumentSnapshot> found = run(invitee.store->query(waiting)).documents;
        EXPECT_EQ(found.size(), 1);
        // `value(0)` gives an empty snapshot when nothing was found, after the size check has
        // already reported it.
        return found.value(0);
    };
    // Success means the invitee could switch a relay. Any store error returns false, but codes
    // other than "permission-denied" also fail the expectation; other exceptions propagate.
    const auto canSwitch = [&] {
        try {
            run(data::setRelay(*invitee.store, code, QStringLiteral("role_1"), true));
            return true;
        } catch (const StoreError &e) {
            EXPECT_EQ(e.code(), QStringLiteral("permission-denied"));
            return false;
        }
    };
    // True only for a "permission-denied" store error. Success, or any other error code, returns
    // false.
    const auto refused = [](QCoro::Task<> attempt) {
        try {
            run(std::move(attempt));
        } catch (const StoreError &e) {
            return e.code() == QLatin1String("permission-denied");
        }
        return false;
    };

    const DocumentSnapshot first = invite();
    ASSERT_EQ(run(data::acceptInvitation(*invitee.store, me, first)), data::AcceptResult::Accepted);
    // Read back through the invitee's own store, to see the answer the acceptance wrote.
    EXPECT_EQ(run(invitee.store->get(first.path)).data.value(f::durum), Value("kabul_edildi"));
    EXPECT_TRUE(canSwitch());

    // The owner removes the invitee's entry through the sequence.
    run(data::removeSharedUser(*owner.store, code, me.uid));
    EXPECT_FALSE(canSwitch());

    // Back with the same invitation: in one commit, one by one, or accepting it again.
    Map link{{f::cihazKod, code}, {f::cihazIsmi, "Salon"}, {f::cihazTipi, "NEP-4R"}, {f::erisim, "normal"},
             {f::sahipMi, false}, {f::baglanmaTarihi, now()}, {f::davetId, first.id()}};
    // The link above and this entry both cite the first invitation, matching what accepting it
    // wrote.
    Map share{{f::uid, me.uid}, {f::email, me.email}, {f::ad, "Bob Demir"}, {f::erisim, "normal"},
              {f::eklemeTarihi, now()}, {f::davetId, first.id()}};
    // Link and entry together, as one commit.
    const QList<Write> both{Write::set(data::linkDoc(me.uid, code), link), Write::set(data::shareDoc(code, me.uid), share)};
    EXPECT_TRUE(refused(invitee.store->commit(both)));
    EXPECT_TRUE(refused(invitee.store->set(data::shareDoc(code, me.uid), share)));
    EXPECT_TRUE(refused(invitee.store->set(data::linkDoc(me.uid, code), link)));
    // Going through the sequence again with the same, already answered invitation.
    EXPECT_TRUE(refused(acceptOnly(*invitee.store, me, first)));
    EXPECT_FALSE(canSwitch());
    // Read through the administrator store, so it shows that nothing was left behind, whatever the
    // invitee may read.
    EXPECT_FALSE(run(root->get(data::shareDoc(code, me.uid))).exists);

    // A new invitation, accepted: access again.
    const DocumentSnapshot second = invite();
    // The second invitation is accepted like the first.
    ASSERT_EQ(run(data::acceptInvitation(*invitee.store, me, second)), data::AcceptResult::Accepted);
    EXPECT_TRUE(canSwitch());
    // The entry written back now cites the second invitation's id, not the first's.
    EXPECT_EQ(run(root->get(data::shareDoc(code, me.uid))).data.value(f::davetId), Value(second.id()));
}

} // namespace
} // namespace zuvek::test
