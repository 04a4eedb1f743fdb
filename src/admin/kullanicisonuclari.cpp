/*
 * Maps each user administration outcome to the bottom message shown for it. A success gets its own
 * message key, and any Yetkisiz outcome gets the shared refusal. Every other outcome gets an empty
 * Mesaj.
 */
#include "admin/kullanicisonuclari.h"

namespace zuvek::admin {

using ui::Mesaj;
using ui::MesajTuru;
using ui::SnackStil;

// One refusal message, shared by the role, e-mail and delete operations.
static Mesaj yetkisiz()
{
    return {QStringLiteral("yonetici_yetkisi_gerekli"), MesajTuru::Hata};
}

Mesaj mesaj(KullaniciSonuc::Rol s, const QString &)
{
    switch (s) {
    case KullaniciSonuc::Rol::Verildi:
        return {QStringLiteral("admin_yapildi"), MesajTuru::Basari};
    case KullaniciSonuc::Rol::Alindi:
        return {QStringLiteral("admin_kaldirildi"), MesajTuru::Basari};
    case KullaniciSonuc::Rol::Yetkisiz:
        return yetkisiz();
    case KullaniciSonuc::Rol::Hata:
    case KullaniciSonuc::Rol::Gecersiz:
    case KullaniciSonuc::Rol::Kurulmadi:
        // Failures, invalid ids and missing services all fall through to the default-constructed
        // Mesaj below.
        break;
    }
    return {};
}

Mesaj mesaj(KullaniciSonuc::Eposta s, const QString &)
{
    switch (s) {
    case KullaniciSonuc::Eposta::Guncellendi:
        // Only this success sets a strip style and a duration of 4000; the other messages leave
        // these at Mesaj's defaults.
        return {QStringLiteral("bilgiler_guncellendi_mail_gonderildi"), MesajTuru::Basari, {}, SnackStil::Serit, 4000};
    case KullaniciSonuc::Eposta::Yetkisiz:
        return yetkisiz();
    case KullaniciSonuc::Eposta::Bos:
    case KullaniciSonuc::Eposta::Hata:
    case KullaniciSonuc::Eposta::KayitHatasi:
    case KullaniciSonuc::Eposta::MailHatasi:
    case KullaniciSonuc::Eposta::Gecersiz:
    case KullaniciSonuc::Eposta::Kurulmadi:
        break;
    }
    return {};
}

Mesaj mesaj(KullaniciSonuc::Silme s, const QString &)
{
    switch (s) {
    case KullaniciSonuc::Silme::Silindi:
        return {QStringLiteral("kullanici_silindi"), MesajTuru::Basari};
    case KullaniciSonuc::Silme::Yetkisiz:
        return yetkisiz();
    case KullaniciSonuc::Silme::Hata:
    case KullaniciSonuc::Silme::Gecersiz:
    case KullaniciSonuc::Silme::Kurulmadi:
        break;
    }
    return {};
}

} // namespace zuvek::admin
