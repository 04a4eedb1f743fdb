/*
 * Turns each administrator operation's outcome into the bottom message the screen shows: a
 * translation key, a kind (success, warning or error) and a shape. Registration, bulk-file and
 * label outcomes use the square shape through `kare`, while a device deletion's success is a
 * bottom strip with its own duration. Outcomes that should say nothing, such as Mesgul, Kurulmadi,
 * failed deletes and saved edits, return a default-constructed Mesaj. The failure text `ek`
 * reaches only the "hata_on", unreadable-file and label-writing messages; every other overload
 * ignores it.
 */
#include "admin/sonuclar.h"

namespace zuvek::admin {

using ui::Mesaj;
using ui::MesajTuru;
using ui::SnackStil;

namespace {

// The registration tab's messages float in the toolkit's square shape.
Mesaj kare(const char *anahtar, MesajTuru tur, const QString &ek = {})
{
    return Mesaj(QString::fromLatin1(anahtar), tur, ek, SnackStil::Kare);
}

// One refusal key serves every operation. The registration and bulk-file overloads set the square
// shape on it afterwards, while the deletion and edit refusals keep the default shape.
Mesaj yetkisiz()
{
    return Mesaj(QStringLiteral("yonetici_yetkisi_gerekli"), MesajTuru::Hata);
}

} // namespace

Mesaj mesaj(AdminSonuc::Kayit s, const QString &ek)
{
    switch (s) {
    case AdminSonuc::Kayit::Eklendi:
        return kare("cihaz_eklendi", MesajTuru::Basari);
    case AdminSonuc::Kayit::KodBos:
        return kare("cihaz_kodu_zorunlu", MesajTuru::Hata);
    case AdminSonuc::Kayit::KodOnekYok:
        return kare("kod_onek_zorunlu", MesajTuru::Hata);
    case AdminSonuc::Kayit::KodGecersiz:
        return kare("gecersiz_kod_formati", MesajTuru::Hata);
    case AdminSonuc::Kayit::TipBos:
        return kare("cihaz_tipi_zorunlu", MesajTuru::Hata);
    case AdminSonuc::Kayit::RoleAz:
        return kare("en_az_bir_role", MesajTuru::Hata);
    case AdminSonuc::Kayit::RoleFazla:
        return kare("en_fazla_role", MesajTuru::Hata);
    case AdminSonuc::Kayit::SatirBicimi:
        return kare("csv_sutun_hatasi", MesajTuru::Hata);
    case AdminSonuc::Kayit::ZatenVar:
        return kare("kod_zaten_var", MesajTuru::Ret);
    case AdminSonuc::Kayit::Hata:
        return kare("hata_on", MesajTuru::Hata, ek);
    case AdminSonuc::Kayit::Yetkisiz: {
        Mesaj m = yetkisiz();
        m.stil = SnackStil::Kare;
        return m;
    }
    // A busy screen and missing services give a default Mesaj, so these two outcomes add no bottom
    // message of their own.
    case AdminSonuc::Kayit::Mesgul:
    case AdminSonuc::Kayit::Kurulmadi:
        break;
    }
    return {};
}

// The bulk file's overall outcome; the per-row reasons come from the Kayit overload above, through
// the report model.
Mesaj mesaj(AdminSonuc::TopluKayit s, const QString &ek)
{
    switch (s) {
    case AdminSonuc::TopluKayit::Bitti: // the run's own summary says what it did (topluKayitOzeti)
    case AdminSonuc::TopluKayit::OnizlemeYok:
        return {};
    case AdminSonuc::TopluKayit::DosyaOkunamadi:
        return kare("csv_okunamadi", MesajTuru::Hata, ek);
    case AdminSonuc::TopluKayit::Yetkisiz: {
        Mesaj m = yetkisiz();
        m.stil = SnackStil::Kare;
        return m;
    }
    case AdminSonuc::TopluKayit::Hata:
        return kare("hata_on", MesajTuru::Hata, ek);
    case AdminSonuc::TopluKayit::Mesgul:
    case AdminSonuc::TopluKayit::Kurulmadi:
        break;
    }
    return {};
}

Mesaj mesaj(AdminSonuc::Silme s, const QString &)
{
    switch (s) {
    case AdminSonuc::Silme::Silindi:
        // A plain strip along the bottom edge, four seconds.
        return Mesaj(QStringLiteral("cihaz_sistemden_silindi"), MesajTuru::Basari, {}, SnackStil::Serit, 4000);
    case AdminSonuc::Silme::Yetkisiz:
        return yetkisiz();
    case AdminSonuc::Silme::Hata:
    // Gecersiz and Kurulmadi are treated like Hata: no message at all.
    case AdminSonuc::Silme::Gecersiz:
    case AdminSonuc::Silme::Kurulmadi:
        break; // a failed delete says nothing: the device simply stays in the list
    }
    return {};
}

Mesaj mesaj(AdminSonuc::Duzenleme s, const QString &)
{
    // A failed save keeps the dialog open without a message; a saved one just closes.
    return s == AdminSonuc::Duzenleme::Yetkisiz ? yetkisiz() : Mesaj{};
}

// Every Etiket value has its own case, so the final default return is reached only by a value
// outside the enum.
Mesaj mesaj(AdminSonuc::Etiket s, const QString &ek)
{
    switch (s) {
    case AdminSonuc::Etiket::Yazildi:
        return kare("etiketler_yazildi", MesajTuru::Basari);
    case AdminSonuc::Etiket::CihazYok:
        return kare("etiket_icin_cihaz_yok", MesajTuru::Hata);
    case AdminSonuc::Etiket::DosyaYazilamadi:
        return kare("etiketler_yazilamadi", MesajTuru::Hata, ek);
    }
    return {};
}

Mesaj topluKayitOzeti(int kaydedilen, int zatenVar, int reddedilen)
{
    // The kind depends only on the rows that did not register. For example, (5, 0, 0) gives a
    // success, while (5, 1, 0) or (5, 0, 2) gives a warning. The three counts fill the key's
    // arguments in that order, as "5", "1", "0".
    Mesaj m = kare("toplu_kayit_bitti", zatenVar + reddedilen > 0 ? MesajTuru::Ret : MesajTuru::Basari);
    m.argumanlar = {QString::number(kaydedilen), QString::number(zatenVar), QString::number(reddedilen)};
    return m;
}

} // namespace zuvek::admin
