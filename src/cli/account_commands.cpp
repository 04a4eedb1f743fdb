// zuvekctl login / logout / whoami: the command line's own signed-in user. signup,
// verification, password reset and account settings drive the screens' controllers, so
// their rules, steps and messages are the app's.

#include "cli.h"
#include "messages.h"
#include "wait.h"

#include "account/dogrulamakontrol.h"
#include "account/hesapayarlarikontrol.h"
#include "account/kayitkontrol.h"
#include "account/sifresifirlamakontrol.h"
#include "ui/services.h"
#include "util/sync.h"

#include <QJsonObject>

namespace zuvek::cli {

// Builds the user object that login, signup and whoami print, and that account show extends with
// "icon"; emailVerified is written as a JSON boolean and the other four fields as strings.
static QJsonObject userJson(const auth::User &u)
{
    return {{QStringLiteral("uid"), u.uid},
            {QStringLiteral("email"), u.email},
            {QStringLiteral("displayName"), u.displayName},
            {QStringLiteral("photoUrl"), u.photoUrl},
            {QStringLiteral("emailVerified"), u.emailVerified}};
}

// Blocks until the auth service reports isReady, checking again on each authStateChanged, so that
// a later currentUser() is read from a ready service.
void awaitReady(auth::AuthService &a)
{
    waitFor(a, &auth::AuthService::authStateChanged, [&] { return a.isReady(); });
}

// Waits for readiness, then returns a copy of the current user; with nobody signed in it throws a
// Failure that tells how to log in.
auth::User requireUser(Context &ctx)
{
    awaitReady(ctx.auth());
    const auto user = ctx.auth().currentUser();
    if (!user)
        throw Failure{QStringLiteral("not signed in (zuvekctl login EMAIL)")};
    return *user;
}

// The signed-in user as the service has it now; Failure when the session ended meanwhile.
static auth::User reloadedUser(Context &ctx)
{
    // requireUser runs first, so a command with nobody signed in fails before reload is attempted.
    // The second check below catches a session that the reload itself ended.
    requireUser(ctx);
    runSync(ctx.auth().reload());
    const auto user = ctx.auth().currentUser();
    if (!user)
        throw Failure{QStringLiteral("not signed in (zuvekctl login EMAIL)")};
    return *user;
}

// Joins the controller's icon list with spaces; the same list is shown in the help of "account
// set" and in its error for an unknown icon.
static QString iconList()
{
    return account::HesapAyarlariKontrol::simgeler().join(QLatin1Char(' '));
}

static void addSignUpCommands(QList<Command> &commands)
{
    commands.append({{"signup"}, "EMAIL",
        "Create an account and sign it in, as the sign-up screen does.\n"
        "Names the account \"NAME SURNAME\", sends the verification mail and writes the profile\n"
        "document. The password (at least 6 characters) is read from standard input or\n"
        "--password-file. Prints the new user as JSON; a refusal prints the app's message.",
        {{"name", "NAME", "first name (required)"},
         {"surname", "SURNAME", "surname (required)"},
         {"password-file", "FILE", "read the password from the first line of FILE"}},
        1, 1,
        [](Context &ctx, const Args &a) {
            // Both options are checked before the password is read, so a usage error never
            // consumes standard input.
            if (!a.has("name") || !a.has("surname"))
                throw UsageError{QStringLiteral("--name NAME and --surname SURNAME are required")};
            const QString password = ctx.readPassword(a);
            awaitReady(ctx.auth());
            Messages messages;
            account::KayitKontrol k;
            // The Services are given the Messages route, so the controller's messages are recorded
            // and messages.last can report them below.
            ui::Services servisler(&ctx.store(), &ctx.auth(), nullptr, messages.route());
            k.setServisler(&servisler);
            k.setProperty("ad", a.value("name"));
            k.setProperty("soyad", a.value("surname"));
            // The controller is filled through its properties, as the sign-up screen's fields
            // would fill it.
            k.setProperty("email", a.positional[0]);
            // One password, given once: it is also the repetition.
            k.setProperty("sifre", password);
            k.setProperty("sifreTekrar", password);
            // runSync blocks until the controller's sign-up finishes; the account is created,
            // signed in and given a profile in that one call.
            const auto sonuc = runSync(k.kayitAsync());
            // Every outcome other than KayitOldu is a failure.
            if (sonuc != account::KayitKontrol::Sonuc::KayitOldu)
                throw Failure{messages.last(QStringLiteral("the account was created and signed in, but its profile document could not be written"))};
            // A successful sign-up still needs a current user for the JSON output; without one the
            // command fails.
            const auto user = ctx.auth().currentUser();
            if (!user)
                throw Failure{QStringLiteral("the new account is not signed in")};
            ctx.out << toJsonLine(userJson(*user)) << Qt::endl;
            return int(Ok);
        }});
    commands.append({{"verification", "status"}, "",
        "Print \"verified\" or \"not verified\" for your address (exit 0 either way).\n"
        "The service is asked afresh; exit 1 when it cannot be asked or nobody is signed in.", {}, 0, 0,
        [](Context &ctx, const Args &) {
            // Only a signed-in user can be checked, so this fails before the controller is
            // created.
            requireUser(ctx);
            Messages messages;
            account::DogrulamaKontrol k;
            ui::Services servisler(&ctx.store(), &ctx.auth(), nullptr, messages.route());
            k.setServisler(&servisler);
            const auto sonuc = runSync(k.kontrolAsync());
            // The check also ends a session that was revoked elsewhere.
            if (!ctx.auth().currentUser())
                throw Failure{QStringLiteral("not signed in (zuvekctl login EMAIL)")};
            // Only the two known answers print and exit 0. Every other outcome falls through to
            // the Failure after the switch.
            switch (sonuc) {
            case account::DogrulamaKontrol::Sonuc::Dogrulandi:
                ctx.out << "verified" << Qt::endl;
                return int(Ok);
            case account::DogrulamaKontrol::Sonuc::Dogrulanmadi:
                ctx.out << "not verified" << Qt::endl;
                return int(Ok);
            default:
                break;
            }
            throw Failure{messages.last(QStringLiteral("the verification state could not be asked"))};
        }});
    commands.append({{"verification", "send"}, "", "Send the verification mail to your address once more.", {}, 0, 0,
        [](Context &ctx, const Args &) {
            // Resending needs a signed-in user; the address used is the one on the session.
            requireUser(ctx);
            Messages messages;
            account::DogrulamaKontrol k;
            ui::Services servisler(&ctx.store(), &ctx.auth(), nullptr, messages.route());
            k.setServisler(&servisler);
            const auto sonuc = runSync(k.tekrarGonderAsync());
            // Only Gonderildi counts as sent. On success the controller's last recorded message is
            // printed.
            if (sonuc != account::DogrulamaKontrol::Sonuc::Gonderildi)
                throw Failure{messages.last(QStringLiteral("the verification mail could not be sent"))};
            ctx.out << messages.last(QString()) << Qt::endl;
            return int(Ok);
        }});
    commands.append({{"password", "reset"}, "EMAIL",
        "Ask for a password-reset mail to EMAIL (no sign-in needed).\n"
        "As the password reset screen does; an unknown address gets the same answer.", {}, 1, 1,
        [](Context &ctx, const Args &a) {
            // There is no requireUser here: a reset can be asked for while nobody is signed in.
            Messages messages;
            account::SifreSifirlamaKontrol k;
            ui::Services servisler(&ctx.store(), &ctx.auth(), nullptr, messages.route());
            k.setServisler(&servisler);
            k.setProperty("email", a.positional[0]);
            const auto sonuc = runSync(k.gonderAsync());
            if (sonuc != account::SifreSifirlamaKontrol::Sonuc::Gonderildi)
                throw Failure{messages.last(QStringLiteral("the reset mail could not be requested"))};
            // A fixed message text is printed for every accepted request, so the output does not
            // reveal whether the address has an account.
            ctx.out << messages.text(QStringLiteral("sifirlama_gonderildi")) << Qt::endl;
            return int(Ok);
        }});
}

static void addAccountSettingsCommands(QList<Command> &commands)
{
    commands.append({{"account", "show"}, "",
        "Print your profile as JSON: whoami's fields plus \"icon\".\n"
        "The icon is the one the account settings show (👤 when none was chosen).", {}, 0, 0,
        [](Context &ctx, const Args &) {
            // The user is reloaded so that fields such as emailVerified are fresh when printed.
            const auth::User user = reloadedUser(ctx);
            account::HesapAyarlariKontrol k;
            // A null route: this command only reads, so no controller message is recorded.
            ui::Services servisler(&ctx.store(), &ctx.auth(), nullptr, nullptr);
            k.setServisler(&servisler); // fills the fields from the profile
            QJsonObject o = userJson(user);
            // The icon comes from the controller's fields as setServisler filled them, the same
            // value the settings screen would show.
            o.insert(QStringLiteral("icon"), k.secilenEmoji());
            ctx.out << toJsonLine(o) << Qt::endl;
            return int(Ok);
        }});
    commands.append({{"account", "set"}, "",
        "Change your display name, profile icon or password; give at least one option.\n"
        "As the account settings save does: the icon is always written (the current one\n"
        "unless --emoji), the name only with --name, the password only with\n"
        "--new-password-file (at least 6 characters; a short one is refused after the icon\n"
        "and the name were saved).\n"
        "The profile icons: " + iconList(),
        {{"name", "NAME", "the new display name"},
         {"emoji", "ICON", "one of the 24 profile icons"},
         {"new-password-file", "FILE", "the new password (first line of FILE)"}},
        0, 0,
        [](Context &ctx, const Args &a) {
            // At least one of the three options must be given; otherwise nothing would change.
            if (!a.has("name") && !a.has("emoji") && !a.has("new-password-file"))
                throw UsageError{QStringLiteral("nothing to change: give --name, --emoji or --new-password-file")};
            // An empty --name is refused because an empty name field tells the save to keep the
            // current name.
            if (a.has("name") && a.value("name").isEmpty())
                throw UsageError{QStringLiteral("--name needs a name (leave it out to keep the current one)")};
            const QString emoji = a.value("emoji");
            // The icon is checked against the controller's list before any network call, so a typo
            // costs no request.
            if (a.has("emoji") && !account::HesapAyarlariKontrol::gecerliSimge(emoji))
                throw UsageError{QStringLiteral("\"%1\" is not a profile icon; choose one of: %2").arg(emoji, iconList())};
            QString newPassword;
            if (a.has("new-password-file")) {
                newPassword = ctx.readPassword(a, QStringLiteral("new-password-file"));
                // An empty field means "keep the password" to the save; from a file it is a mistake.
                if (newPassword.isEmpty())
                    throw Failure{QStringLiteral("%1 holds no password on its first line").arg(a.value("new-password-file"))};
            }
            // Confirms the session is still alive and refreshes the user before the controller
            // loads the current name and icon.
            reloadedUser(ctx);
            Messages messages;
            account::HesapAyarlariKontrol k;
            ui::Services servisler(&ctx.store(), &ctx.auth(), nullptr, messages.route());
            k.setServisler(&servisler); // the current name and icon, as the screen opens with them
            // An empty name field leaves the display name as it is.
            k.setProperty("ad", a.value("name"));
            // The current icon stays selected unless --emoji is given, and the save writes it
            // either way.
            if (a.has("emoji"))
                k.sec(emoji);
            // An empty password (no --new-password-file) leaves the password unchanged.
            k.setProperty("sifre", newPassword);
            // The save can stop part-way: a short password is refused after the icon and name were
            // already written, and the command then fails with the controller's message.
            const auto sonuc = runSync(k.kaydetAsync());
            if (sonuc != account::HesapAyarlariKontrol::Sonuc::Kaydedildi)
                throw Failure{messages.last(QStringLiteral("the account could not be saved"))};
            ctx.out << messages.last(QString()) << Qt::endl;
            return int(Ok);
        }});
}

void addAccountCommands(QList<Command> &commands)
{
    commands.append({{"login"}, "EMAIL",
        "Sign in; the password is read from standard input or --password-file.\n"
        "A refused sign-in prints the service's error code.",
        {{"password-file", "FILE", "read the password from the first line of FILE"}}, 1, 1,
        [](Context &ctx, const Args &a) {
            // The password is read before waiting for the service, so the prompt or standard input
            // is handled first.
            const QString password = ctx.readPassword(a);
            awaitReady(ctx.auth());
            // runSync returns the signed-in user, and that user is printed as JSON.
            const auth::User u = runSync(ctx.auth().signIn(a.positional[0], password));
            ctx.out << toJsonLine(userJson(u)) << Qt::endl;
            return int(Ok);
        }});
    commands.append({{"logout"}, "", "Sign out.", {}, 0, 0,
        [](Context &ctx, const Args &) {
            // Waits for readiness first, as the other commands do, and only then signs out.
            awaitReady(ctx.auth());
            runSync(ctx.auth().signOut());
            return int(Ok);
        }});
    commands.append({{"whoami"}, "", "Print the signed-in user as JSON (exit 1 when nobody is signed in).", {}, 0, 0,
        [](Context &ctx, const Args &) {
            // Fails when nobody is signed in; after the reload, the refreshed user is printed, or
            // the user from before the reload if the reload left no current user.
            const auth::User u = requireUser(ctx);
            runSync(ctx.auth().reload());
            ctx.out << toJsonLine(userJson(ctx.auth().currentUser().value_or(u))) << Qt::endl;
            return int(Ok);
        }});
    // The sign-up and account settings commands are registered after login, logout and whoami, in
    // this order.
    addSignUpCommands(commands);
    addAccountSettingsCommands(commands);
}

} // namespace zuvek::cli
