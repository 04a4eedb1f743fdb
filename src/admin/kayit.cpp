/*
 * Checks a registration form without touching the database, and turns the data layer's
 * registration answers into the administration's outcomes. denetle reads the code and type into
 * the form before checking, so the form is filled whether or not a check fails. kaydet and
 * kayitDenetle both pass their data call to kayitSonucu, which maps its result and catches store
 * errors.
 */
#include "admin/kayit.h"

#include "data/device.h"
#include "data/paths.h"
#include "data/schema.h"
#include "data/sequences.h"

namespace zuvek::admin {

Denetim denetle(const QString &kod, const QString &tip, const QString &roleSayisi)
{
    Denetim d;
    const data::DeviceCode code = data::readDeviceCode(kod);
    const data::RelayCount relays = data::parseRelayCount(roleSayisi);
    // Filled before the checks, so a failed Denetim still carries the code and type as read.
    d.form.kod = code.code;
    d.form.tip = tip.trimmed();
    if (code.kind == data::DeviceCode::Empty)
        d.sonuc = AdminSonuc::Kayit::KodBos;
    else if (code.kind == data::DeviceCode::NoPrefix)
        d.sonuc = AdminSonuc::Kayit::KodOnekYok;
    else if (!data::isDocumentId(d.form.kod))
        d.sonuc = AdminSonuc::Kayit::KodGecersiz;
    else if (d.form.tip.isEmpty())
        d.sonuc = AdminSonuc::Kayit::TipBos;
    else if (relays.kind == data::RelayCount::TooFew)
        d.sonuc = AdminSonuc::Kayit::RoleAz;
    else if (relays.kind == data::RelayCount::TooMany)
        d.sonuc = AdminSonuc::Kayit::RoleFazla;
    else
        d.form.roleSayisi = relays.count;
    return d;
}

namespace {

QCoro::Task<AdminSonuc::Kayit> kayitSonucu(QCoro::Task<data::RegisterResult> islem, QString *hata)
{
    try {
        // The task is moved in and awaited here, so the registration runs inside this coroutine's
        // error handling.
        const data::RegisterResult r = co_await std::move(islem);
        switch (r) {
        case data::RegisterResult::Created:
            co_return AdminSonuc::Kayit::Eklendi;
        case data::RegisterResult::AlreadyExists:
            co_return AdminSonuc::Kayit::ZatenVar;
        case data::RegisterResult::TooFewRelays:
            co_return AdminSonuc::Kayit::RoleAz;
        case data::RegisterResult::TooManyRelays:
            co_return AdminSonuc::Kayit::RoleFazla;
        }
    } catch (const docstore::StoreError &e) {
        // `hata` may be null; the text is then dropped.
        if (hata)
            *hata = e.message();
    }
    // Reached after a store error, and also when the result matches none of the switch's cases.
    co_return AdminSonuc::Kayit::Hata;
}

} // namespace

QCoro::Task<AdminSonuc::Kayit> kaydet(docstore::DocumentStore &store, KayitFormu form, QString *hata)
{
    return kayitSonucu(data::registerDevice(store, form.kod, form.tip, form.roleSayisi), hata);
}

QCoro::Task<AdminSonuc::Kayit> kayitDenetle(docstore::DocumentStore &store, KayitFormu form, QString *hata)
{
    return kayitSonucu(data::checkRegistration(store, form.kod, form.roleSayisi), hata);
}

} // namespace zuvek::admin
