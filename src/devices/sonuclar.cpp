#include "devices/sonuclar.h"

namespace zuvek::devices {

using ui::Mesaj;
using ui::MesajTuru;

Mesaj mesaj(Sonuc::Arama s)
{
    switch (s) {
    case Sonuc::Arama::Bulundu:
        return {QStringLiteral("cihaz_bulundu_mesaj"), MesajTuru::Basari};
    case Sonuc::Arama::KodBos:
        return {QStringLiteral("cihaz_kodu_girin"), MesajTuru::Hata};
    case Sonuc::Arama::KodGecersiz:
        return {QStringLiteral("gecersiz_kod_formati"), MesajTuru::Hata};
    case Sonuc::Arama::Bulunamadi:
        return {QStringLiteral("cihaz_bulunamadi"), MesajTuru::Hata};
    case Sonuc::Arama::ZatenKayitli:
        return {QStringLiteral("cihaz_zaten_kayitli"), MesajTuru::Ret};
    case Sonuc::Arama::BaglantiHatasi:
        return {QStringLiteral("baglanti_hatasi"), MesajTuru::Hata};
    case Sonuc::Arama::Mesgul:
        break;
    }
    return {};
}

Mesaj mesaj(Sonuc::Baglama s, const QString &ek)
{
    switch (s) {
    case Sonuc::Baglama::Baglandi:
        return {QStringLiteral("cihaz_baglandi"), MesajTuru::Basari};
    case Sonuc::Baglama::IsimBos:
        return {QStringLiteral("cihaz_ismi_girin"), MesajTuru::Hata};
    case Sonuc::Baglama::Hata:
        return {QStringLiteral("hata_olustu_on"), MesajTuru::Hata, ek};
    case Sonuc::Baglama::Mesgul:
        break;
    }
    return {};
}

Mesaj mesaj(Sonuc::Silme s, const QString &)
{
    // A failed removal stops without a message, as the list shows the device still.
    return s == Sonuc::Silme::Silindi ? Mesaj{QStringLiteral("cihaz_silindi"), MesajTuru::Basari} : Mesaj{};
}

Mesaj mesaj(Sonuc::Role s, const QString &ek)
{
    // A written relay shows itself in the next snapshot; a refused write is said, since
    // the switch the user moved goes back.
    return s == Sonuc::Role::Hata ? Mesaj{QStringLiteral("hata_olustu_on"), MesajTuru::Hata, ek} : Mesaj{};
}

Mesaj mesaj(Sonuc::Tarama s)
{
    switch (s) {
    case Sonuc::Tarama::GecersizKod:
        return {QStringLiteral("gecersiz_qr_kod"), MesajTuru::Hata};
    case Sonuc::Tarama::ResimAcilamadi:
        return {QStringLiteral("resim_acilamadi"), MesajTuru::Hata};
    case Sonuc::Tarama::ResimdeKodYok:
        return {QStringLiteral("resimde_qr_yok"), MesajTuru::Hata};
    case Sonuc::Tarama::KameraHatasi:
        return {QStringLiteral("kamera_acilamadi"), MesajTuru::Hata};
    case Sonuc::Tarama::Kabul:
    case Sonuc::Tarama::Yoksay:
        break;
    }
    return {};
}

} // namespace zuvek::devices
