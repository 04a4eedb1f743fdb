#pragma once
// Collection and field names of the database, and the values the app writes and reads.

#include <QString>

namespace zuvek::data {

namespace col {
inline const QString kullanicilar = QStringLiteral("kullanicilar");
inline const QString cihazlarim = QStringLiteral("cihazlarim");
inline const QString bildirimler = QStringLiteral("bildirimler");
inline const QString cihazlar = QStringLiteral("cihazlar");
inline const QString paylasilanKullanicilar = QStringLiteral("paylasilan_kullanicilar");
} // namespace col

namespace f {
// user document
inline const QString ad = QStringLiteral("ad");
inline const QString email = QStringLiteral("email");
inline const QString rol = QStringLiteral("rol");
inline const QString isAdmin = QStringLiteral("isAdmin");
inline const QString olusturmaTarihi = QStringLiteral("olusturma_tarihi");
// link document
inline const QString cihazKod = QStringLiteral("cihaz_kod");
inline const QString cihazIsmi = QStringLiteral("cihaz_ismi");
inline const QString cihazTipi = QStringLiteral("cihaz_tipi");
inline const QString sahipMi = QStringLiteral("sahip_mi");
inline const QString erisim = QStringLiteral("erisim");
inline const QString baglanmaTarihi = QStringLiteral("baglanma_tarihi");
// notification document
inline const QString tip = QStringLiteral("tip");
inline const QString baslik = QStringLiteral("baslik");
inline const QString mesaj = QStringLiteral("mesaj");
inline const QString gonderenUid = QStringLiteral("gonderen_uid");
inline const QString gonderenEmail = QStringLiteral("gonderen_email");
inline const QString okundu = QStringLiteral("okundu");
inline const QString durum = QStringLiteral("durum");
inline const QString tarih = QStringLiteral("tarih");
// device document
inline const QString kullaniciId = QStringLiteral("kullanici_id");
inline const QString kontrol = QStringLiteral("kontrol");
inline const QString roleIsimleri = QStringLiteral("role_isimleri");
// the relay controller's own account (its user id), named by an administrator; it may
// report the device's `durum`
inline const QString denetleyiciUid = QStringLiteral("denetleyici_uid");
// shared-user document
inline const QString uid = QStringLiteral("uid");
inline const QString eklemeTarihi = QStringLiteral("ekleme_tarihi");
// shared-user and shared link documents: the id of the invitation that granted the access
inline const QString davetId = QStringLiteral("davet_id");
} // namespace f

namespace val {
inline const QString online = QStringLiteral("online");
inline const QString offline = QStringLiteral("offline");
inline const QString admin = QStringLiteral("admin");
inline const QString user = QStringLiteral("user");
inline const QString tam = QStringLiteral("tam");
inline const QString normal = QStringLiteral("normal");
inline const QString nep = QStringLiteral("NEP");
inline const QString nepCihaz = QStringLiteral("NEP Cihaz");
// The name a device document without `cihaz_ismi` (or with the empty text) is listed under.
inline const QString isimsizCihaz = QStringLiteral("İsimsiz Cihaz");
inline const QString cihazDaveti = QStringLiteral("cihaz_daveti");
inline const QString bekliyor = QStringLiteral("bekliyor");
inline const QString kabulEdildi = QStringLiteral("kabul_edildi");
inline const QString reddedildi = QStringLiteral("reddedildi");
inline const QString codePrefix = QStringLiteral("ZUVEK-");
} // namespace val

} // namespace zuvek::data
