/*
 * Registration tab controller: three typed fields with change-checking setters, and
 * cihazEkleAsync, which checks the services and that no operation runs, runs denetle on the
 * fields, and only when that passes hands the checked form to kaydet inside an administrator-only
 * runOperation. After an Eklendi result the callback resets the form to its starting values.
 */
#include "admin/cihazeklesekmekontrol.h"

#include "admin/kayit.h"
#include "admin/adminlogging.h"
#include "ui/operation.h"

namespace zuvek::admin {

CihazEkleSekmeKontrol::CihazEkleSekmeKontrol(QObject *parent) : ui::Controller(parent) {}

void CihazEkleSekmeKontrol::setKod(const QString &v)
{
    // Signals only on a real change, so the reset after a registration emits only for fields that
    // differ.
    if (kod_ != v) {
        kod_ = v;
        Q_EMIT kodChanged();
    }
}

void CihazEkleSekmeKontrol::setTip(const QString &v)
{
    if (tip_ != v) {
        tip_ = v;
        Q_EMIT tipChanged();
    }
}

void CihazEkleSekmeKontrol::setRoleSayisi(const QString &v)
{
    if (roleSayisi_ != v) {
        roleSayisi_ = v;
        Q_EMIT roleSayisiChanged();
    }
}


void CihazEkleSekmeKontrol::cihazEkle() { cihazEkleAsync(); }

QCoro::Task<AdminSonuc::Kayit> CihazEkleSekmeKontrol::cihazEkleAsync()
{
    if (!servisler() || !store() || !auth())
        co_return AdminSonuc::Kayit::Kurulmadi;
    if (yukleniyor())
        co_return AdminSonuc::Kayit::Mesgul;
    // denetle returns both the outcome and the parsed form; a failed check is reported through
    // bildir and stops before any database access.
    const Denetim denetim = denetle(kod_, tip_, roleSayisi_);
    if (!denetim.gecti()) {
        bildir(mesaj(denetim.sonuc));
        co_return denetim.sonuc;
    }
    QPointer<docstore::DocumentStore> store = this->store();
    auto islem = ui::runOperation<AdminSonuc::Kayit>(
        this, {.name = "register device", .category = &lcAdmin, .adminOnly = true},
        [store, form = denetim.form]() -> QCoro::Task<ui::Outcome<AdminSonuc::Kayit>> {
            QString hata;
            // kaydet gives the result and may fill hata with a text that travels with the outcome.
            const AdminSonuc::Kayit s = co_await kaydet(*store, form, &hata);
            co_return ui::Outcome<AdminSonuc::Kayit>(s, hata);
        },
        [this](const ui::Outcome<AdminSonuc::Kayit> &o) {
            if (o.value != AdminSonuc::Kayit::Eklendi)
                return;
            // Ready for the next device.
            setKod(QString());
            setTip(QString());
            // Matches the field's initial value, so the form looks as it did when first opened.
            setRoleSayisi(QStringLiteral("4"));
        });
    // Awaited on its own: no temporaries of the call live across the await.
    const auto sonuc = co_await std::move(islem);
    co_return sonuc.value;
}

} // namespace zuvek::admin
