// zuvekctl login / logout / whoami: the command line's own signed-in user.

#include "cli.h"

#include "util/sync.h"

#include <QEventLoop>
#include <QTimer>

#include <QJsonObject>

namespace zuvek::cli {

static QJsonObject userJson(const auth::User &u)
{
    return {{QStringLiteral("uid"), u.uid},
            {QStringLiteral("email"), u.email},
            {QStringLiteral("displayName"), u.displayName},
            {QStringLiteral("photoUrl"), u.photoUrl},
            {QStringLiteral("emailVerified"), u.emailVerified}};
}

// Waits until the service has restored its saved session.
static void awaitReady(auth::AuthService &a)
{
    if (a.isReady())
        return;
    QEventLoop loop;
    QObject::connect(&a, &auth::AuthService::authStateChanged, &loop, &QEventLoop::quit);
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
}

auth::User requireUser(Context &ctx)
{
    awaitReady(ctx.auth());
    const auto user = ctx.auth().currentUser();
    if (!user)
        throw Failure{QStringLiteral("not signed in (zuvekctl login EMAIL)")};
    return *user;
}

void addAccountCommands(QList<Command> &commands)
{
    commands.append({{"login"}, "EMAIL",
        "Sign in; the password is read from standard input or --password-file.\n"
        "A refused sign-in prints the service's error code.",
        {{"password-file", "FILE", "read the password from the first line of FILE"}}, 1, 1,
        [](Context &ctx, const Args &a) {
            const QString password = ctx.readPassword(a);
            awaitReady(ctx.auth());
            const auth::User u = runSync(ctx.auth().signIn(a.positional[0], password));
            ctx.out << toJsonLine(userJson(u)) << Qt::endl;
            return int(Ok);
        }});
    commands.append({{"logout"}, "", "Sign out.", {}, 0, 0,
        [](Context &ctx, const Args &) {
            awaitReady(ctx.auth());
            runSync(ctx.auth().signOut());
            return int(Ok);
        }});
    commands.append({{"whoami"}, "", "Print the signed-in user as JSON (exit 1 when nobody is signed in).", {}, 0, 0,
        [](Context &ctx, const Args &) {
            const auth::User u = requireUser(ctx);
            runSync(ctx.auth().reload());
            ctx.out << toJsonLine(userJson(ctx.auth().currentUser().value_or(u))) << Qt::endl;
            return int(Ok);
        }});
}

} // namespace zuvek::cli
