#pragma once
// The small command framework of zuvekctl: a table of commands, each with its options,
// positional arguments and help; parsing; exit codes (0 ok, 1 failed, 2 usage).

#include "backend.h"
#include "docstore/offlinestore.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QTextStream>
#include <functional>
#include <memory>

namespace zuvek::cli {

enum Exit { Ok = 0, Failed = 1, Usage = 2 };

// A failure reported as one line on stderr with exit code 1.
struct Failure {
    QString message;
};
// A usage error: message, then the command's usage, exit code 2.
struct UsageError {
    QString message;
};

struct Option {
    QString name;      // without the leading dashes
    QString valueName; // empty for a flag
    QString help;
    bool repeatable = false;
};

struct Args {
    QStringList positional;
    QMap<QString, QStringList> options; // flags hold one empty string
    bool has(const QString &name) const { return options.contains(name); }
    QString value(const QString &name, const QString &fallback = {}) const
    {
        return options.contains(name) ? options.value(name).constLast() : fallback;
    }
};

class Context;

struct Command {
    QStringList words;  // e.g. {"doc", "get"}
    QString synopsis;   // e.g. "PATH"
    QString summary;
    QList<Option> options;
    int minArgs = 0;
    int maxArgs = 0; // -1: any number
    std::function<int(Context &, const Args &)> run;
};

// Shared state of one invocation: global options and the lazily opened backend.
class Context {
public:
    BackendOptions backendOptions;
    // --no-wait: writes on the cloud return once queued in the local cache (sent by
    // `zuvekctl sync`, the app or the next command).
    bool noWait = false;
    QTextStream out{stdout};
    QTextStream err{stderr};

    docstore::DocumentStore &store();
    // The store's local cache and write queue; null on the embedded backend.
    docstore::OfflineStore *offlineStore();
    // After a command: says on stderr what came from the cache or stayed queued.
    void reportOffline();
    auth::AuthService &auth();
    Backend &backend();

    // The password from --password-file, else one line from standard input (no echo on a terminal).
    QString readPassword(const Args &args, const QString &fileOption = QStringLiteral("password-file"),
                         const QString &prompt = QStringLiteral("Password: "));

private:
    std::unique_ptr<Backend> backend_;
    bool offlineReady_ = false;
};

// Registration of command groups (each defined in its own file).
void addDocCommands(QList<Command> &commands);
void addSyncCommands(QList<Command> &commands);
void addAccountCommands(QList<Command> &commands);
void addLocalCommands(QList<Command> &commands);
void addDeviceCommands(QList<Command> &commands);
void addUserDeviceCommands(QList<Command> &commands);
void addAdminUserCommands(QList<Command> &commands);
void addQrCommands(QList<Command> &commands);
void addSharingCommands(QList<Command> &commands);
void addAdminDeviceCommands(QList<Command> &commands);

int runCli(int argc, char **argv);

// Waits until the account service has restored its saved session (at most 10 s).
void awaitReady(auth::AuthService &a);
// The signed-in user of the command line; Failure when nobody is signed in.
auth::User requireUser(Context &ctx);
// The signed-in user, who must be an administrator; Failure with the app's refusal otherwise.
auth::User requireAdmin(Context &ctx);
// The user's link document for a device; Failure when the device is not in their list.
docstore::DocumentSnapshot requireLink(Context &ctx, const auth::User &user, const QString &code);
// Asks the question of one of the app's dialogs on the terminal (stderr): its title and
// text, then "Continue? [y/N]". True only for an explicit yes (y, yes; e, evet also count).
bool confirm(Context &ctx, const QString &title, const QString &text);
// A typed device code, trimmed and upper-cased; UsageError unless it is "ZUVEK-...".
QString deviceCodeArgument(const QString &typed);
// Creates an embedded account and its profile document as sign-up does (--admin also sets the role).
auth::User addUser(Context &ctx, const QString &email, const QString &password, const QString &name, bool admin, bool verified);

// JSON helpers shared by the commands.
QString toJsonLine(const class QJsonValue &v);
docstore::Value parseJsonValue(const QString &text, const QString &what); // throws UsageError

} // namespace zuvek::cli
