#include "admin/kullaniciyonetimi.h"

#include "admin/yetki.h"
#include "data/paths.h"
#include "data/sequences.h"

namespace zuvek::admin {

using S = KullaniciSonuc;

KullaniciYonetimi::KullaniciYonetimi(QObject *parent) : ui::MesajVeren(parent) {}

void KullaniciYonetimi::adminYap(const QString &uid, bool yonetici) { adminYapAsync(uid, yonetici); }
void KullaniciYonetimi::epostaGuncelle(const QString &uid, const QString &yeniEposta) { epostaGuncelleAsync(uid, yeniEposta); }
void KullaniciYonetimi::kullaniciyiSil(const QString &uid) { kullaniciyiSilAsync(uid); }

// The operations may outlive the screen: the services and the route are taken before the
// first wait, and `this` is touched afterwards only while it exists.

QCoro::Task<S::Rol> KullaniciYonetimi::adminYapAsync(QString uid, bool yonetici)
{
    if (!store_ || !auth_ || !data::isDocumentId(uid))
        co_return S::Rol::Gecersiz;
    sonHata_.clear();
    const QPointer<KullaniciYonetimi> self(this);
    const QPointer<ui::MesajYolu> yol = mesajlar_;
    docstore::DocumentStore &store = *store_;
    const bool yetkili = co_await yoneticiMi(store, *auth_);
    if (!yetkili) {
        bildir(yol, mesaj(S::Rol::Yetkisiz));
        co_return S::Rol::Yetkisiz;
    }
    S::Rol sonuc = yonetici ? S::Rol::Alindi : S::Rol::Verildi;
    try {
        co_await data::toggleAdmin(store, uid, yonetici);
    } catch (const docstore::StoreError &e) {
        if (self)
            self->sonHata_ = e.message();
        sonuc = S::Rol::Hata;
    }
    bildir(yol, mesaj(sonuc));
    co_return sonuc;
}

QCoro::Task<S::Eposta> KullaniciYonetimi::epostaGuncelleAsync(QString uid, QString yeniEposta)
{
    if (!store_ || !auth_ || !data::isDocumentId(uid))
        co_return S::Eposta::Gecersiz;
    sonHata_.clear();
    if (yeniEposta.trimmed().isEmpty())
        co_return S::Eposta::Bos;
    const QPointer<KullaniciYonetimi> self(this);
    const QPointer<ui::MesajYolu> yol = mesajlar_;
    docstore::DocumentStore &store = *store_;
    auth::AuthService &auth = *auth_;
    const bool yetkili = co_await yoneticiMi(store, auth);
    if (!yetkili) {
        bildir(yol, mesaj(S::Eposta::Yetkisiz));
        co_return S::Eposta::Yetkisiz;
    }
    S::Eposta sonuc = S::Eposta::Guncellendi;
    try {
        co_await data::changeUserEmail(store, auth, uid, yeniEposta);
    } catch (const docstore::StoreError &e) {
        if (self)
            self->sonHata_ = e.message();
        sonuc = S::Eposta::KayitHatasi; // no mail without the record
    } catch (const auth::AuthError &e) {
        if (self)
            self->sonHata_ = e.message();
        sonuc = S::Eposta::MailHatasi;
    }
    bildir(yol, mesaj(sonuc));
    co_return sonuc;
}

QCoro::Task<S::Silme> KullaniciYonetimi::kullaniciyiSilAsync(QString uid)
{
    if (!store_ || !auth_ || !data::isDocumentId(uid))
        co_return S::Silme::Gecersiz;
    sonHata_.clear();
    const QPointer<KullaniciYonetimi> self(this);
    const QPointer<ui::MesajYolu> yol = mesajlar_;
    docstore::DocumentStore &store = *store_;
    const bool yetkili = co_await yoneticiMi(store, *auth_);
    if (!yetkili) {
        bildir(yol, mesaj(S::Silme::Yetkisiz));
        co_return S::Silme::Yetkisiz;
    }
    S::Silme sonuc = S::Silme::Silindi;
    try {
        co_await data::deleteUserProfile(store, uid);
    } catch (const docstore::StoreError &e) {
        if (self)
            self->sonHata_ = e.message();
        sonuc = S::Silme::Hata;
    }
    bildir(yol, mesaj(sonuc));
    co_return sonuc;
}

} // namespace zuvek::admin
