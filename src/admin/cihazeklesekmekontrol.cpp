#include "admin/cihazeklesekmekontrol.h"

#include "admin/kayit.h"
#include "admin/yetki.h"

namespace zuvek::admin {

CihazEkleSekmeKontrol::CihazEkleSekmeKontrol(QObject *parent) : ui::MesajVeren(parent) {}

void CihazEkleSekmeKontrol::setKod(const QString &v)
{
    if (kod_ != v) {
        kod_ = v;
        Q_EMIT kodChanged();
    }
}

void CihazEkleSekmeKontrol::setTip(const QString &v)
{
    if (tip_ != v) {
        tip_ = v;
        Q_EMIT tipChanged();
    }
}

void CihazEkleSekmeKontrol::setRoleSayisi(const QString &v)
{
    if (roleSayisi_ != v) {
        roleSayisi_ = v;
        Q_EMIT roleSayisiChanged();
    }
}

void CihazEkleSekmeKontrol::setYukleniyor(bool v)
{
    if (yukleniyor_ != v) {
        yukleniyor_ = v;
        Q_EMIT yukleniyorChanged();
    }
}

void CihazEkleSekmeKontrol::cihazEkle() { cihazEkleAsync(); }

QCoro::Task<Sonuc::Kayit> CihazEkleSekmeKontrol::cihazEkleAsync()
{
    if (yukleniyor_ || !store_ || !auth_)
        co_return Sonuc::Kayit::Mesgul;
    const Denetim denetim = denetle(kod_, tip_, roleSayisi_);
    if (!denetim.gecti()) {
        bildir(mesaj(denetim.sonuc));
        co_return denetim.sonuc;
    }
    setYukleniyor(true);
    QPointer<CihazEkleSekmeKontrol> self(this);
    const QPointer<ui::MesajYolu> yol = mesajlar_;
    QPointer<docstore::DocumentStore> store = store_;
    Sonuc::Kayit sonuc = Sonuc::Kayit::Yetkisiz;
    QString hata;
    const bool yonetici = co_await yoneticiMi(*store_, *auth_);
    if (yonetici && store)
        sonuc = co_await kaydet(*store, denetim.form, &hata);
    bildir(yol, mesaj(sonuc, hata));
    if (!self)
        co_return sonuc;
    if (sonuc == Sonuc::Kayit::Eklendi) {
        // Ready for the next device.
        setKod(QString());
        setTip(QString());
        setRoleSayisi(QStringLiteral("4"));
    }
    setYukleniyor(false);
    co_return sonuc;
}

} // namespace zuvek::admin
