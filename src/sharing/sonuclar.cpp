#include "sharing/sonuclar.h"

namespace zuvek::sharing {

using ui::Mesaj;
using ui::MesajTuru;

Mesaj mesaj(Sonuc::Davet s, const QString &ek)
{
    switch (s) {
    case Sonuc::Davet::Gonderildi:
        return {QStringLiteral("davet_gonderildi"), MesajTuru::Basari};
    case Sonuc::Davet::EpostaBos:
        return {QStringLiteral("eposta_girin"), MesajTuru::Hata};
    case Sonuc::Davet::Kendisi:
        return {QStringLiteral("kendini_ekleyemezsin"), MesajTuru::Hata};
    case Sonuc::Davet::Bulunamadi:
        return {QStringLiteral("kullanici_bulunamadi"), MesajTuru::Hata};
    case Sonuc::Davet::ZatenEkli:
        return {QStringLiteral("zaten_eklenmis"), MesajTuru::Ret};
    case Sonuc::Davet::Hata:
        return {QStringLiteral("hata_olustu_on"), MesajTuru::Hata, ek};
    case Sonuc::Davet::Mesgul:
    case Sonuc::Davet::Kurulmadi:
        break;
    }
    return {};
}

Mesaj mesaj(Sonuc::Cevap s)
{
    // A failed answer says nothing: the invitation keeps its buttons for another try.
    switch (s) {
    case Sonuc::Cevap::KabulEdildi:
    case Sonuc::Cevap::SahipKorundu:
        return {QStringLiteral("davet_kabul_edildi"), MesajTuru::Basari};
    case Sonuc::Cevap::Reddedildi:
        return {QStringLiteral("davet_reddedildi"), MesajTuru::Ret};
    case Sonuc::Cevap::Yanitlanmis:
    case Sonuc::Cevap::DavetDegil:
    case Sonuc::Cevap::Bulunamadi:
    case Sonuc::Cevap::Hata:
        break;
    }
    return {};
}

Mesaj mesaj(Sonuc::Cikarma s, const QString &)
{
    // The row leaves through the live list; a failure leaves it there. Nothing is said.
    Q_UNUSED(s);
    return {};
}

} // namespace zuvek::sharing
