// The signed-in user's devices: list, show, switch relays, link, unlink. They drive the
// same controllers as the screens, so rules and messages are the same.

#include "cli.h"

#include "app/appayarlari.h"
#include "app/snack.h"
#include "cihazdetaykontrol.h"
#include "cihazeklekontrol.h"
#include "cihazkartikontrol.h"
#include "data/device.h"
#include "data/paths.h"
#include "util/sync.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QEventLoop>
#include <QTimer>
#include <cstdio>

namespace zuvek::cli {

using namespace docstore;

// The user's link document for a device; Failure when the device is not in their list.
static DocumentSnapshot requireLink(Context &ctx, const auth::User &user, const QString &code)
{
    const DocumentSnapshot link = runSync(ctx.store().get(data::linkDoc(user.uid, code)));
    if (!link.exists)
        throw Failure{QStringLiteral("%1 cihaz listenizde yok").arg(code)};
    return link;
}

// Follows the device document until its first snapshot arrived.
static void awaitFirstSnapshot(devices::CihazIzleyici &device)
{
    QEventLoop loop;
    QObject::connect(&device, &devices::CihazIzleyici::degisti, &loop, &QEventLoop::quit);
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    if (!device.yuklendi())
        loop.exec();
    if (!device.yuklendi())
        throw Failure{QStringLiteral("the device document could not be read")};
}

static QString access(const DocumentSnapshot &link)
{
    const Value v = link.get(data::f::erisim);
    return v.isString() ? v.toString() : data::val::tam;
}

static QJsonObject linkJson(const DocumentSnapshot &link, const DocumentSnapshot &device)
{
    const Value name = link.get(data::f::cihazIsmi);
    const Value owner = link.get(data::f::sahipMi);
    return {{QStringLiteral("kod"), link.id()},
            {QStringLiteral("isim"), name.isString() ? name.toString() : data::val::nepCihaz},
            {QStringLiteral("erisim"), access(link)},
            {QStringLiteral("sahip"), owner.isNull() || owner.toBool()},
            {QStringLiteral("online"), data::isOnline(device)}};
}

static bool confirm(Context &ctx, const QString &title, const QString &text)
{
    ctx.err << title << "\n" << text << "\nOnaylıyorum? [e/H] " << Qt::flush;
    char buffer[64] = {};
    if (!std::fgets(buffer, sizeof buffer, stdin))
        return false;
    const QString answer = QString::fromUtf8(buffer).trimmed().toLower();
    return answer == QLatin1String("e") || answer == QLatin1String("evet") || answer == QLatin1String("y") || answer == QLatin1String("yes");
}

void addUserDeviceCommands(QList<Command> &commands)
{
    commands.append({{"devices"}, "", "List your devices (owned and shared) with online state and access, one JSON line each.", {}, 0, 0,
        [](Context &ctx, const Args &) {
            const auth::User user = requireUser(ctx);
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
            const DocumentSnapshot link = requireLink(ctx, user, code);
            devices::CihazIzleyici device;
            device.setStore(&ctx.store());
            device.setKod(code);
            awaitFirstSnapshot(device);
            QJsonObject o = linkJson(link, device.snapshot());
            o.insert(QStringLiteral("tip"), device.cihazTipi());
            QJsonArray relays;
            for (const QVariant &r : device.roleler())
                relays.append(QJsonObject::fromVariantMap(r.toMap()));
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
            if (all != (a.positional.size() == 2))
                throw UsageError{all ? QStringLiteral("with --all give CODE on|off") : QStringLiteral("give CODE KEY on|off, or --all")};
            const QString state = a.positional.last().toLower();
            if (state != QLatin1String("on") && state != QLatin1String("off"))
                throw UsageError{QStringLiteral("the state is on or off, not \"%1\"").arg(a.positional.last())};
            const bool value = state == QLatin1String("on");
            const auth::User user = requireUser(ctx);
            const QString code = deviceCodeArgument(a.positional[0]);
            requireLink(ctx, user, code);

            devices::CihazDetayKontrol detail;
            detail.setStore(&ctx.store());
            detail.setKod(code);
            awaitFirstSnapshot(*detail.cihaz());
            if (!detail.cihaz()->online())
                throw Failure{QStringLiteral("%1 çevrimdışı: röleler değiştirilemez").arg(code)};
            if (all) {
                if (!a.has("yes") && !confirm(ctx, devices::CihazDetayKontrol::uyariBaslik(value), devices::CihazDetayKontrol::uyariMetin(value)))
                    throw Failure{QStringLiteral("cancelled; nothing was written")};
                runSync(detail.tumunuDegistirAsync(value));
                return int(Ok);
            }
            const QString key = a.positional[1];
            if (!detail.cihaz()->kontrol().contains(key))
                throw Failure{QStringLiteral("%1 has no relay %2").arg(code, key)};
            if (!runSync(detail.roleDegistirAsync(key, value)))
                throw Failure{QStringLiteral("the relay could not be switched")};
            return int(Ok);
        }});
    commands.append({{"link"}, "CODE", "Look a registered device up and link it to your account as its owner.",
        {{"name", "NAME", "your name for the device (required)"}}, 1, 1,
        [](Context &ctx, const Args &a) {
            if (!a.has("name"))
                throw UsageError{QStringLiteral("--name NAME is required")};
            requireUser(ctx);
            devices::CihazEkleKontrol k;
            k.setProperty("store", QVariant::fromValue(&ctx.store()));
            k.setProperty("auth", QVariant::fromValue(&ctx.auth()));
            k.kapatmaGecikmesiMs = 0;
            QString last;
            QColor lastColor;
            QObject::connect(&k, &devices::CihazEkleKontrol::snack, [&](const QString &text, const QColor &color, int) {
                (color == app::renk::yesil ? ctx.out : ctx.err) << text << Qt::endl;
                last = text;
                lastColor = color;
            });
            k.setProperty("kod", a.positional[0]);
            runSync(k.koduAraAsync());
            if (!k.bulundu())
                return int(Failed);
            k.setProperty("isim", a.value("name"));
            runSync(k.cihaziBaglaAsync());
            return lastColor == app::renk::yesil ? int(Ok) : int(Failed);
        }});
    commands.append({{"unlink"}, "CODE",
        "Remove a device from your list: as its owner this frees the device; for a shared\n"
        "device it removes only your own access.", {}, 1, 1,
        [](Context &ctx, const Args &a) {
            const auth::User user = requireUser(ctx);
            const QString code = deviceCodeArgument(a.positional[0]);
            const DocumentSnapshot link = requireLink(ctx, user, code);
            app::AppAyarlari ayarlar(nullptr);
            devices::CihazKartiKontrol k;
            k.setProperty("store", QVariant::fromValue(&ctx.store()));
            k.setProperty("auth", QVariant::fromValue(&ctx.auth()));
            k.setProperty("ayarlar", QVariant::fromValue(&ayarlar));
            QObject::connect(&k, &devices::CihazKartiKontrol::snack, [&](const QString &text, const QColor &, int) { ctx.out << text << Qt::endl; });
            QVariantMap fields;
            for (auto it = link.data.cbegin(); it != link.data.cend(); ++it)
                if (it.value().isString() || it.value().isBool())
                    fields.insert(it.key(), it.value().isBool() ? QVariant(it.value().toBool()) : QVariant(it.value().toString()));
            if (!runSync(k.cihazSilAsync(fields)))
                throw Failure{QStringLiteral("the device could not be removed")};
            return int(Ok);
        }});
}

} // namespace zuvek::cli
