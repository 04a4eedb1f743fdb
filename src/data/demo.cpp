/*
 * Creates embedded accounts with their profile documents the way sign-up does, and seeds a fixed
 * demo set once. seedDemo creates the administrator first. An email-already-in-use error at that
 * step is taken as an earlier seeding, and the function returns with no accounts and seeded false.
 * Otherwise it creates the user and commits one batch of registrations for the codes that
 * checkRegistration reports as Created. It then links each device that has a name through
 * lookupDevice and linkDevice, one at a time.
 */
#include "demo.h"

#include "paths.h"
#include "sequences.h"

#include <QRandomGenerator>

namespace zuvek::data {

QCoro::Task<auth::User> createLocalUser(docstore::DocumentStore &store, auth::LocalAuth &accounts, QString email,
                                        QString password, QString name, bool admin, bool verified)
{
    // The trimmed name goes to both the account and the profile, while the email is trimmed only
    // for the profile.
    const auth::User u = co_await accounts.addAccount(email, password, name.trimmed(), verified);
    co_await writeSignUpProfile(store, u.uid, name.trimmed(), email.trimmed());
    if (admin) {
        // Administrators get a second write after the profile, setting rol and isAdmin together in
        // one update.
        const docstore::FieldUpdates role{{{f::rol}, val::admin}, {{f::isAdmin}, true}};
        co_await store.update(userDoc(u.uid), role);
    }
    co_return u;
}

static QString randomPassword()
{
    // No look-alike characters, so a printed password is easy to type.
    static const char alphabet[] = "abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    QString p;
    // Fourteen characters, each drawn from the system generator. The bound is sizeof minus 1, so
    // the string's closing zero can never be picked.
    for (int i = 0; i < 14; ++i)
        p.append(QLatin1Char(alphabet[QRandomGenerator::system()->bounded(int(sizeof(alphabet) - 1))]));
    return p;
}

QCoro::Task<DemoData> seedDemo(docstore::DocumentStore &store, auth::LocalAuth &accounts)
{
    struct Device { const char *code, *type; int relays; const char *linkedAs; };
    static const Device devices[] = {
        {"ZUVEK-1001", "NEP-4R", 4, "Salon"},
        {"ZUVEK-1002", "NEP-2R", 2, "Bahçe"},
        {"ZUVEK-1003", "NEP-8R", 8, nullptr},
    };
    DemoData result;
    result.accounts = {
        {QStringLiteral("admin@zuvek.local"), randomPassword(), QStringLiteral("Zuvek Yönetici"), true},
        {QStringLiteral("demo@zuvek.local"), randomPassword(), QStringLiteral("Deniz Yılmaz"), false},
    };
    for (const Device &d : devices)
        result.devices << QString::fromLatin1(d.code);

    try {
        const DemoAccount &a = result.accounts[0];
        co_await createLocalUser(store, accounts, a.email, a.password, a.name, true, true);
    } catch (const auth::AuthError &e) {
        if (e.code() != QLatin1String("email-already-in-use"))
            throw;
        // Clearing the list means no passwords are reported for accounts that already existed.
        result.accounts.clear();
        co_return result; // seeded before
    }
    const DemoAccount &u = result.accounts[1];
    const auth::User user = co_await createLocalUser(store, accounts, u.email, u.password, u.name, false, true);
    // The devices are registered in one batch, then linked one by one as the app links them.
    QList<docstore::Write> registrations;
    for (const Device &d : devices) {
        const QString code = QString::fromLatin1(d.code);
        // Only codes reported as Created join the batch, so a code that is already registered is
        // left untouched; the batch is committed even when it is empty.
        if (co_await checkRegistration(store, code, d.relays) == RegisterResult::Created)
            registrations.append(registrationWrite(code, QString::fromLatin1(d.type), d.relays));
    }
    co_await store.commit(registrations);
    for (const Device &d : devices) {
        // A null linkedAs marks a device that is registered but linked to no one.
        if (!d.linkedAs)
            continue;
        const QString code = QString::fromLatin1(d.code);
        const LookupResult lookup = co_await lookupDevice(store, code);
        co_await linkDevice(store, user, code, QString::fromUtf8(d.linkedAs), lookup.device);
    }
    result.seeded = true;
    co_return result;
}

} // namespace zuvek::data
