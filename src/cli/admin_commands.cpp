// zuvekctl admin device ...: the administrators' device tools (registration one by one or
// from a CSV file, label sheets, the list of every device, deletion, the relay editor).
// They drive the admin screens' controllers, so checks, outcomes and messages are the app's;
// a user who is not an administrator is refused before anything is read or written.

#include "cli.h"
#include "messages.h"
#include "wait.h"

#include "admin/cihazduzenlekontrol.h"
#include "admin/cihazeklesekmekontrol.h"
#include "admin/etiketler.h"
#include "admin/toplukayit.h"
#include "admin/tumcihazlarkontrol.h"
#include "ui/operation.h"
#include "data/device.h"
#include "data/paths.h"
#include "data/schema.h"
#include "ui/services.h"
#include "util/sync.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <unistd.h>

namespace zuvek::cli {

namespace {

using docstore::DocumentSnapshot;

// Reads the device document for `code` once; a code with no document is a Failure. The snapshot is
// returned so callers can reuse it without another read.
DocumentSnapshot requireDevice(Context &ctx, const QString &code)
{
    const DocumentSnapshot device = runSync(ctx.store().get(data::deviceDoc(code)));
    if (!device.exists)
        throw Failure{QStringLiteral("%1 is not registered").arg(code)};
    return device;
}

// Maps a report state to the word printed in the "durum" field. Reddedildi breaks out of the
// switch and gets "refused", and so does any value the switch does not list.
QString durumAdi(admin::TopluKayitRaporu::Durum d)
{
    switch (d) {
    case admin::TopluKayitRaporu::Kaydedildi: return QStringLiteral("registered");
    case admin::TopluKayitRaporu::Kaydedilecek: return QStringLiteral("to-register");
    case admin::TopluKayitRaporu::ZatenVar: return QStringLiteral("exists");
    case admin::TopluKayitRaporu::Reddedildi: break;
    }
    return QStringLiteral("refused");
}

// "FILE: N labels on P pages".
QString labelsWritten(int count, const QString &file)
{
    // Rounds up with integer division, so a partly filled last page still counts. Example:
    // sayfaBasina + 1 labels give 2 pages, sayfaBasina labels give 1 page, and 0 labels give 0
    // pages.
    const int pages = (count + admin::etiket::sayfaBasina - 1) / admin::etiket::sayfaBasina;
    // The "s" suffixes are left off only when the count or the page count is exactly 1.
    return QStringLiteral("%1: %2 label%3 on %4 page%5")
        .arg(file)
        .arg(count).arg(count == 1 ? "" : "s")
        .arg(pages).arg(pages == 1 ? "" : "s");
}

// The import's summary: how many rows were registered (in a dry run: would be), were there
// already, were refused.
QString importSummary(const admin::TopluKayitKontrol &t, bool dryRun)
{
    // In a dry run, kaydedilen() counts the rows that would be registered, so only the wording
    // changes.
    return QStringLiteral("%1 %2, %3 already registered, %4 refused")
        .arg(t.kaydedilen())
        .arg(dryRun ? QStringLiteral("to register") : QStringLiteral("registered"))
        .arg(t.zatenVar())
        .arg(t.reddedilen());
}

QJsonObject relaysJson(const QString &code, const DocumentSnapshot &device)
{
    // Lists the relays in the order readDevice returns them, with the app's own field names; the
    // result is {kod, roleler}.
    QJsonArray relays;
    for (const data::Relay &relay : data::readDevice(device).relays)
        relays.append(QJsonObject{{QStringLiteral("anahtar"), relay.key},
                                  {QStringLiteral("ad"), relay.name},
                                  {QStringLiteral("acik"), relay.on}});
    return {{QStringLiteral("kod"), code}, {QStringLiteral("roleler"), relays}};
}

} // namespace

void addAdminDeviceCommands(QList<Command> &commands)
{
    commands.append({{"admin", "device", "add"}, "CODE",
        "Register a device in the system (administrators), with the registration form's checks\n"
        "and messages: the code must start with ZUVEK-, the type is required, the relay count\n"
        "is 1 to 64 (a count that is not a whole number means 4).",
        {{"type", "T", "the device type (required)"}, {"relays", "N", "number of relays (default 4)"}}, 1, 1,
        [](Context &ctx, const Args &a) {
            // The administrator check comes before any read or write.
            requireAdmin(ctx);
            Messages m;
            admin::CihazEkleSekmeKontrol k;
            ui::Services servisler(&ctx.store(), &ctx.auth(), m.settings(), m.route());
            k.setServisler(&servisler);
            k.setKod(a.positional[0]);
            k.setTip(a.value("type"));
            // The count is passed as text, with "4" when --relays is absent; the controller
            // decides what a non-numeric value means.
            k.setRoleSayisi(a.value("relays", QStringLiteral("4")));
            // The form's message: the database's own text for a failure.
            if (runSync(k.cihazEkleAsync()) != admin::AdminSonuc::Kayit::Eklendi)
                throw Failure{m.last()};
            ctx.out << m.last() << Qt::endl;
            return int(Ok);
        }});
    commands.append({{"admin", "device", "import"}, "FILE.csv",
        "Register every device of a CSV file (kod,tip,role_sayisi; a header row is optional).\n"
        "Each row passes the registration form's checks; a refused row writes nothing. Prints\n"
        "one JSON line per row (satir, kod, durum: registered | to-register | exists | refused,\n"
        "neden) and a summary on stderr. Exit status 1 when a row was refused.",
        {{"dry-run", "", "check every row and look its code up, write nothing"},
         {"labels", "FILE.pdf", "also write the label sheet of the devices registered"}}, 1, 1,
        [](Context &ctx, const Args &a) {
            // The two options conflict, and this is checked before the administrator check, so the
            // usage error needs no network.
            if (a.has("dry-run") && a.has("labels"))
                throw UsageError{QStringLiteral("a dry run registers nothing to label")};
            requireAdmin(ctx);
            const Messages m;
            admin::TopluKayitKontrol t;
            ui::Services servisler(&ctx.store(), &ctx.auth(), nullptr, nullptr);
            t.setServisler(&servisler);
            t.setProperty("kuruCalisma", a.has("dry-run"));
            // Progress is drawn only on a terminal. Each "\r" rewrites the same line, so a
            // redirected stderr is not filled with progress lines.
            const bool tty = ::isatty(STDERR_FILENO);
            // The lambda captures t and ctx by reference; t outlives the blocking runSync below,
            // so the connection never fires on a destroyed object.
            QObject::connect(&t, &admin::TopluKayitKontrol::ilerledi, [&] {
                if (tty && t.yukleniyor())
                    ctx.err << "\r" << QStringLiteral("row %1 of %2").arg(t.islenen()).arg(t.toplam()) << Qt::flush;
            });
            const QString file = a.positional[0];
            // A large file on a distant database takes as long as it takes.
            const admin::AdminSonuc::TopluKayit sonuc = runSync(t.dosyadanKaydetAsync(file), 24 * 3600 * 1000);
            // Returns the cursor to the start of the progress line, so the next stderr text
            // overwrites it.
            if (tty)
                ctx.err << "\r";
            // The file is opened again only to obtain its errorString for the message; the import
            // itself did not pass one back.
            if (sonuc == admin::AdminSonuc::TopluKayit::DosyaOkunamadi) {
                QFile f(file);
                f.open(QIODevice::ReadOnly);
                throw Failure{m.text(admin::mesaj(sonuc, f.errorString()))};
            }
            // Any other outcome than Bitti means the rows were not processed, so no report is
            // printed.
            if (sonuc != admin::AdminSonuc::TopluKayit::Bitti)
                throw Failure{m.text(admin::mesaj(sonuc))};
            // One JSON line per row. "neden" is added only for rows that were already there or
            // refused, and it uses the row's own outcome and extra text.
            for (const admin::TopluKayitRaporu::Satir &s : t.rapor()->satirlar()) {
                QJsonObject o{{QStringLiteral("satir"), s.satir}, {QStringLiteral("kod"), s.kod},
                              {QStringLiteral("durum"), durumAdi(s.durum)}};
                if (s.durum == admin::TopluKayitRaporu::ZatenVar || s.durum == admin::TopluKayitRaporu::Reddedildi)
                    o.insert(QStringLiteral("neden"), m.text(admin::mesaj(s.sonuc, s.ek)));
                ctx.out << toJsonLine(o) << '\n';
            }
            // Lines are ended with '\n' and flushed once after the loop, so they are written
            // before the summary on stderr.
            ctx.out.flush();
            ctx.err << importSummary(t, a.has("dry-run")) << Qt::endl;
            if (a.has("labels")) {
                const QString out = a.value("labels");
                // The count is taken before the sheet is written and is used only for the summary
                // line.
                const int count = int(t.kaydedilenler().size());
                const admin::AdminSonuc::Etiket e = t.etiketleriYaz(out);
                // CihazYok only prints the app's message and is not a failure; any outcome other
                // than Yazildi or CihazYok is a failure.
                if (e == admin::AdminSonuc::Etiket::Yazildi)
                    ctx.err << labelsWritten(count, out) << Qt::endl;
                else if (e == admin::AdminSonuc::Etiket::CihazYok)
                    ctx.err << m.text(admin::mesaj(e)) << Qt::endl;
                else
                    throw Failure{QStringLiteral("the labels could not be written to %1").arg(out)};
            }
            // Refused rows make the exit status Failed even when the other rows and the labels
            // were written.
            return int(t.reddedilen() > 0 ? Failed : Ok);
        }});
    commands.append({{"admin", "device", "labels"}, "[CODE...]",
        "Write an A4 sheet of labels (3 × 7 to a page: the code's QR code, the code and the type)\n"
        "for the given registered devices, or for every registered device with --all.",
        {{"out", "FILE.pdf", "the PDF file to write (required)"}, {"all", "", "every registered device"}}, 0, -1,
        [](Context &ctx, const Args &a) {
            if (!a.has("out"))
                throw UsageError{QStringLiteral("--out FILE.pdf is required")};
            // The check is true when both --all and codes are given, and when neither is given;
            // exactly one of the two is required.
            if (a.has("all") == !a.positional.isEmpty())
                throw UsageError{QStringLiteral("give device codes or --all")};
            QStringList codes;
            // Codes are normalised before the administrator check, so a malformed code is a usage
            // error with no request made.
            for (const QString &typed : a.positional)
                codes.append(deviceCodeArgument(typed));
            requireAdmin(ctx);
            const Messages m;
            QList<admin::EtiketBilgisi> labels;
            if (a.has("all")) {
                // Reading the labels may take up to 600000 ms, ten minutes.
                labels = runSync(admin::tumEtiketler(ctx.store()), 600000);
            } else {
                QStringList missing;
                // Codes with no device are collected in `missing`; any such code stops the command
                // before a file is written.
                labels = runSync(admin::etiketBilgileri(ctx.store(), codes, &missing), 600000);
                if (!missing.isEmpty())
                    throw Failure{QStringLiteral("not registered: %1; nothing was written").arg(missing.join(QLatin1String(", ")))};
            }
            // An empty result, for example --all with no registered devices, fails with the app's
            // "no device" message.
            if (labels.isEmpty())
                throw Failure{m.text(admin::mesaj(admin::AdminSonuc::Etiket::CihazYok))};
            QString error;
            const QString out = a.value("out");
            // The writer's own error text is passed into the app's message.
            if (!admin::etiketSayfasiYaz(out, labels, &error))
                throw Failure{m.text(admin::mesaj(admin::AdminSonuc::Etiket::DosyaYazilamadi, error))};
            ctx.out << labelsWritten(int(labels.size()), out) << Qt::endl;
            return int(Ok);
        }});
    commands.append({{"admin", "device", "list"}, "",
        "Every registered device, one JSON line each in code order: kod, isim (as the admin\n"
        "panel lists it), tip, online.",
        {{"online", "", "only the devices online now"}}, 0, 0,
        [](Context &ctx, const Args &a) {
            requireAdmin(ctx);
            admin::TumCihazlarKontrol k;
            ui::Services servisler(&ctx.store(), &ctx.auth(), nullptr, nullptr);
            k.setServisler(&servisler);
            // The list model belongs to the controller and lives only as long as k does.
            admin::TumCihazlarListesi &list = *k.liste();
            // Waits up to 60000 ms for the model's first result, so the loop sees the loaded rows
            // and not an empty model.
            awaitFirstResult(list, QStringLiteral("the devices"), 60000);
            for (int i = 0; i < list.count(); ++i) {
                const QModelIndex index = list.index(i);
                const bool online = list.data(index, admin::TumCihazlarListesi::OnlineRole).toBool();
                // --online filters here, on the rows already loaded; the model itself is not
                // changed.
                if (a.has("online") && !online)
                    continue;
                ctx.out << toJsonLine(QJsonObject{
                    {QStringLiteral("kod"), list.data(index, admin::TumCihazlarListesi::KodRole).toString()},
                    {QStringLiteral("isim"), list.data(index, admin::TumCihazlarListesi::IsimRole).toString()},
                    {QStringLiteral("tip"), data::deviceType(list.snapshot(i))},
                    {QStringLiteral("online"), online}}) << '\n';
            }
            ctx.out.flush();
            return int(Ok);
        }});
    commands.append({{"admin", "device", "delete"}, "CODE",
        "Delete a device from the system after the admin panel's question (--yes answers it).\n"
        "Its shared users' entries and the users' links stay.",
        {{"yes", "", "delete without asking"}}, 1, 1,
        [](Context &ctx, const Args &a) {
            // Normalises the code, checks the role and requires the device before asking the
            // question, so nobody is asked to confirm deleting a device that does not exist.
            const QString code = deviceCodeArgument(a.positional[0]);
            requireAdmin(ctx);
            requireDevice(ctx, code);
            const Messages m;
            // The question's title and text are the app's own, with the device code placed in
            // front of the question text; a declined answer deletes nothing.
            if (!a.has("yes") && !confirm(ctx, m.text(QStringLiteral("cihazi_tamamen_sil")),
                                          code + m.text(QStringLiteral("kalici_silme_sorusu"))))
                throw Failure{QStringLiteral("cancelled; nothing was deleted")};
            admin::TumCihazlarKontrol k;
            ui::Services servisler(&ctx.store(), &ctx.auth(), nullptr, nullptr);
            k.setServisler(&servisler);
            const admin::AdminSonuc::Silme sonuc = runSync(k.cihazSilAsync(code));
            if (sonuc != admin::AdminSonuc::Silme::Silindi)
                throw Failure{sonuc == admin::AdminSonuc::Silme::Yetkisiz ? m.text(admin::mesaj(sonuc)) : QStringLiteral("the device could not be deleted")};
            ctx.out << m.text(admin::mesaj(sonuc)) << Qt::endl;
            return int(Ok);
        }});
    commands.append({{"admin", "device", "relays"}, "CODE",
        "Show a device's relays, or edit them as the admin panel's editor does: remove, add\n"
        "(the next free role_N), rename, saved in one write that leaves the state of every\n"
        "other relay as it is in the database. Prints the relays afterwards as one JSON line.",
        {{"name", "role_N=TEXT", "rename a relay (repeatable)", true},
         {"add", "", "add a relay (repeatable)", true},
         {"remove", "role_N", "remove a relay (repeatable)", true}}, 1, 1,
        [](Context &ctx, const Args &a) {
            const QString code = deviceCodeArgument(a.positional[0]);
            // Each --name is parsed before any network call. eq <= 0 rejects a value with no '='
            // and one that starts with '=', so the key is never empty. The text is everything
            // after the first '=', so it may be empty or contain more '='.
            QList<std::pair<QString, QString>> names;
            for (const QString &n : a.options.value("name")) {
                const qsizetype eq = n.indexOf(QLatin1Char('='));
                if (eq <= 0)
                    throw UsageError{QStringLiteral("--name takes role_N=TEXT, not \"%1\"").arg(n)};
                names.append({n.left(eq), n.mid(eq + 1)});
            }
            requireAdmin(ctx);
            // The device is read once; that snapshot feeds the editor and is also what gets
            // printed when no edit is asked for.
            const DocumentSnapshot device = requireDevice(ctx, code);
            const bool edits = a.has("name") || a.has("add") || a.has("remove");
            if (edits) {
                admin::CihazDuzenleKontrol k;
                ui::Services servisler(&ctx.store(), &ctx.auth(), nullptr, nullptr);
                k.setServisler(&servisler);
                k.setProperty("kod", code);
                k.setCihaz(device.data);
                // Removals run first, then additions, then renames. A relay removed here can no
                // longer be renamed, because its key is gone from anahtarlar().
                for (const QString &key : a.options.value("remove")) {
                    if (!k.anahtarlar().contains(key))
                        throw Failure{QStringLiteral("%1 has no relay %2").arg(code, key)};
                    k.roleSil(key);
                }
                // Adds one relay for each --add given.
                for (qsizetype i = 0; i < a.options.value("add").size(); ++i)
                    k.yeniRoleEkle();
                for (const auto &[key, name] : names) {
                    if (!k.anahtarlar().contains(key))
                        throw Failure{QStringLiteral("%1 has no relay %2").arg(code, key)};
                    k.isimDegistir(key, name);
                }
                // Every edit is held in the controller until this single save.
                const admin::AdminSonuc::Duzenleme sonuc = runSync(k.kaydetAsync());
                if (sonuc != admin::AdminSonuc::Duzenleme::Kaydedildi)
                    throw Failure{sonuc == admin::AdminSonuc::Duzenleme::Yetkisiz ? Messages().text(admin::mesaj(sonuc))
                                                                            : QStringLiteral("the relays could not be saved")};
            }
            // After edits the device is read again, so the printed relays are the saved ones.
            const DocumentSnapshot now = edits ? requireDevice(ctx, code) : device;
            ctx.out << toJsonLine(relaysJson(code, now)) << Qt::endl;
            return int(Ok);
        }});
}

} // namespace zuvek::cli
