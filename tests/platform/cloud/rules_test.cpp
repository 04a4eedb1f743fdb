// firestore.rules on the emulator: who may read and write what, as the app's operations
// need it and no further.

#include "cloudtesting.h"

namespace zuvek::test {
namespace {

using namespace zuvek::docstore;

using Op = std::function<QCoro::Task<>(DocumentStore &)>;

struct RuleCase {
    const char *name;
    const char *actor; // admin, owner, shared, stranger, nobody
    Op op;
    bool allowed;
};

TEST(FirestoreRules, EachRoleMayDoWhatTheAppNeedsAndNoMore)
{
    auto root = ownerStore();
    CloudClient admin = newAccount(QStringLiteral("admin"));
    CloudClient owner = newAccount(QStringLiteral("owner"));
    CloudClient shared = newAccount(QStringLiteral("shared"));
    CloudClient stranger = newAccount(QStringLiteral("stranger"));
    CloudClient nobody = openClient({});

    const QString suffix = DocumentStore::generateId().left(8).toUpper();
    const QString code = QStringLiteral("ZUVEK-R") + suffix, freeCode = QStringLiteral("ZUVEK-F") + suffix;
    const DocumentPath device(QStringLiteral("cihazlar/") + code), freeDevice(QStringLiteral("cihazlar/") + freeCode);
    const DocumentPath adminDoc(QStringLiteral("kullanicilar/") + admin.uid);
    const DocumentPath sharedLink(QStringLiteral("kullanicilar/%1/cihazlarim/%2").arg(shared.uid, code));
    const CollectionPath sharedInbox(QStringLiteral("kullanicilar/%1/bildirimler").arg(shared.uid));
    const Map adminProfile{{"rol", "admin"}};
    run(root->set(adminDoc, adminProfile));
    const Map deviceData{{"kullanici_id", owner.uid}, {"cihaz_ismi", "Salon"}, {"durum", "online"}, {"kontrol", Map{{"role_1", false}}}};
    run(root->set(device, deviceData));
    const Map freeData{{"kullanici_id", ""}, {"durum", "offline"}, {"kontrol", Map{}}};
    run(root->set(freeDevice, freeData));
    const Map share{{"uid", shared.uid}, {"erisim", "normal"}};
    run(root->set(DocumentPath(QStringLiteral("cihazlar/%1/paylasilan_kullanicilar/%2").arg(code, shared.uid)), share));
    const Map link{{"cihaz_kod", code}, {"sahip_mi", false}, {"erisim", "normal"}};
    run(root->set(sharedLink, link));

    const auto relayOn = [device](DocumentStore &s) { return s.update(device, FieldUpdates{{{"kontrol", "role_1"}, true}}); };
    const auto rename = [device](DocumentStore &s) { return s.update(device, FieldUpdates{{{"cihaz_ismi"}, "Mutfak"}}); };
    const auto readDevice = [device](DocumentStore &s) -> QCoro::Task<> { co_await s.get(device); };
    const auto invite = [sharedInbox](const QString &from) {
        return [sharedInbox, from](DocumentStore &s) -> QCoro::Task<> {
            const Map note{{"tip", "cihaz_daveti"}, {"gonderen_uid", from}, {"okundu", false}};
            co_await s.add(sharedInbox, note);
        };
    };
    const auto ownProfile = [](const QString &uid, const char *role) {
        return [uid, role](DocumentStore &s) {
            return s.setMerge(DocumentPath(QStringLiteral("kullanicilar/") + uid), Map{{"rol", role}, {"email", "x@example.com"}});
        };
    };
    const Map newDevice{{"kullanici_id", ""}, {"kontrol", Map{}}};

    const std::vector<RuleCase> cases = {
        {"a signed-in user reads a device", "stranger", readDevice, true},
        {"nobody signed in reads nothing", "nobody", readDevice, false},
        {"a stranger cannot switch a relay", "stranger", relayOn, false},
        {"a shared user switches a relay", "shared", relayOn, true},
        {"a shared user cannot rename the device", "shared", rename, false},
        {"the owner renames the device", "owner", rename, true},
        {"a stranger links a free device", "stranger",
         [freeDevice, uid = stranger.uid](DocumentStore &s) {
             return s.update(freeDevice, FieldUpdates{{{"kullanici_id"}, uid}, {{"cihaz_ismi"}, "Benim"}});
         },
         true},
        {"a linked device cannot be taken", "shared",
         [freeDevice, uid = shared.uid](DocumentStore &s) { return s.update(freeDevice, FieldUpdates{{{"kullanici_id"}, uid}}); },
         false},
        {"a user writes their own profile as user", "stranger", ownProfile(stranger.uid, "user"), true},
        {"a user cannot make themselves admin", "stranger", ownProfile(stranger.uid, "admin"), false},
        {"a user cannot write someone else's profile", "stranger", ownProfile(owner.uid, "user"), false},
        {"an administrator sets another user's role", "admin", ownProfile(QStringLiteral("someone-else"), "admin"), true},
        {"a user cannot register a device", "owner",
         [newDevice](DocumentStore &s) { return s.set(DocumentPath(QStringLiteral("cihazlar/ZUVEK-NOPE")), newDevice); }, false},
        {"an administrator registers a device", "admin",
         [newDevice, suffix](DocumentStore &s) { return s.set(DocumentPath(QStringLiteral("cihazlar/ZUVEK-A") + suffix), newDevice); },
         true},
        {"an invitation in one's own name", "stranger", invite(stranger.uid), true},
        {"an invitation in another's name", "stranger", invite(owner.uid), false},
        {"another user's invitations stay private", "stranger",
         [sharedInbox](DocumentStore &s) -> QCoro::Task<> { co_await s.query(Query(sharedInbox)); }, false},
        {"the invitee reads their invitations", "shared",
         [sharedInbox](DocumentStore &s) -> QCoro::Task<> { co_await s.query(Query(sharedInbox)); }, true},
        {"users are found by e-mail", "stranger",
         [](DocumentStore &s) -> QCoro::Task<> {
             co_await s.query(Query(CollectionPath(QStringLiteral("kullanicilar"))).whereEquals("email", "x@example.com").limitTo(1));
         },
         true},
        {"a stranger cannot remove a shared user's link", "stranger", [sharedLink](DocumentStore &s) { return s.remove(sharedLink); }, false},
        {"the owner takes a share back", "owner", [sharedLink](DocumentStore &s) { return s.remove(sharedLink); }, true},
        {"an administrator deletes a device", "admin", [device](DocumentStore &s) { return s.remove(device); }, true},
    };

    std::map<std::string, DocumentStore *> actors{{"admin", admin.store.get()}, {"owner", owner.store.get()},
                                                  {"shared", shared.store.get()}, {"stranger", stranger.store.get()},
                                                  {"nobody", nobody.store.get()}};
    for (const RuleCase &c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        try {
            run(c.op(*actors.at(c.actor)));
        } catch (const StoreError &e) {
            error = e.code();
        }
        EXPECT_EQ(error, c.allowed ? QString() : QStringLiteral("permission-denied"));
    }
}

} // namespace
} // namespace zuvek::test
