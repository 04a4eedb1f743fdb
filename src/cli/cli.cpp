/*
 * Runs one zuvekctl invocation. runCli picks a core or GUI application and gathers the command
 * table from the group registrars. It takes the global options out of the arguments wherever they
 * stand, matches the longest command whose words start what remains, checks that command's options
 * and positional arguments against its table entry, and runs it. Context holds the state the
 * commands share: its backend opens on the first call to backend(), and store() prepares an
 * offline store once. Thrown Failure, UsageError, auth, store or std::exception errors become one
 * message on stderr and exit code 1 or 2.
 */
#include "cli.h"
#include "messages.h"

#include "auth/autherror.h"
#include "data/paths.h"
#include "docstore/storeerror.h"
#include "ui/appayarlari.h"
#include "ui/operation.h"
#include "util/sync.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QFile>
#include <cstdio>
#include <termios.h>
#include <unistd.h>

namespace zuvek::cli {

// Opens the backend on the first call and returns the same one afterwards, so a run that never
// calls backend() never opens it. A BackendError becomes a Failure, so runCli reports it as one
// line with exit code 1.
Backend &Context::backend()
{
    if (!backend_) {
        try {
            backend_ = std::make_unique<Backend>(openBackend(backendOptions));
        } catch (const BackendError &e) {
            throw Failure{QString::fromStdString(e.what())};
        }
    }
    return *backend_;
}

docstore::DocumentStore &Context::store()
{
    Backend &b = backend();
    // offlineReady_ limits the setup below to the first call that finds an offline store; later
    // calls just return the store. Every store access goes through here, so --no-wait is in force
    // before any command writes.
    if (auto *offline = dynamic_cast<docstore::OfflineStore *>(b.store.get()); offline && !offlineReady_) {
        offlineReady_ = true;
        offline->setWritesReturnWhenQueued(noWait);
        // The signed-in user's cache opens once the saved session is read.
        awaitReady(*b.auth);
    }
    return *b.store;
}

docstore::OfflineStore *Context::offlineStore()
{
    return dynamic_cast<docstore::OfflineStore *>(&store());
}

// Reads backend_ directly instead of calling backend() or store(), so reporting never opens a
// backend. Without an opened backend, or with a store that is not an OfflineStore, nothing is
// printed.
void Context::reportOffline()
{
    if (!backend_)
        return;
    auto *offline = dynamic_cast<docstore::OfflineStore *>(backend_->store.get());
    if (!offline)
        return;
    if (offline->answeredFromCache())
        err << "zuvekctl: the service could not be reached: shown from the local cache (the last state seen)" << Qt::endl;
    // The queue count is mentioned only under --no-wait, where writes return while still queued.
    if (const int queued = offline->unsentWrites(); queued > 0 && noWait)
        err << "zuvekctl: " << queued << (queued == 1 ? " write" : " writes")
            << " queued, not sent yet (zuvekctl sync sends the queue)" << Qt::endl;
}
auth::AuthService &Context::auth() { return *backend().auth; }

// Reads from the file named by fileOption when that option was given; otherwise reads one line
// from standard input.
QString Context::readPassword(const Args &args, const QString &fileOption, const QString &prompt)
{
    if (args.has(fileOption)) {
        QFile f(args.value(fileOption));
        if (!f.open(QIODevice::ReadOnly))
            throw Failure{QStringLiteral("cannot read %1: %2").arg(f.fileName(), f.errorString())};
        QString text = QString::fromUtf8(f.readAll());
        // The first line is the password; a trailing newline is not part of it.
        return text.section(QLatin1Char('\n'), 0, 0).remove(QLatin1Char('\r'));
    }
    // Echo and the prompt are handled only on a terminal; piped input is read as it comes, with no
    // prompt.
    const bool tty = ::isatty(STDIN_FILENO);
    termios saved{};
    if (tty) {
        err << prompt << Qt::flush;
        // The saved settings are put back after the read in every case, so echo returns even after
        // an empty line or end of input.
        tcgetattr(STDIN_FILENO, &saved);
        termios quiet = saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    }
    QByteArray line;
    int c;
    // Reads byte by byte up to a newline or end of input; a last line without a newline is still
    // returned, and empty input gives an empty password.
    while ((c = std::getchar()) != EOF && c != '\n')
        line.append(char(c));
    if (tty) {
        tcsetattr(STDIN_FILENO, TCSANOW, &saved);
        err << "\n" << Qt::flush;
    }
    // Drops one trailing carriage return of a CRLF line ending.
    if (line.endsWith('\r'))
        line.chop(1);
    return QString::fromUtf8(line);
}

// runSync lets a store error reach runCli as a StoreError; only a missing link document becomes a
// Failure here.
docstore::DocumentSnapshot requireLink(Context &ctx, const auth::User &user, const QString &code)
{
    const docstore::DocumentSnapshot link = runSync(ctx.store().get(data::linkDoc(user.uid, code)));
    if (!link.exists)
        throw Failure{QStringLiteral("%1 is not in your device list").arg(code)};
    return link;
}

// The question goes to stderr so stdout stays free for command output. At most 63 characters of
// the answer are read, and end of input or a read error counts as no. The answer is trimmed and
// lower-cased first, so "Yes " counts as yes.
bool confirm(Context &ctx, const QString &title, const QString &text)
{
    ctx.err << title << "\n" << text << "\nContinue? [y/N] " << Qt::flush;
    char buffer[64] = {};
    if (!std::fgets(buffer, sizeof buffer, stdin))
        return false;
    const QString answer = QString::fromUtf8(buffer).trimmed().toLower();
    return answer == QLatin1String("y") || answer == QLatin1String("yes") || answer == QLatin1String("e") || answer == QLatin1String("evet");
}

// The sign-in check comes first, so a signed-out user gets that failure rather than a role error.
// An Unknown answer is reported with the role check's error; every answer other than Unknown and
// No passes.
auth::User requireAdmin(Context &ctx)
{
    const auth::User user = requireUser(ctx);
    const ui::RoleCheck role = runSync(ui::checkAdmin(ctx.store(), ctx.auth()));
    if (role.answer == ui::RoleCheck::Unknown)
        throw Failure{QStringLiteral("the role could not be read: ") + role.error};
    if (role.answer == ui::RoleCheck::No)
        throw Failure{Messages().text(QStringLiteral("yonetici_yetkisi_gerekli"))};
    return user;
}

// Used only for help output; runCli's own loop recognises these options. -h and --list-commands
// are accepted there but not listed here.
static const QList<Option> globalOptions = {
    {QStringLiteral("data-dir"), QStringLiteral("DIR"), QStringLiteral("data folder of the embedded backend (default: $ZUVEK_DATA_DIR or the per-user data folder)")},
    {QStringLiteral("backend"), QStringLiteral("NAME"), QStringLiteral("local (default) or firebase")},
    {QStringLiteral("config"), QStringLiteral("FILE"), QStringLiteral("cloud configuration (JSON) for --backend firebase")},
    {QStringLiteral("no-wait"), QString(), QStringLiteral("cloud: leave writes queued in the local cache and return (zuvekctl sync sends them)")},
    {QStringLiteral("help"), QString(), QStringLiteral("show help")},
    {QStringLiteral("version"), QString(), QStringLiteral("print the version")},
};

// Builds the words, then each option with its value name, then the synopsis, e.g. "zuvekctl doc
// list [--where FIELD==JSON] [--order-desc FIELD] [--limit N] COLLECTION".
static QString usageLine(const Command &c)
{
    QString line = QStringLiteral("zuvekctl ") + c.words.join(QLatin1Char(' '));
    for (const Option &o : c.options)
        line += QStringLiteral(" [--%1%2]").arg(o.name, o.valueName.isEmpty() ? QString() : QLatin1Char(' ') + o.valueName);
    if (!c.synopsis.isEmpty())
        line += QLatin1Char(' ') + c.synopsis;
    return line;
}

static void printOptions(QTextStream &s, const QList<Option> &options)
{
    for (const Option &o : options) {
        const QString head = QStringLiteral("  --%1%2").arg(o.name, o.valueName.isEmpty() ? QString() : QLatin1Char(' ') + o.valueName);
        // Pads the option column to 28 characters. A longer head is not cut; it pushes its help
        // text to the right.
        s << head.leftJustified(28) << ' ' << o.help << '\n';
    }
}

static void printCommandHelp(QTextStream &s, const Command &c)
{
    s << "Usage: " << usageLine(c) << "\n\n" << c.summary << "\n";
    if (!c.options.isEmpty()) {
        s << "\nOptions:\n";
        printOptions(s, c.options);
    }
    s << "\nGlobal options:\n";
    printOptions(s, globalOptions);
}

// Lists only commands whose words start with prefix, so an empty prefix lists all of them. Only
// the first line of each summary is shown.
static void printGroupHelp(QTextStream &s, const QList<Command> &commands, const QStringList &prefix)
{
    s << "Usage: zuvekctl " << (prefix.isEmpty() ? QString() : prefix.join(QLatin1Char(' ')) + QLatin1Char(' '))
      << "COMMAND [ARGS] [OPTIONS]\n\nCommands:\n";
    for (const Command &c : commands) {
        if (c.words.mid(0, prefix.size()) != prefix)
            continue;
        const QString head = QStringLiteral("  ") + c.words.join(QLatin1Char(' ')) + (c.synopsis.isEmpty() ? QString() : QLatin1Char(' ') + c.synopsis);
        s << head.leftJustified(40) << ' ' << c.summary.section(QLatin1Char('\n'), 0, 0) << '\n';
    }
    s << "\nGlobal options:\n";
    printOptions(s, globalOptions);
    s << "\nEvery command takes --help. Exit status: 0 ok, 1 failed, 2 usage error.\n";
}

// Whether the command draws text (the label sheets), which needs the fonts of a GUI
// application; it runs on the offscreen platform, so no display is needed. Every other
// command starts as a core application.
static bool drawsText(int argc, char **argv)
{
    // Looks at every raw argument, not only the command words, because the application type must
    // be chosen before any Qt argument handling exists. A --labels option anywhere therefore also
    // selects the GUI application.
    for (int i = 1; i < argc; ++i) {
        const QByteArray a(argv[i]);
        if (a == "labels" || a == "--labels" || a.startsWith("--labels="))
            return true;
    }
    return false;
}

int runCli(int argc, char **argv)
{
    std::unique_ptr<QCoreApplication> application;
    if (drawsText(argc, argv)) {
        // Set before QGuiApplication is constructed, since the platform is chosen during
        // construction.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // The platform's start-up remarks (a missing runtime folder, say) are no concern of
        // a command that only draws into a file.
        const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
            // Only critical and fatal messages get through, written straight to stderr.
            if (type != QtDebugMsg && type != QtInfoMsg && type != QtWarningMsg)
                std::fprintf(stderr, "%s\n", qPrintable(text));
        });
        application = std::make_unique<QGuiApplication>(argc, argv);
        // The previous handler returns right after construction, so only start-up messages are
        // filtered.
        qInstallMessageHandler(previous);
    } else {
        application = std::make_unique<QCoreApplication>(argc, argv);
    }
    QCoreApplication &app = *application;
    // Qt derives its per-user settings and standard folders from these names, so they are set
    // before any backend is opened.
    QCoreApplication::setOrganizationName(QStringLiteral("Zuvek"));
    QCoreApplication::setApplicationName(QStringLiteral("zuvek"));

    // Registration order is the order --list-commands and group help print. Matching takes the
    // longest match, so order only decides between commands with identical words, and the first
    // registered wins.
    QList<Command> commands;
    addAccountCommands(commands);
    addDocCommands(commands);
    addSyncCommands(commands);
    addLocalCommands(commands);
    addDeviceCommands(commands);
    addUserDeviceCommands(commands);
    addAdminUserCommands(commands);
    addQrCommands(commands);
    addSharingCommands(commands);
    addAdminDeviceCommands(commands);

    Context ctx;
    ctx.backendOptions.client = QStringLiteral("cli");
    QStringList raw = app.arguments().mid(1);

    // Split words (leading non-option arguments) from the rest, taking global options anywhere.
    QStringList words;
    QStringList rest;
    bool help = false;
    // Global options are taken out wherever they stand, even after the command words or a "--".
    // Everything else, including the command's own options, goes to rest in its original order.
    // Help is only noted here, so "doc get --help" can still find its command.
    for (int i = 0; i < raw.size(); ++i) {
        const QString &a = raw[i];
        // Consumes the next argument as the value; returns false when none is left.
        auto takeValue = [&](QString &target) -> bool {
            if (i + 1 >= raw.size())
                return false;
            target = raw[++i];
            return true;
        };
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            help = true;
        } else if (a == QLatin1String("--version")) {
            // --version and --list-commands answer at once, before any command lookup, and ignore
            // the rest of the line.
            ctx.out << "zuvekctl " << ui::AppAyarlari::surum() << Qt::endl;
            return Ok;
        } else if (a == QLatin1String("--list-commands")) {
            // One command per line, for the shell's completion.
            for (const Command &c : commands)
                ctx.out << c.words.join(QLatin1Char(' ')) << '\n';
            ctx.out.flush();
            return Ok;
        } else if (a == QLatin1String("--no-wait")) {
            ctx.noWait = true;
        } else if (a == QLatin1String("--data-dir") || a == QLatin1String("--backend") || a == QLatin1String("--config")) {
            QString value;
            if (!takeValue(value)) {
                ctx.err << "zuvekctl: " << a << " needs a value\n";
                return Usage;
            }
            // Given twice, the last value wins.
            if (a == QLatin1String("--data-dir")) ctx.backendOptions.dataDir = value;
            else if (a == QLatin1String("--backend")) ctx.backendOptions.backend = value;
            else ctx.backendOptions.configFile = value;
        } else {
            rest.append(a);
        }
    }

    // Find the longest command whose words begin the argument list.
    const Command *found = nullptr;
    // Compares the first words.size() entries of rest with each command's words. The longest match
    // wins, so a command whose words extend another's takes precedence.
    for (const Command &c : commands) {
        if (rest.mid(0, c.words.size()) == c.words && (!found || c.words.size() > found->words.size()))
            found = &c;
    }
    if (!found) {
        // A group prefix ("doc", "local mail") or nothing: list what exists there.
        QStringList prefix;
        // Grows the prefix word by word while some command still starts with it, stopping at the
        // first option or unknown word. For example, "doc frob" stops at {"doc"} and lists the doc
        // commands.
        for (const QString &w : rest) {
            if (w.startsWith(QLatin1Char('-')))
                break;
            QStringList candidate = prefix;
            candidate.append(w);
            bool known = false;
            for (const Command &c : commands)
                known = known || c.words.mid(0, candidate.size()) == candidate;
            if (!known)
                break;
            prefix = candidate;
        }
        // With --help the listing goes to stdout with exit 0; otherwise the same listing goes to
        // stderr after the error, with exit 2.
        if (help) {
            printGroupHelp(ctx.out, commands, prefix);
            return Ok;
        }
        if (rest.isEmpty())
            ctx.err << "zuvekctl: missing command\n";
        else
            ctx.err << "zuvekctl: unknown command \"" << rest.join(QLatin1Char(' ')) << "\"\n";
        printGroupHelp(ctx.err, commands, prefix);
        return Usage;
    }
    words = found->words;
    if (help) {
        printCommandHelp(ctx.out, *found);
        return Ok;
    }

    Args args;
    try {
        const QStringList tail = rest.mid(words.size());
        bool onlyPositional = false;
        for (int i = 0; i < tail.size(); ++i) {
            const QString &a = tail[i];
            // After a "--", every argument is positional, so a value starting with dashes can be
            // passed as one.
            if (!onlyPositional && a == QLatin1String("--")) {
                onlyPositional = true;
                continue;
            }
            if (!onlyPositional && a.startsWith(QLatin1String("--"))) {
                QString name = a.mid(2), value;
                // --name=value splits at the first '=': "--where=a==1" gives name "where" and
                // value "a==1".
                const qsizetype eq = name.indexOf(QLatin1Char('='));
                const bool inlineValue = eq >= 0;
                if (inlineValue) {
                    value = name.mid(eq + 1);
                    name = name.left(eq);
                }
                auto opt = std::find_if(found->options.cbegin(), found->options.cend(), [&](const Option &o) { return o.name == name; });
                if (opt == found->options.cend())
                    throw UsageError{QStringLiteral("unknown option --%1").arg(name)};
                // A value option without '=' takes the next argument whatever it looks like, even
                // one starting with dashes. A flag written with '=' is refused.
                if (!opt->valueName.isEmpty() && !inlineValue) {
                    if (i + 1 >= tail.size())
                        throw UsageError{QStringLiteral("--%1 needs a value (%2)").arg(name, opt->valueName)};
                    value = tail[++i];
                } else if (opt->valueName.isEmpty() && inlineValue) {
                    throw UsageError{QStringLiteral("--%1 takes no value").arg(name)};
                }
                // Repeatable options collect every value in order; flags store an empty string so
                // has() sees them.
                if (args.options.contains(name) && !opt->repeatable)
                    throw UsageError{QStringLiteral("--%1 given twice").arg(name)};
                args.options[name].append(value);
                continue;
            }
            args.positional.append(a);
        }
        // Counts are checked only after every option is read, so options may stand before, between
        // or after the positional arguments.
        if (args.positional.size() < found->minArgs)
            throw UsageError{QStringLiteral("missing argument (%1)").arg(found->synopsis)};
        // A maxArgs of -1 lifts the upper bound. The message names the first extra argument; with
        // maxArgs 1 that is the second positional.
        if (found->maxArgs >= 0 && args.positional.size() > found->maxArgs)
            throw UsageError{QStringLiteral("unexpected argument \"%1\"").arg(args.positional.value(found->maxArgs))};
        // The offline report follows a normal return; for a StoreError it is printed in that
        // handler, and other failures skip it.
        const int status = found->run(ctx, args);
        ctx.reportOffline();
        return status;
    } catch (const UsageError &e) {
        // found is set here, because the try block is reached only after a command matched.
        ctx.err << "zuvekctl: " << e.message << "\nUsage: " << usageLine(*found) << "\n(see zuvekctl "
                << words.join(QLatin1Char(' ')) << " --help)\n";
        return Usage;
    } catch (const Failure &e) {
        ctx.err << "zuvekctl: " << e.message << "\n";
        return Failed;
    } catch (const auth::AuthError &e) {
        ctx.err << "zuvekctl: " << e.code() << ": " << e.message() << "\n";
        return Failed;
    } catch (const docstore::StoreError &e) {
        // Printed before the error, so the user sees first whether cached data or queued writes
        // were involved.
        ctx.reportOffline();
        ctx.err << "zuvekctl: " << e.code() << ": " << e.message() << "\n";
        return Failed;
    } catch (const std::exception &e) {
        ctx.err << "zuvekctl: " << e.what() << "\n";
        return Failed;
    }
}

} // namespace zuvek::cli
