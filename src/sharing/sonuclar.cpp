#include "sharing/sonuclar.h"

namespace zuvek::sharing {

using ui::Mesaj;
using ui::MesajTuru;

Mesaj mesaj(PaylasimSonuc::Davet s, const QString &ek)
{
    switch (s) {
    case PaylasimSonuc::Davet::Gonderildi:
        return {QStringLiteral("davet_gonderildi"), MesajTuru::Basari};
    case PaylasimSonuc::Davet::EpostaBos:
        return {QStringLiteral("eposta_girin"), MesajTuru::Hata};
    case PaylasimSonuc::Davet::Kendisi:
        return {QStringLiteral("kendini_ekleyemezsin"), MesajTuru::Hata};
    case PaylasimSonuc::Davet::Bulunamadi:
        return {QStringLiteral("kullanici_bulunamadi"), MesajTuru::Hata};
    case PaylasimSonuc::Davet::ZatenEkli:
        return {QStringLiteral("zaten_eklenmis"), MesajTuru::Ret};
    case PaylasimSonuc::Davet::Hata:
        return {QStringLiteral("hata_olustu_on"), MesajTuru::Hata, ek};
    case PaylasimSonuc::Davet::Mesgul:
    case PaylasimSonuc::Davet::Kurulmadi:
        break;
    }
    return {};
}

Mesaj mesaj(PaylasimSonuc::Cevap s, const QString &)
{
    // A failed answer says nothing: the invitation keeps its buttons for another try. One
    // that can no longer be accepted says so on its card.
    switch (s) {
    case PaylasimSonuc::Cevap::KabulEdildi:
    case PaylasimSonuc::Cevap::SahipKorundu:
        return {QStringLiteral("davet_kabul_edildi"), MesajTuru::Basari};
    case PaylasimSonuc::Cevap::Reddedildi:
        return {QStringLiteral("davet_reddedildi"), MesajTuru::Ret};
    case PaylasimSonuc::Cevap::Yanitlanmis:
    case PaylasimSonuc::Cevap::DavetDegil:
    case PaylasimSonuc::Cevap::Gecersiz:
    case PaylasimSonuc::Cevap::Bulunamadi:
    case PaylasimSonuc::Cevap::Hata:
    case PaylasimSonuc::Cevap::Kurulmadi:
        break;
    }
    return {};
}

Mesaj mesaj(PaylasimSonuc::Cikarma s, const QString &)
{
    // The row leaves through the live list; a failure leaves it there. Nothing is said.
    Q_UNUSED(s);
    return {};
}

} // namespace zuvek::sharing
