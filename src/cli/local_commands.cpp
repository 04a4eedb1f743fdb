// zuvekctl local ...: operator tools of the embedded backend (accounts, outbox mail).

#include "cli.h"

#include "auth/local/localauth.h"
#include "data/demo.h"
#include "util/sync.h"

#include <QJsonArray>
#include <QJsonObject>

namespace zuvek::cli {

// Returns the context's auth as a LocalAuth. A backend option other than "local", or an auth
// object that is not a LocalAuth, ends the command with a Failure instead.
static auth::LocalAuth &localAuth(Context &ctx)
{
    // Refused by name first so that a cloud backend is not opened only to be turned down.
    auth::LocalAuth *local = nullptr;
    if (ctx.backendOptions.backend == QLatin1String("local"))
        local = qobject_cast<auth::LocalAuth *>(&ctx.auth());
    if (!local)
        throw Failure{QStringLiteral("the local commands work on the embedded backend only")};
    return *local;
}

// Blocks until data::createLocalUser finishes against the store and the local auth, and returns
// the created user. A non-local backend throws from localAuth.
auth::User addUser(Context &ctx, const QString &email, const QString &password, const QString &name, bool admin, bool verified)
{
    return runSync(data::createLocalUser(ctx.store(), localAuth(ctx), email, password, name, admin, verified));
}

void addLocalCommands(QList<Command> &commands)
{
    commands.append({{"local", "user", "add"}, "EMAIL",
        "Create an account and its profile, as sign-up does. The password is read from\n"
        "standard input or --password-file, never from the argument list.",
        {{"name", "NAME", "the user's full name (required)"},
         {"admin", "", "make the user an administrator"},
         {"verified", "", "mark the address as verified"},
         {"password-file", "FILE", "read the password from the first line of FILE"}},
        1, 1,
        [](Context &ctx, const Args &a) {
            // A name made only of spaces is refused the same way as a missing --name.
            if (!a.has("name") || a.value("name").trimmed().isEmpty())
                throw UsageError{QStringLiteral("--name NAME is required")};
            // The password is read through ctx.readPassword, so it never travels among the
            // positional arguments.
            const QString password = ctx.readPassword(a);
            const auth::User u = addUser(ctx, a.positional[0], password, a.value("name"), a.has("admin"), a.has("verified"));
            // Only the new uid is printed, on one line, so a script can capture it.
            ctx.out << u.uid << Qt::endl;
            return int(Ok);
        }});
    commands.append({{"local", "mail", "list"}, "", "List the outbox messages, newest first, as JSON lines.", {}, 0, 0,
        [](Context &ctx, const Args &) {
            // Each message becomes one compact JSON object, in the order mail() returns them.
            for (const auth::MailInfo &m : localAuth(ctx).mail()) {
                // The date is converted to UTC before formatting, so the text does not depend on
                // the local time zone.
                ctx.out << toJsonLine(QJsonObject{{QStringLiteral("id"), m.id},
                                                  {QStringLiteral("to"), m.to},
                                                  {QStringLiteral("subject"), m.subject},
                                                  {QStringLiteral("date"), m.date.toUTC().toString(Qt::ISODate)}})
                        << Qt::endl;
            }
            return int(Ok);
        }});
    commands.append({{"local", "mail", "show"}, "ID", "Print one outbox message as it was written.", {}, 1, 1,
        [](Context &ctx, const Args &a) {
            const QByteArray message = localAuth(ctx).mailMessage(a.positional[0]);
            // An empty message is taken to mean the id is unknown.
            if (message.isEmpty())
                throw Failure{QStringLiteral("no message %1").arg(a.positional[0])};
            // Flushed without an added newline, so the message is printed byte for byte as stored.
            ctx.out << QString::fromUtf8(message) << Qt::flush;
            return int(Ok);
        }});
    commands.append({{"local", "apply-code"}, "CODE",
        "Apply the one-time code of a verification or password-reset message and say what it\n"
        "did (\"EMAIL: address verified\" or \"EMAIL: password changed\"). A reset code needs\n"
        "the new password in --new-password-file.",
        {{"new-password-file", "FILE", "the new password (first line of FILE), for reset codes"}}, 1, 1,
        [](Context &ctx, const Args &a) {
            QString newPassword;
            // Without the option an empty password is passed, and applyCode decides whether the
            // code needed one.
            if (a.has("new-password-file"))
                newPassword = ctx.readPassword(a, QStringLiteral("new-password-file"));
            const auth::LocalAuth::AppliedCode applied = runSync(localAuth(ctx).applyCode(a.positional[0], newPassword));
            // passwordChanged selects between the two result lines named in the help text.
            ctx.out << applied.email << (applied.passwordChanged ? ": password changed" : ": address verified") << Qt::endl;
            return int(Ok);
        }});
}

} // namespace zuvek::cli
