// Sharing from the command line: invitations, the notifications and their answers, and the
// shared users of a device. They drive the same controllers as the screens, so the rules,
// the messages and the outcomes are the same.

#include "cli.h"
#include "messages.h"
#include "wait.h"

#include "data/link.h"
#include "data/paths.h"
#include "sharing/bildirimkontrol.h"
#include "sharing/bildirimlistesi.h"
#include "sharing/kullanicieklekontrol.h"
#include "sharing/paylasilankullanicilar.h"
#include "ui/appayarlari.h"
#include "ui/services.h"
#include "util/signalwatcher.h"
#include "util/sync.h"

#include <QCoreApplication>
#include <QJsonObject>

namespace zuvek::cli {

using namespace docstore;
using sharing::PaylasimSonuc;

namespace {

// The user's link to a device they manage (full access); Failure otherwise.
data::DeviceLink requireManager(Context &ctx, const auth::User &user, const QString &code)
{
    // requireLink finds the user's link to the device. readLink turns it into a DeviceLink, and
    // only full access passes.
    const data::DeviceLink link = data::readLink(requireLink(ctx, user, code));
    if (!link.tamErisim())
        throw Failure{QStringLiteral("%1: you do not have full access (access: %2)").arg(code, link.erisim)};
    return link;
}

// Points `k` at the shared users of the device `codeArgument`, which the signed-in user must
// manage, and waits for the list; returns the code.
QString openSharedUsers(Context &ctx, const QString &codeArgument, sharing::PaylasilanKullanicilarKontrol &k)
{
    const auth::User user = requireUser(ctx);
    const QString code = deviceCodeArgument(codeArgument);
    // Called only for its throw when the user lacks full access. The returned link is not needed
    // here.
    requireManager(ctx, user, code);
    // The services live as long as the controller they are given to.
    k.setServisler(new ui::Services(&ctx.store(), &ctx.auth(), nullptr, nullptr, &k));
    k.setKod(code);
    // Blocks until the list model delivers its first result, so the rows read after this call are
    // loaded.
    awaitFirstResult(*k.liste(), QStringLiteral("the shared users"));
    return code;
}

// One line per notification: "*" for an unread one (else a space), its id, its state as the
// screen shows it ("-" for a notification that is no invitation) and its sentence.
void printNotifications(QTextStream &out, const sharing::BildirimListesi &list)
{
    using R = sharing::BildirimListesi;
    // Rows are printed in model order.
    for (int i = 0; i < list.count(); ++i) {
        const QModelIndex row = list.index(i);
        const bool invitation = list.data(row, R::DavetRole).toBool();
        const QString title = list.data(row, R::BaslikRole).toString();
        QString sentence = list.data(row, R::MesajRole).toString();
        // Only for a notification that is not an invitation: a non-empty title is put before the
        // sentence, as in "Title: sentence".
        if (!invitation && !title.isEmpty())
            sentence = title + QStringLiteral(": ") + sentence;
        // The first column is '*' when OkunduRole is false, and a space otherwise.
        out << (list.data(row, R::OkunduRole).toBool() ? ' ' : '*') << ' ' << list.data(row, R::IdRole).toString() << ' '
            << (invitation ? list.data(row, R::DurumRole).toString() : QStringLiteral("-")) << ' ' << sentence << '\n';
    }
    out.flush();
}

// Exit status and line from an answer to an invitation.
int answerOutcome(Context &ctx, const QString &id, PaylasimSonuc::Cevap outcome, const DocumentSnapshot &n, const Messages &m)
{
    // Turns the controller's answer into output. Accepted, declined and owner-kept answers print
    // the last message shown on the route and return Ok. Every other answer throws a Failure with
    // its own line.
    switch (outcome) {
    case PaylasimSonuc::Cevap::KabulEdildi:
    case PaylasimSonuc::Cevap::Reddedildi:
        ctx.out << m.last() << Qt::endl;
        return Ok;
    case PaylasimSonuc::Cevap::SahipKorundu:
        // With no message on the route this prints an empty line, since last() falls back to an
        // empty string.
        ctx.out << m.last() << Qt::endl;
        // The device code comes from the notification snapshot read before answering.
        ctx.out << QStringLiteral("%1 is your own device: your link to it stays as it was").arg(n.get(data::f::cihazKod).toString())
                << Qt::endl;
        return Ok;
    case PaylasimSonuc::Cevap::Yanitlanmis:
        // The state of the earlier answer is read from the snapshot's durum field.
        throw Failure{QStringLiteral("%1 was answered before (%2)").arg(id, n.get(data::f::durum).toString())};
    case PaylasimSonuc::Cevap::DavetDegil:
        throw Failure{QStringLiteral("%1 is not an invitation to a device").arg(id)};
    case PaylasimSonuc::Cevap::Gecersiz:
        throw Failure{QStringLiteral("%1 can no longer be accepted: the device is gone or its sender no longer has full "
                                     "access to it (decline it to dismiss it)")
                          .arg(id)};
    case PaylasimSonuc::Cevap::Bulunamadi:
        throw Failure{QStringLiteral("no notification %1").arg(id)};
    case PaylasimSonuc::Cevap::Hata:
    // Hata and Kurulmadi fall through to the generic failure after the switch. So does any value
    // the switch does not name.
    case PaylasimSonuc::Cevap::Kurulmadi:
        break;
    }
    // Reached only by answers not handled above. The line tells the user the invitation stays
    // pending.
    throw Failure{QStringLiteral("the invitation could not be answered; it is still pending")};
}

int answer(Context &ctx, const Args &a, bool accept)
{
    const auth::User user = requireUser(ctx);
    const QString id = a.positional[0];
    // Both ids form the document path, so a malformed uid is also reported with this usage
    // message.
    if (!data::isDocumentId(id) || !data::isDocumentId(user.uid))
        throw UsageError{QStringLiteral("\"%1\" is not a notification id").arg(id)};
    // The notification is read once. The same snapshot goes to the controller and to answerOutcome
    // for its texts.
    const DocumentSnapshot n = runSync(ctx.store().get(data::notificationsCol(user.uid).document(id)));
    // m is declared before k and servisler, so it is destroyed after them. servisler holds
    // pointers into m.
    Messages m;
    sharing::BildirimKontrol k;
    // Services get m's settings and route, so every message the controller shows is recorded in m.
    ui::Services servisler(&ctx.store(), &ctx.auth(), m.settings(), m.route());
    k.setServisler(&servisler);
    // accept selects the controller coroutine. Both are run to completion before the outcome is
    // read.
    const PaylasimSonuc::Cevap outcome = runSync(accept ? k.davetKabulAsync(n) : k.davetReddetAsync(n));
    return answerOutcome(ctx, id, outcome, n, m);
}

} // namespace

void addSharingCommands(QList<Command> &commands)
{
    commands.append({{"invite"}, "CODE EMAIL",
        "Invite a registered user to a device you manage (full access needed).\n"
        "The invitation goes to their notifications; accepting it there grants the access.",
        {{"access", "tam|normal", "the access offered: tam (relays and users) or normal (relays; the default)"}}, 2, 2,
        [](Context &ctx, const Args &a) {
            // --access defaults to normal. Any value other than tam or normal is refused before
            // anything is read.
            const QString access = a.value("access", QStringLiteral("normal"));
            if (access != QLatin1String("tam") && access != QLatin1String("normal"))
                throw UsageError{QStringLiteral("--access is tam or normal, not \"%1\"").arg(access)};
            const auth::User user = requireUser(ctx);
            const QString code = deviceCodeArgument(a.positional[0]);
            // Besides checking full access, the link supplies the device name given to the
            // controller.
            const data::DeviceLink link = requireManager(ctx, user, code);
            Messages m;
            sharing::KullaniciEkleKontrol k;
            ui::Services servisler(&ctx.store(), &ctx.auth(), m.settings(), m.route());
            k.setServisler(&servisler);
            // kod, isim and erisim are set as Qt properties on the controller, the values the
            // invite screen works from.
            k.setProperty("kod", code);
            k.setProperty("isim", link.isim);
            k.setProperty("erisim", access);
            k.setEmail(a.positional[1]);
            // Any result other than Gonderildi fails. The line is the controller's last message,
            // or the fallback text if it showed none.
            if (runSync(k.davetGonderAsync()) != PaylasimSonuc::Davet::Gonderildi)
                throw Failure{m.last(QStringLiteral("the invitation could not be sent"))};
            // On success the line printed is the controller's own message, in the app's words.
            ctx.out << m.last() << Qt::endl;
            return int(Ok);
        }});
    commands.append({{"notifications"}, "",
        "List your notifications, newest first (--watch: follow them).\n"
        "One line each: \"*\" for an unread one (else a space), the id, the state (bekliyor,\n"
        "kabul_edildi, reddedildi; \"-\" for other notifications) and the sentence. With --watch\n"
        "the list is printed again after every change, followed by an empty line, until Ctrl+C.",
        {{"watch", "", "follow the list"}}, 0, 0,
        [](Context &ctx, const Args &a) {
            const auth::User user = requireUser(ctx);
            // Settings only supply texts. No route is given, so no messages are recorded for this
            // list.
            ui::AppAyarlari ayarlar(nullptr);
            sharing::BildirimListesi list;
            ui::Services servisler(&ctx.store(), &ctx.auth(), &ayarlar, nullptr);
            list.setServisler(&servisler);
            list.setUid(user.uid);
            // Without --watch the list is printed once, after its first result.
            if (!a.has("watch")) {
                awaitFirstResult(list, QStringLiteral("the notifications"));
                printNotifications(ctx.out, list);
                return int(Ok);
            }
            // status is changed only by the error path below. It is returned after the event loop
            // ends.
            int status = Ok;
            SignalWatcher stop;
            // A termination request (Ctrl+C) ends the loop with Ok.
            QObject::connect(&stop, &SignalWatcher::terminationRequested, qApp, [] { QCoreApplication::exit(Ok); });
            // Every guncellendi reprints the whole list followed by an empty line. A read error
            // prints to stderr, sets status to Failed and ends the loop.
            QObject::connect(&list, &ui::DocumentListModel::guncellendi, qApp, [&] {
                if (list.hata()) {
                    ctx.err << "zuvekctl: the notifications could not be read" << Qt::endl;
                    status = Failed;
                    QCoreApplication::exit(Failed);
                    return;
                }
                printNotifications(ctx.out, list);
                ctx.out << Qt::endl;
            });
            // Runs until one of the two handlers calls exit. The captured status is returned, not
            // exec's own value.
            QCoreApplication::exec();
            return status;
        }});
    commands.append({{"accept"}, "ID", "Accept an invitation of your notifications.\nThe device joins your list with the offered access.", {}, 1, 1,
        [](Context &ctx, const Args &a) { return answer(ctx, a, true); }});
    commands.append({{"decline"}, "ID", "Decline an invitation of your notifications.\nNothing else changes.", {}, 1, 1,
        [](Context &ctx, const Args &a) { return answer(ctx, a, false); }});
    commands.append({{"shares"}, "CODE", "List the users a device you manage is shared with, one JSON line each.", {}, 1, 1,
        [](Context &ctx, const Args &a) {
            sharing::PaylasilanKullanicilarKontrol k;
            // openSharedUsers checks full access and waits for the list, so the rows are loaded
            // below.
            openSharedUsers(ctx, a.positional[0], k);
            using R = sharing::PaylasilanKullaniciListesi;
            for (int i = 0; i < k.liste()->count(); ++i) {
                const QModelIndex row = k.liste()->index(i);
                const QString name = k.liste()->data(row, R::AdRole).toString();
                // An empty name is written as JSON null, so a row without a name reads "ad":null.
                ctx.out << toJsonLine(QJsonObject{{QStringLiteral("uid"), k.liste()->data(row, R::UidRole).toString()},
                                                  {QStringLiteral("ad"), name.isEmpty() ? QJsonValue() : QJsonValue(name)},
                                                  {QStringLiteral("email"), k.liste()->data(row, R::EmailRole).toString()},
                                                  {QStringLiteral("erisim"), k.liste()->data(row, R::ErisimRole).toString()}})
                        << Qt::endl;
            }
            return int(Ok);
        }});
    commands.append({{"unshare"}, "CODE EMAIL|UID",
        "Take a user off a device you manage (full access needed).\n"
        "Deletes their entry under the device, then the device in their own list. Asks as\n"
        "the app does unless --yes.",
        {{"yes", "", "answer the question"}}, 2, 2,
        [](Context &ctx, const Args &a) {
            sharing::PaylasilanKullanicilarKontrol k;
            const QString code = openSharedUsers(ctx, a.positional[0], k);
            using R = sharing::PaylasilanKullaniciListesi;
            // Surrounding spaces are dropped before matching against uids and emails.
            const QString who = a.positional[1].trimmed();
            QString uid, email;
            // The loop stops at the first matching row, because a found uid ends the condition.
            for (int i = 0; i < k.liste()->count() && uid.isEmpty(); ++i) {
                const QModelIndex row = k.liste()->index(i);
                const QString rowEmail = k.liste()->data(row, R::EmailRole).toString();
                // A uid matches exactly, an email matches regardless of case, and a row with an
                // empty email can match only by uid.
                if (k.liste()->data(row, R::UidRole).toString() == who
                    || (!rowEmail.isEmpty() && rowEmail.compare(who, Qt::CaseInsensitive) == 0)) {
                    uid = k.liste()->data(row, R::UidRole).toString();
                    email = rowEmail;
                }
            }
            if (uid.isEmpty())
                throw Failure{QStringLiteral("%1 is not among the shared users of %2").arg(who, code)};
            ui::AppAyarlari ayarlar(nullptr);
            // Unless --yes is given, asks with the app's own title and question, with the row's
            // email filled in. A refusal writes nothing.
            if (!a.has("yes") && !confirm(ctx, ayarlar.t(QStringLiteral("kullanici_cikar_baslik")),
                                          ayarlar.t(QStringLiteral("kullanici_cikar_soru")).arg(email)))
                throw Failure{QStringLiteral("cancelled; nothing was written")};
            // Only Cikarildi counts as success. Any other removal result fails with who and the
            // device code.
            if (runSync(k.cikarAsync(uid)) != PaylasimSonuc::Cikarma::Cikarildi)
                throw Failure{QStringLiteral("%1 could not be taken off %2").arg(who, code)};
            return int(Ok);
        }});
}

} // namespace zuvek::cli
