#include "devices/sonuclar.h"

namespace zuvek::devices {

using ui::Mesaj;
using ui::MesajTuru;

Mesaj mesaj(CihazSonuc::Arama s, const QString &)
{
    switch (s) {
    case CihazSonuc::Arama::Bulundu:
        return {QStringLiteral("cihaz_bulundu_mesaj"), MesajTuru::Basari};
    case CihazSonuc::Arama::KodBos:
        return {QStringLiteral("cihaz_kodu_girin"), MesajTuru::Hata};
    case CihazSonuc::Arama::KodGecersiz:
        return {QStringLiteral("gecersiz_kod_formati"), MesajTuru::Hata};
    case CihazSonuc::Arama::Bulunamadi:
        return {QStringLiteral("cihaz_bulunamadi"), MesajTuru::Hata};
    case CihazSonuc::Arama::ZatenKayitli:
        return {QStringLiteral("cihaz_zaten_kayitli"), MesajTuru::Ret};
    case CihazSonuc::Arama::Hata:
        // The lookup's failure is said as a connection failure, without its text.
        return {QStringLiteral("baglanti_hatasi"), MesajTuru::Hata};
    case CihazSonuc::Arama::Mesgul:
    case CihazSonuc::Arama::Kurulmadi:
        break;
    }
    return {};
}

Mesaj mesaj(CihazSonuc::Baglama s, const QString &ek)
{
    switch (s) {
    case CihazSonuc::Baglama::Baglandi:
        return {QStringLiteral("cihaz_baglandi"), MesajTuru::Basari};
    case CihazSonuc::Baglama::IsimBos:
        return {QStringLiteral("cihaz_ismi_girin"), MesajTuru::Hata};
    case CihazSonuc::Baglama::Hata:
        return {QStringLiteral("hata_olustu_on"), MesajTuru::Hata, ek};
    case CihazSonuc::Baglama::Mesgul:
    case CihazSonuc::Baglama::Kurulmadi:
        break;
    }
    return {};
}

Mesaj mesaj(CihazSonuc::Silme s, const QString &)
{
    // A failed removal stops without a message, as the list shows the device still.
    return s == CihazSonuc::Silme::Silindi ? Mesaj{QStringLiteral("cihaz_silindi"), MesajTuru::Basari} : Mesaj{};
}

Mesaj mesaj(CihazSonuc::Role s, const QString &ek)
{
    // A written relay shows itself in the next snapshot; a refused write is said, since
    // the switch the user moved goes back.
    return s == CihazSonuc::Role::Hata ? Mesaj{QStringLiteral("hata_olustu_on"), MesajTuru::Hata, ek} : Mesaj{};
}

Mesaj mesaj(CihazSonuc::Tarama s)
{
    switch (s) {
    case CihazSonuc::Tarama::GecersizKod:
        return {QStringLiteral("gecersiz_qr_kod"), MesajTuru::Hata};
    case CihazSonuc::Tarama::ResimAcilamadi:
        return {QStringLiteral("resim_acilamadi"), MesajTuru::Hata};
    case CihazSonuc::Tarama::ResimdeKodYok:
        return {QStringLiteral("resimde_qr_yok"), MesajTuru::Hata};
    case CihazSonuc::Tarama::KameraHatasi:
        return {QStringLiteral("kamera_acilamadi"), MesajTuru::Hata};
    case CihazSonuc::Tarama::Kabul:
    case CihazSonuc::Tarama::Yoksay:
        break;
    }
    return {};
}

} // namespace zuvek::devices
