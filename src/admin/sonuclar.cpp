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

Mesaj yetkisiz()
{
    return Mesaj(QStringLiteral("yonetici_yetkisi_gerekli"), MesajTuru::Hata);
}

} // namespace

Mesaj mesaj(Sonuc::Kayit s, const QString &ek)
{
    switch (s) {
    case Sonuc::Kayit::Eklendi:
        return kare("cihaz_eklendi", MesajTuru::Basari);
    case Sonuc::Kayit::KodBos:
        return kare("cihaz_kodu_zorunlu", MesajTuru::Hata);
    case Sonuc::Kayit::KodOnekYok:
        return kare("kod_onek_zorunlu", MesajTuru::Hata);
    case Sonuc::Kayit::KodGecersiz:
        return kare("gecersiz_kod_formati", MesajTuru::Hata);
    case Sonuc::Kayit::TipBos:
        return kare("cihaz_tipi_zorunlu", MesajTuru::Hata);
    case Sonuc::Kayit::RoleAz:
        return kare("en_az_bir_role", MesajTuru::Hata);
    case Sonuc::Kayit::RoleFazla:
        return kare("en_fazla_role", MesajTuru::Hata);
    case Sonuc::Kayit::SatirBicimi:
        return kare("csv_sutun_hatasi", MesajTuru::Hata);
    case Sonuc::Kayit::ZatenVar:
        return kare("kod_zaten_var", MesajTuru::Ret);
    case Sonuc::Kayit::Hata:
        return kare("hata_on", MesajTuru::Hata, ek);
    case Sonuc::Kayit::Yetkisiz: {
        Mesaj m = yetkisiz();
        m.stil = SnackStil::Kare;
        return m;
    }
    case Sonuc::Kayit::Mesgul:
    case Sonuc::Kayit::Kurulmadi:
        break;
    }
    return {};
}

Mesaj mesaj(Sonuc::TopluKayit s, const QString &ek)
{
    switch (s) {
    case Sonuc::TopluKayit::Bitti: // the run's own summary says what it did (topluKayitOzeti)
    case Sonuc::TopluKayit::OnizlemeYok:
        return {};
    case Sonuc::TopluKayit::DosyaOkunamadi:
        return kare("csv_okunamadi", MesajTuru::Hata, ek);
    case Sonuc::TopluKayit::Yetkisiz: {
        Mesaj m = yetkisiz();
        m.stil = SnackStil::Kare;
        return m;
    }
    case Sonuc::TopluKayit::Hata:
        return kare("hata_on", MesajTuru::Hata, ek);
    case Sonuc::TopluKayit::Mesgul:
    case Sonuc::TopluKayit::Kurulmadi:
        break;
    }
    return {};
}

Mesaj mesaj(Sonuc::Silme s, const QString &)
{
    switch (s) {
    case Sonuc::Silme::Silindi:
        // A plain strip along the bottom edge, four seconds.
        return Mesaj(QStringLiteral("cihaz_sistemden_silindi"), MesajTuru::Basari, {}, SnackStil::Serit, 4000);
    case Sonuc::Silme::Yetkisiz:
        return yetkisiz();
    case Sonuc::Silme::Hata:
    case Sonuc::Silme::Gecersiz:
    case Sonuc::Silme::Kurulmadi:
        break; // a failed delete says nothing: the device simply stays in the list
    }
    return {};
}

Mesaj mesaj(Sonuc::Duzenleme s, const QString &)
{
    // A failed save keeps the dialog open without a message; a saved one just closes.
    return s == Sonuc::Duzenleme::Yetkisiz ? yetkisiz() : Mesaj{};
}

Mesaj mesaj(Sonuc::Etiket s, const QString &ek)
{
    switch (s) {
    case Sonuc::Etiket::Yazildi:
        return kare("etiketler_yazildi", MesajTuru::Basari);
    case Sonuc::Etiket::CihazYok:
        return kare("etiket_icin_cihaz_yok", MesajTuru::Hata);
    case Sonuc::Etiket::DosyaYazilamadi:
        return kare("etiketler_yazilamadi", MesajTuru::Hata, ek);
    }
    return {};
}

Mesaj topluKayitOzeti(int kaydedilen, int zatenVar, int reddedilen)
{
    Mesaj m = kare("toplu_kayit_bitti", zatenVar + reddedilen > 0 ? MesajTuru::Ret : MesajTuru::Basari);
    m.argumanlar = {QString::number(kaydedilen), QString::number(zatenVar), QString::number(reddedilen)};
    return m;
}

} // namespace zuvek::admin
