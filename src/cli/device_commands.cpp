// zuvekctl device simulate, zuvekctl demo.

#include "cli.h"
#include "simulator.h"

#include "auth/autherror.h"
#include "data/device.h"
#include "data/paths.h"
#include "data/demo.h"
#include "data/sequences.h"
#include "auth/local/localauth.h"
#include "util/signalwatcher.h"
#include "util/sync.h"

#include <QCoreApplication>
#include <memory>
#include <vector>

namespace zuvek::cli {

using namespace docstore;

// Stops the simulators one after another, awaiting each stop(), and only then ends the event loop
// with Ok. Every stop therefore completes before exec() returns in simulate.
static QCoro::Task<> stopAll(std::vector<std::unique_ptr<DeviceSimulator>> &sims)
{
    for (auto &s : sims)
        co_await s->stop();
    QCoreApplication::exit(Ok);
}

// deviceCodeArgument normalises each code, so differently typed forms of one code count once;
// first-seen order is kept.
static int simulate(Context &ctx, const Args &a)
{
    QStringList codes;
    for (const QString &typed : a.positional) {
        const QString code = deviceCodeArgument(typed);
        if (!codes.contains(code))
            codes.append(code);
    }
    if (codes.isEmpty() && !a.has("all"))
        throw UsageError{QStringLiteral("name at least one device code, or --all")};
    if (a.has("password-file") && !a.has("account"))
        throw UsageError{QStringLiteral("--password-file goes with --account")};

    // Changing client and keepSession has effect only because the backend is not opened yet. The
    // options are read by the first backend() call, which ctx.auth() makes in the awaitReady line.
    // The password is read before that.
    if (a.has("account")) {
        // The controller's own account, signed in for this run only: the command line's saved
        // sign-in stays as it is, and nothing of this one is kept.
        const QString password = ctx.readPassword(a);
        ctx.backendOptions.client = QStringLiteral("simulator");
        ctx.backendOptions.keepSession = false;
        awaitReady(ctx.auth());
        runSync(ctx.auth().signIn(a.value("account"), password));
    }

    DocumentStore &store = ctx.store();
    std::vector<std::unique_ptr<DeviceSimulator>> sims;
    // Both the named codes and the --all listener start simulators through here, so a device that
    // is named and also listed runs once.
    auto startOne = [&](const QString &code) {
        for (const auto &s : sims)
            if (s->code() == code)
                return;
        sims.push_back(std::make_unique<DeviceSimulator>(store, code, ctx.out));
        sims.back()->start();
    };
    for (const QString &code : codes)
        startOne(code);

    // --all follows the device collection: every registered device, also ones added later.
    Subscription all;
    if (a.has("all")) {
        // Each snapshot lists the whole collection, and startOne skips running codes, so only
        // newly registered devices start.
        all = store.listen(
            Query(data::devicesCol()),
            [&](const QuerySnapshot &s) {
                for (const DocumentSnapshot &d : s.documents)
                    startOne(d.id());
            },
            [&](const docstore::StoreError &e) {
                // A controller's own account may read only its device: say why nothing follows.
                ctx.err << "zuvekctl: the device list cannot be followed: " << e.message() << Qt::endl;
            });
    }

    SignalWatcher sigWatch;
    bool stopping = false;
    // A second signal while stopping is ignored, so stopAll never runs twice over the same vector.
    // all.reset() drops the listener first, so no simulator is added while they are being stopped.
    QObject::connect(&sigWatch, &SignalWatcher::terminationRequested, qApp, [&] {
        if (stopping)
            return;
        stopping = true;
        all.reset();
        // The task is started and not awaited; it ends the event loop itself when every simulator
        // has stopped.
        stopAll(sims);
    });
    return QCoreApplication::exec();
}

static int controllerAccount(Context &ctx, const Args &a)
{
    const QString code = deviceCodeArgument(a.positional[0]);
    const bool clear = a.has("clear");
    // Exactly one of a UID or --clear is required: comparing clear with "a second argument was
    // given" rejects both and neither.
    if (clear == (a.positional.size() > 1))
        throw UsageError{QStringLiteral("give the controller's UID, or --clear")};
    const QString uid = clear ? QString() : a.positional[1].trimmed();
    // The UID is trimmed before the check, and the error quotes it as typed.
    if (!clear && !data::isDocumentId(uid))
        throw UsageError{QStringLiteral("\"%1\" is not a user id").arg(a.positional[1])};
    // The arguments are checked before the admin check, so usage errors show even for a
    // non-administrator. Clearing writes an empty uid.
    requireAdmin(ctx);
    runSync(data::setControllerAccount(ctx.store(), code, uid));
    if (clear)
        ctx.out << code << ": no controller account" << Qt::endl;
    else
        ctx.out << code << ": controller account " << uid << Qt::endl;
    return Ok;
}

static int demo(Context &ctx, const Args &)
{
    // The cast is tried only on the local backend; elsewhere, or when the account service is not a
    // LocalAuth, the command fails.
    auth::LocalAuth *accounts = nullptr;
    if (ctx.backendOptions.backend == QLatin1String("local"))
        accounts = qobject_cast<auth::LocalAuth *>(&ctx.auth());
    if (!accounts)
        throw Failure{QStringLiteral("demo data is for the embedded backend only")};
    const data::DemoData demo = runSync(data::seedDemo(ctx.store(), *accounts));
    // A repeated run reports the backend and prints no passwords.
    if (!demo.seeded) {
        ctx.out << "The demo data is already in place in " << ctx.backend().description << "; nothing changed." << Qt::endl;
        return Ok;
    }
    ctx.out << "Demo data seeded in " << ctx.backend().description << ":\n";
    for (const data::DemoAccount &a : demo.accounts)
        ctx.out << "  " << (a.admin ? "administrator  " : "user           ") << a.email << "  password: " << a.password << "\n";
    ctx.out << "  devices        ZUVEK-1001 \"Salon\" and ZUVEK-1002 \"Bahçe\" linked to " << demo.accounts[1].email
            << "; ZUVEK-1003 free to link\n"
            << "The passwords are shown only this once; note them now." << Qt::endl;
    return Ok;
}

void addDeviceCommands(QList<Command> &commands)
{
    // An empty value name marks an option as a flag. Counts 0 and -1 allow any number of codes,
    // since --all may stand alone.
    commands.append({{"device", "simulate"}, "CODE...",
        "Run relay controller simulators: each reports itself online, follows the relay\n"
        "states and prints every change with the time, and reports offline when stopped\n"
        "(Ctrl+C or SIGTERM). A device whose document does not exist yet is waited for.\n"
        "On the cloud a controller acts as its own account (see device controller-account):\n"
        "--account signs it in for this run, the password read from standard input or\n"
        "--password-file; without it the command line's signed-in user is used.",
        {{"all", "", "also simulate every registered device, including ones registered later"},
         {"account", "EMAIL", "sign in as the controller's account for this run"},
         {"password-file", "FILE", "the account's password (first line of FILE)"}},
        0, -1, simulate});
    commands.append({{"device", "controller-account"}, "CODE [UID]",
        "Name the account a relay controller signs in with (administrators): that account\n"
        "may read the device and report its online state, nothing else. --clear removes it.",
        {{"clear", "", "remove the device's controller account"}}, 1, 2, controllerAccount});
    commands.append({{"demo"}, "",
        "Seed the embedded backend once with an administrator, a user (random passwords,\n"
        "printed once) and a few devices. A second run changes nothing.",
        {}, 0, 0, demo});
}

} // namespace zuvek::cli
