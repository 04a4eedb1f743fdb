// User administration for a signed-in administrator: list and search the profiles, set the
// role, record an e-mail address with a password-reset mail, delete a profile. They drive
// the same list model and controller as the screen, so rules and messages are the same.

#include "cli.h"
#include "messages.h"
#include "wait.h"

#include "admin/kullanicilistesi.h"
#include "admin/kullaniciyonetimi.h"
#include "data/paths.h"
#include "data/profile.h"
#include "ui/services.h"
#include "util/sync.h"

#include <QJsonObject>

namespace zuvek::cli {

namespace {

// A user id argument that names a profile document.
QString uidArgument(const QString &typed)
{
    // Refuses text that cannot name a profile document before any request is made.
    if (!data::isDocumentId(typed))
        throw UsageError{QStringLiteral("\"%1\" is not a user id").arg(typed)};
    return typed;
}

// The profile of `uid`; Failure when there is none.
docstore::DocumentSnapshot requireProfile(Context &ctx, const QString &uid)
{
    // Reads the profile document; when it does not exist the command fails, naming the path that
    // was looked up.
    const docstore::DocumentSnapshot profile = runSync(ctx.store().get(data::userDoc(uid)));
    if (!profile.exists)
        throw Failure{QStringLiteral("no profile kullanicilar/%1").arg(uid)};
    return profile;
}

// The screen's controller on the command line's services; its messages are recorded.
struct Yonetim {
    // The declaration order matters: messages is built before servisler, whose constructor uses
    // its settings and route. k is destroyed first, before the services it points to.
    Messages messages;
    ui::Services servisler;
    admin::KullaniciYonetimi k;

    // Hands the services to the controller at once, so every command using Yonetim gets a ready
    // controller whose messages are recorded.
    explicit Yonetim(Context &ctx) : servisler(&ctx.store(), &ctx.auth(), messages.settings(), messages.route())
    {
        k.setServisler(&servisler);
    }
    QString last() const { return messages.last(); }
};

} // namespace

void addAdminUserCommands(QList<Command> &commands)
{
    commands.append({{"admin", "user", "list"}, "",
        "List the user profiles, newest first, one JSON line each.\n"
        "They are shown as the administrators' list shows them; --search keeps those whose\n"
        "name or e-mail address contains TEXT (any letter case, the Turkish İ, I, ı and i\n"
        "alike, spaces included).",
        {{"search", "TEXT", "show only the profiles that match"}}, 0, 0,
        [](Context &ctx, const Args &a) {
            // The administrator check comes before the list model is created or loaded.
            requireAdmin(ctx);
            admin::KullaniciListesi list;
            list.setStore(&ctx.store());
            // Waits for the first load before the search is set, so the filter applies to the
            // loaded profiles.
            awaitFirstResult(list, QStringLiteral("the profiles"));
            list.setArama(a.value("search"));
            // rowCount counts only the rows left after the search filter.
            for (int row = 0; row < list.rowCount(); ++row) {
                const QModelIndex i = list.index(row);
                using L = admin::KullaniciListesi;
                ctx.out << toJsonLine(QJsonObject{{QStringLiteral("uid"), list.data(i, L::UidRole).toString()},
                                                  {QStringLiteral("ad"), list.data(i, L::AdRole).toString()},
                                                  {QStringLiteral("email"), list.data(i, L::EpostaRole).toString()},
                                                  {QStringLiteral("rol"), list.data(i, L::RolRole).toString()},
                                                  {QStringLiteral("admin"), list.data(i, L::YoneticiRole).toBool()}})
                        << Qt::endl;
            }
            return int(Ok);
        }});
    commands.append({{"admin", "user", "role"}, "UID admin|user",
        "Make a user an administrator, or take the role back.\n"
        "Writes `rol` and `isAdmin` together, as the list's toggle does.", {}, 2, 2,
        [](Context &ctx, const Args &a) {
            // The uid and the role word are both checked before the administrator check, so a
            // usage error needs no network.
            const QString uid = uidArgument(a.positional[0]);
            const QString role = a.positional[1];
            if (role != QLatin1String("admin") && role != QLatin1String("user"))
                throw UsageError{QStringLiteral("the role is admin or user, not \"%1\"").arg(role)};
            requireAdmin(ctx);
            Yonetim y(ctx);
            // The toggle writes the opposite of the state it is given.
            const admin::KullaniciSonuc::Rol outcome = runSync(y.k.adminYapAsync(uid, role == QLatin1String("user")));
            // Both granting and taking away count as success; Yetkisiz prints the app's message,
            // and every other outcome reports the controller's last error.
            switch (outcome) {
            case admin::KullaniciSonuc::Rol::Verildi:
            case admin::KullaniciSonuc::Rol::Alindi:
                ctx.out << y.last() << Qt::endl;
                return int(Ok);
            case admin::KullaniciSonuc::Rol::Yetkisiz:
                throw Failure{y.last()};
            case admin::KullaniciSonuc::Rol::Hata:
            case admin::KullaniciSonuc::Rol::Gecersiz:
            case admin::KullaniciSonuc::Rol::Kurulmadi:
                break;
            }
            throw Failure{QStringLiteral("the role could not be changed: %1").arg(y.k.sonHata())};
        }});
    commands.append({{"admin", "user", "email"}, "UID NEW",
        "Record a new e-mail address in a profile and send a password-reset mail there.\n"
        "NEW is trimmed; the address the user signs in with does not change.", {}, 2, 2,
        [](Context &ctx, const Args &a) {
            const QString uid = uidArgument(a.positional[0]);
            // An address that is blank after trimming is a usage error. The untrimmed text is
            // passed on, and the controller trims it.
            if (a.positional[1].trimmed().isEmpty())
                throw UsageError{QStringLiteral("the new address is empty")};
            requireAdmin(ctx);
            Yonetim y(ctx);
            // Each outcome tells how far the change got: a mail failure comes after the address
            // was recorded, and a record failure comes before any mail was sent.
            switch (runSync(y.k.epostaGuncelleAsync(uid, a.positional[1]))) {
            case admin::KullaniciSonuc::Eposta::Guncellendi:
                ctx.out << y.last() << Qt::endl;
                return int(Ok);
            case admin::KullaniciSonuc::Eposta::Yetkisiz:
                throw Failure{y.last()};
            case admin::KullaniciSonuc::Eposta::MailHatasi:
                throw Failure{QStringLiteral("the address was recorded, but the reset mail could not be sent: %1").arg(y.k.sonHata())};
            case admin::KullaniciSonuc::Eposta::KayitHatasi:
                throw Failure{QStringLiteral("the profile could not be updated (no mail was sent): %1").arg(y.k.sonHata())};
            case admin::KullaniciSonuc::Eposta::Hata:
                throw Failure{QStringLiteral("the role could not be read: %1").arg(y.k.sonHata())};
            case admin::KullaniciSonuc::Eposta::Bos:
            case admin::KullaniciSonuc::Eposta::Gecersiz:
            case admin::KullaniciSonuc::Eposta::Kurulmadi:
                break;
            }
            throw Failure{QStringLiteral("nothing was changed")};
        }});
    commands.append({{"admin", "user", "delete"}, "UID",
        "Delete a user's profile, after the same question as the app.\n"
        "--yes answers the question. The account, the user's devices, notifications and\n"
        "shares stay.",
        {{"yes", "", "confirm the deletion"}}, 1, 1,
        [](Context &ctx, const Args &a) {
            // The profile is read before the question, both to fail on a missing profile and to
            // show its e-mail address in the question.
            const QString uid = uidArgument(a.positional[0]);
            requireAdmin(ctx);
            const data::UserProfile profile = data::readProfile(requireProfile(ctx, uid));
            Yonetim y(ctx);
            if (!a.has("yes")
                && !confirm(ctx, y.messages.text(QStringLiteral("kullanici_sil_baslik")),
                            profile.email + y.messages.text(QStringLiteral("kullanici_sil_soru"))))
                throw Failure{QStringLiteral("cancelled; nothing was deleted")};
            // Only Silindi prints and exits 0; Yetkisiz gives the app's message, and the remaining
            // outcomes report the controller's last error.
            switch (runSync(y.k.kullaniciyiSilAsync(uid))) {
            case admin::KullaniciSonuc::Silme::Silindi:
                ctx.out << y.last() << Qt::endl;
                return int(Ok);
            case admin::KullaniciSonuc::Silme::Yetkisiz:
                throw Failure{y.last()};
            case admin::KullaniciSonuc::Silme::Hata:
            case admin::KullaniciSonuc::Silme::Gecersiz:
            case admin::KullaniciSonuc::Silme::Kurulmadi:
                break;
            }
            throw Failure{QStringLiteral("the profile could not be deleted: %1").arg(y.k.sonHata())};
        }});
}

} // namespace zuvek::cli
