#include "devices/cihazdetaykontrol.h"

#include "data/sequences.h"

#include <QClipboard>
#include <QGuiApplication>

namespace zuvek::devices {

CihazDetayKontrol::CihazDetayKontrol(QObject *parent) : ui::Controller(parent)
{
    connect(&cihaz_, &CihazIzleyici::kodChanged, this, &CihazDetayKontrol::kodChanged);
}

void CihazDetayKontrol::servislerDegisti() { cihaz_.setServisler(servisler()); }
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
    const QString code = kod();
    QStringList keys;
    keys.append(key);
    QCoro::Task<> write = data::setRelay(*store(), code, key, value);
    const Sonuc::Role sonuc = co_await yaz(code, keys, std::move(write));
    co_return sonuc;
}

void CihazDetayKontrol::tumunuDegistir(bool value)
{
    tumunuDegistirAsync(value);
}

QCoro::Task<Sonuc::Role> CihazDetayKontrol::tumunuDegistirAsync(bool value)
{
    if (!cihaz_.online() || !store())
        co_return Sonuc::Role::Cevrimdisi;
    const docstore::Map kontrol = cihaz_.kontrol();
    if (kontrol.isEmpty())
        co_return Sonuc::Role::RoleYok;
    const QString code = kod();
    QCoro::Task<bool> written = data::setAllRelays(*store(), code, kontrol, value);
    QCoro::Task<> write = [](QCoro::Task<bool> w) -> QCoro::Task<> { co_await std::move(w); }(std::move(written));
    const Sonuc::Role sonuc = co_await yaz(code, kontrol.keys(), std::move(write));
    co_return sonuc;
}

QCoro::Task<Sonuc::Role> CihazDetayKontrol::yaz(QString code, QStringList keys, QCoro::Task<> write)
{
    // The rows of the written relays are marked until the store confirms or refuses the
    // write. A refusal is said: the store takes its optimistic state back, so the switch
    // returns to what the document holds, and the user learns why it did.
    QPointer<CihazDetayKontrol> self(this);
    const QPointer<ui::MesajYolu> yol = mesajlar();
    cihaz_.yazimBasladi(code, keys);
    Sonuc::Role sonuc = Sonuc::Role::Yazildi;
    QString hata;
    try {
        co_await std::move(write);
    } catch (const docstore::StoreError &e) {
        sonuc = Sonuc::Role::Hata;
        hata = e.message().isEmpty() ? e.code() : e.message();
    }
    if (self) {
        cihaz_.yazimBitti(code, keys);
        sonHata_ = hata;
    }
    bildir(yol, mesaj(sonuc, hata));
    co_return sonuc;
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
