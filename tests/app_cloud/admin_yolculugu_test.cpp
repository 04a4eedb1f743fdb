// The administrator's device work in the real window on the emulators: a verified
// administrator (role given through the emulator's own administrator access), and the
// emulator's administrator writing for another client and for the device meanwhile.

#include "data/paths.h"
#include "data/sequences.h"
#include "platform/cloud/cloudtesting.h"
#include "support/adminjourney.h"

using namespace zuvek;
using namespace zuvek::test;

TEST(CloudAdminYolculugu, RegisterEditAndDeleteADeviceOnTheEmulators)
{
    auto owner = ownerStore();
    CloudClient admin = newAccount(QStringLiteral("admin-devices"));
    run(data::writeSignUpProfile(*owner, admin.uid, QStringLiteral("Yönetici"), admin.email));
    run(owner->update(data::userDoc(admin.uid), docstore::FieldUpdates{{{QStringLiteral("rol")}, QStringLiteral("admin")}}));
    run(admin.auth->sendEmailVerification());
    AuthEmulator::instance().verifyEmail(kProject, admin.email);
    // Signed in again: the new token says the address is verified.
    run(admin.auth->signOut());
    run(admin.auth->signIn(admin.email, QStringLiteral("secret-123")));
    ASSERT_TRUE(admin.auth->currentUser() && admin.auth->currentUser()->emailVerified);

    AdminJourneyBackend b;
    b.store = admin.store.get();
    b.auth = admin.auth.get();
    b.code = QStringLiteral("ZUVEK-W") + QString::number(QDateTime::currentMSecsSinceEpoch() % 100000000);
    b.switchOnElsewhere = [&](const QString &code, const QString &key) {
        run(owner->update(data::deviceDoc(code), docstore::FieldUpdates{{{QStringLiteral("kontrol"), key}, true}}));
    };
    b.goOnlineElsewhere = [&](const QString &code) {
        run(owner->update(data::deviceDoc(code), docstore::FieldUpdates{{{QStringLiteral("durum")}, QStringLiteral("online")}}));
    };
    adminJourney(b);
}
