#include "devices/cihazdetaykontrol.h"

#include "data/sequences.h"

#include <QClipboard>
#include <QGuiApplication>

namespace zuvek::devices {

CihazDetayKontrol::CihazDetayKontrol(QObject *parent) : ui::MesajVeren(parent)
{
    connect(&cihaz_, &CihazIzleyici::storeChanged, this, &CihazDetayKontrol::storeChanged);
    connect(&cihaz_, &CihazIzleyici::kodChanged, this, &CihazDetayKontrol::kodChanged);
}

void CihazDetayKontrol::setStore(docstore::DocumentStore *s) { cihaz_.setStore(s); }
void CihazDetayKontrol::setKod(const QString &k) { cihaz_.setKod(k); }

bool CihazDetayKontrol::roleDegistir(const QString &key, bool value)
{
    if (!cihaz_.online())
        return false;
    roleDegistirAsync(key, value);
    return true;
}

QCoro::Task<Sonuc::Role> CihazDetayKontrol::roleDegistirAsync(QString key, bool value)
{
    if (!cihaz_.online() || !store())
        co_return Sonuc::Role::Cevrimdisi;
    if (!cihaz_.kontrol().contains(key))
        co_return Sonuc::Role::RoleYok;
    try {
        co_await data::setRelay(*store(), kod(), key, value);
    } catch (const docstore::StoreError &) {
        // A refused write leaves the switch as the document shows it.
        co_return Sonuc::Role::Hata;
    }
    co_return Sonuc::Role::Yazildi;
}

void CihazDetayKontrol::tumunuDegistir(bool value)
{
    tumunuDegistirAsync(value);
}

QCoro::Task<Sonuc::Role> CihazDetayKontrol::tumunuDegistirAsync(bool value)
{
    if (!cihaz_.online() || !store())
        co_return Sonuc::Role::Cevrimdisi;
    try {
        const bool written = co_await data::setAllRelays(*store(), kod(), cihaz_.kontrol(), value);
        co_return written ? Sonuc::Role::Yazildi : Sonuc::Role::RoleYok;
    } catch (const docstore::StoreError &) {
        co_return Sonuc::Role::Hata;
    }
}

QString CihazDetayKontrol::uyariBaslikAnahtari(bool value)
{
    return value ? QStringLiteral("tumunu_ac_uyari_baslik") : QStringLiteral("tumunu_kapat_uyari_baslik");
}

QString CihazDetayKontrol::uyariMetinAnahtari(bool value)
{
    return value ? QStringLiteral("tumunu_ac_uyari") : QStringLiteral("tumunu_kapat_uyari");
}

void CihazDetayKontrol::kopyala(const QString &text)
{
    if (auto *clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
    bildir(ui::Mesaj{QStringLiteral("kopyalandi"), ui::MesajTuru::Bilgi, {}, ui::SnackStil::Kare, 1000});
}

} // namespace zuvek::devices
