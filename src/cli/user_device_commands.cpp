// The signed-in user's devices: list, show, switch relays, link, unlink. They drive the
// same controllers as the screens, so rules and messages are the same.

#include "cli.h"
#include "messages.h"
#include "wait.h"

#include "ui/appayarlari.h"
#include "ui/services.h"
#include "devices/cihazdetaykontrol.h"
#include "devices/cihazeklekontrol.h"
#include "devices/cihazkartikontrol.h"
#include "data/device.h"
#include "data/link.h"
#include "data/paths.h"
#include "util/sync.h"

#include <QJsonArray>
#include <QJsonObject>

namespace zuvek::cli {

using namespace docstore;

// Follows the device document until its first snapshot arrived.
static void awaitFirstSnapshot(const devices::CihazIzleyici &device)
{
    // waitFor checks yuklendi() once before starting a loop, so an already loaded device returns
    // at once. Otherwise every degisti signal checks again until the default 10-second timeout,
    // after which this throws.
    if (!waitFor(device, &devices::CihazIzleyici::degisti, [&] { return device.yuklendi(); }))
        throw Failure{QStringLiteral("the device document could not be read")};
}

// Builds one JSON object for a link. The link document's id serves as the code, while name, access
// and owner come from readLink with its defaults. Online comes from the separate device snapshot,
// so a missing device document prints online false.
static QJsonObject linkJson(const DocumentSnapshot &link, const DocumentSnapshot &device)
{
    const data::DeviceLink entry = data::readLink(link);
    return {{QStringLiteral("kod"), link.id()},
            {QStringLiteral("isim"), entry.isim},
            {QStringLiteral("erisim"), entry.erisim},
            {QStringLiteral("sahip"), entry.sahip},
            {QStringLiteral("online"), data::isOnline(device)}};
}

// Exit status and line from a relay write's outcome.
static void relayOutcome(const QString &code, const QString &key, devices::CihazSonuc::Role outcome, const QString &error = {})
{
    // Yazildi is the only outcome that returns; every other one ends in a throw. Hata and
    // Kurulmadi fall out of the switch to the generic message, which adds sonHata when it is
    // non-empty.
    switch (outcome) {
    case devices::CihazSonuc::Role::Yazildi:
        return;
    case devices::CihazSonuc::Role::Cevrimdisi:
        throw Failure{QStringLiteral("%1 is offline: its relays cannot be switched").arg(code)};
    case devices::CihazSonuc::Role::Erisimsiz:
        throw Failure{QStringLiteral("%1 is not among your devices").arg(code)};
    case devices::CihazSonuc::Role::RoleYok:
        // An empty key marks the all-relays path, so the message speaks of the device having no
        // relays rather than naming one.
        throw Failure{key.isEmpty() ? QStringLiteral("%1 has no relays").arg(code) : QStringLiteral("%1 has no relay %2").arg(code, key)};
    case devices::CihazSonuc::Role::Hata:
    case devices::CihazSonuc::Role::Kurulmadi:
        break;
    }
    throw Failure{error.isEmpty() ? QStringLiteral("the relay could not be switched")
                                  : QStringLiteral("the relay could not be switched: %1").arg(error)};
}

void addUserDeviceCommands(QList<Command> &commands)
{
    // With both bounds at 0, the command takes no positional arguments.
    commands.append({{"devices"}, "", "List your devices (owned and shared) with online state and access, one JSON line each.", {}, 0, 0,
        [](Context &ctx, const Args &) {
            const auth::User user = requireUser(ctx);
            // Each link is followed by its own read of the device document, one get per device, in
            // the order the query returns the links.
            const QuerySnapshot links = runSync(ctx.store().query(Query(data::linksCol(user.uid))));
            for (const DocumentSnapshot &link : links.documents) {
                const DocumentSnapshot device = runSync(ctx.store().get(data::deviceDoc(link.id())));
                ctx.out << toJsonLine(linkJson(link, device)) << Qt::endl;
            }
            return int(Ok);
        }});
    commands.append({{"device", "show"}, "CODE", "Show one of your devices: online state, type and relays.", {}, 1, 1,
        [](Context &ctx, const Args &a) {
            const auth::User user = requireUser(ctx);
            const QString code = deviceCodeArgument(a.positional[0]);
            // The link snapshot read here is reused for the printed link fields; the watcher is
            // built only afterwards.
            const DocumentSnapshot link = requireLink(ctx, user, code);
            devices::CihazIzleyici device;
            // The services get no settings or route, unlike link and unlink, which pass the ones
            // from Messages.
            ui::Services servisler(&ctx.store(), &ctx.auth(), nullptr, nullptr);
            device.setServisler(&servisler);
            device.setKod(code);
            // The first snapshot has to arrive before snapshot(), cihazTipi() and roleler() are
            // read. A timeout throws Failure, and nothing is printed.
            awaitFirstSnapshot(device);
            QJsonObject o = linkJson(link, device.snapshot());
            o.insert(QStringLiteral("tip"), device.cihazTipi());
            QJsonArray relays;
            for (const devices::Role &r : device.roleler())
                relays.append(QJsonObject{{QStringLiteral("anahtar"), r.anahtar}, {QStringLiteral("ad"), r.ad}, {QStringLiteral("acik"), r.acik}});
            o.insert(QStringLiteral("roleler"), relays);
            ctx.out << toJsonLine(o) << Qt::endl;
            return int(Ok);
        }});
    commands.append({{"relay"}, "CODE [KEY] on|off",
        "Switch one relay (relay CODE role_1 on), or all relays with --all after the same\n"
        "warning as the app (--yes answers it). Refused while the device is offline.",
        {{"all", "", "switch every relay of the device"}, {"yes", "", "confirm the all-relays warning"}}, 2, 3,
        [](Context &ctx, const Args &a) {
            const bool all = a.has("all");
            // With --all there must be exactly two positionals (CODE state); without it there must
            // be three (CODE KEY state). "relay X on --all" passes, while "relay X role_1 on
            // --all" is refused.
            if (all != (a.positional.size() == 2))
                throw UsageError{all ? QStringLiteral("with --all give CODE on|off") : QStringLiteral("give CODE KEY on|off, or --all")};
            // The state is always the last positional and is compared without case, so "ON" is
            // accepted; the error message echoes the text as it was typed.
            const QString state = a.positional.last().toLower();
            if (state != QLatin1String("on") && state != QLatin1String("off"))
                throw UsageError{QStringLiteral("the state is on or off, not \"%1\"").arg(a.positional.last())};
            const bool value = state == QLatin1String("on");
            const auth::User user = requireUser(ctx);
            const QString code = deviceCodeArgument(a.positional[0]);
            // The returned snapshot is not used; the call only runs before the controller is
            // built.
            requireLink(ctx, user, code);

            devices::CihazDetayKontrol detail;
            ui::Services servisler(&ctx.store(), &ctx.auth(), nullptr, nullptr);
            detail.setServisler(&servisler);
            detail.setKod(code);
            // Waits on the controller's own device watcher, so online() and the relays are known
            // on both paths.
            awaitFirstSnapshot(*detail.cihaz());
            if (all) {
                // Refused before the warning when the controller would refuse anyway.
                if (!detail.cihaz()->online())
                    relayOutcome(code, QString(), devices::CihazSonuc::Role::Cevrimdisi);
                ui::AppAyarlari ayarlar(nullptr);
                // --yes skips the prompt entirely. The title and text keys come from the
                // controller and depend on the on or off value, and a locally built AppAyarlari
                // translates them.
                if (!a.has("yes") && !confirm(ctx, ayarlar.t(devices::CihazDetayKontrol::uyariBaslikAnahtari(value)),
                                              ayarlar.t(devices::CihazDetayKontrol::uyariMetinAnahtari(value))))
                    throw Failure{QStringLiteral("cancelled; nothing was written")};
                // The whole switch is one call, and its outcome and sonHata go through
                // relayOutcome just as a single relay's do.
                const devices::CihazSonuc::Role outcome = runSync(detail.tumunuDegistirAsync(value));
                relayOutcome(code, QString(), outcome, detail.sonHata());
                return int(Ok);
            }
            // The key is passed exactly as typed; unlike the state, its case is not changed.
            const QString key = a.positional[1];
            const devices::CihazSonuc::Role outcome = runSync(detail.roleDegistirAsync(key, value));
            relayOutcome(code, key, outcome, detail.sonHata());
            return int(Ok);
        }});
    commands.append({{"link"}, "CODE", "Look a registered device up and link it to your account as its owner.",
        {{"name", "NAME", "your name for the device (required)"}}, 1, 1,
        [](Context &ctx, const Args &a) {
            // --name is checked before requireUser, so this usage error comes before any sign-in
            // check.
            if (!a.has("name"))
                throw UsageError{QStringLiteral("--name NAME is required")};
            requireUser(ctx);
            Messages m;
            devices::CihazEkleKontrol k;
            // The services take their settings and route from Messages. After each step, m.last()
            // is read so that the controller's own message becomes the printed line or the failure
            // text.
            ui::Services servisler(&ctx.store(), &ctx.auth(), m.settings(), m.route());
            k.setServisler(&servisler);
            k.kapatmaGecikmesiMs = 0;
            // The code goes in through the kod property exactly as typed, without
            // deviceCodeArgument, so the controller's own lookup judges its form.
            k.setProperty("kod", a.positional[0]);
            // Any result other than Bulundu stops before linking, and the last message becomes the
            // failure text.
            if (runSync(k.koduAraAsync()) != devices::CihazSonuc::Arama::Bulundu)
                throw Failure{m.last()};
            ctx.out << m.last() << Qt::endl;
            k.setProperty("isim", a.value("name"));
            if (runSync(k.cihaziBaglaAsync()) != devices::CihazSonuc::Baglama::Baglandi)
                throw Failure{m.last()};
            ctx.out << m.last() << Qt::endl;
            return int(Ok);
        }});
    commands.append({{"unlink"}, "CODE",
        "Remove a device from your list: as its owner this frees the device; for a shared\n"
        "device it removes only your own access. Asks as the app does unless --yes.",
        {{"yes", "", "answer the question"}}, 1, 1,
        [](Context &ctx, const Args &a) {
            const auth::User user = requireUser(ctx);
            const QString code = deviceCodeArgument(a.positional[0]);
            const DocumentSnapshot link = requireLink(ctx, user, code);
            Messages m;
            // --yes skips the question, which takes its title and text from the cihaz_sil and
            // cihaz_sil_onay messages.
            if (!a.has("yes") && !confirm(ctx, m.text(QStringLiteral("cihaz_sil")), m.text(QStringLiteral("cihaz_sil_onay"))))
                throw Failure{QStringLiteral("cancelled; nothing was removed")};
            devices::CihazKartiKontrol k;
            ui::Services servisler(&ctx.store(), &ctx.auth(), m.settings(), m.route());
            k.setServisler(&servisler);
            // The link's sahip value is passed to cihazSilAsync; an absent sahip_mi reads as owner
            // because of the readLink default.
            const data::DeviceLink entry = data::readLink(link);
            const devices::CihazSonuc::Silme outcome = runSync(k.cihazSilAsync(code, entry.sahip));
            // Every message shown during the removal is printed and flushed before the outcome is
            // judged, so it appears even when the command fails.
            for (const QString &text : m.shown())
                ctx.out << text << '\n';
            ctx.out.flush();
            // Only Silindi counts as success; every other outcome fails with one generic message.
            if (outcome != devices::CihazSonuc::Silme::Silindi)
                throw Failure{QStringLiteral("the device could not be removed")};
            return int(Ok);
        }});
}

} // namespace zuvek::cli
