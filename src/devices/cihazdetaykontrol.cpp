#include "cihazdetaykontrol.h"

#include "data/sequences.h"

#include <QClipboard>
#include <QGuiApplication>

namespace zuvek::devices {

CihazDetayKontrol::CihazDetayKontrol(QObject *parent) : QObject(parent)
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

QCoro::Task<bool> CihazDetayKontrol::roleDegistirAsync(QString key, bool value)
{
    if (!cihaz_.online() || !store())
        co_return false;
    try {
        co_await data::setRelay(*store(), kod(), key, value);
    } catch (const docstore::StoreError &) {
        // A refused write leaves the switch as the document shows it.
        co_return false;
    }
    co_return true;
}

void CihazDetayKontrol::tumunuDegistir(bool value)
{
    tumunuDegistirAsync(value);
}

QCoro::Task<bool> CihazDetayKontrol::tumunuDegistirAsync(bool value)
{
    if (!cihaz_.online() || !store())
        co_return false;
    try {
        co_return co_await data::setAllRelays(*store(), kod(), cihaz_.kontrol(), value);
    } catch (const docstore::StoreError &) {
        co_return false;
    }
}

QString CihazDetayKontrol::uyariBaslik(bool value)
{
    return QStringLiteral("⚠️ Dikkat: ") + (value ? QStringLiteral("Tümünü Aç") : QStringLiteral("Tümünü Kapat"));
}

QString CihazDetayKontrol::uyariMetin(bool value)
{
    return value ? QStringLiteral("Tüm röleleri açmak üzeresiniz. Bu işlem, bağlı olan tüm cihazları aynı anda "
                                  "çalıştıracaktır. Olası bir tehlikeye yol açmamak için emin misiniz?")
                 : QStringLiteral("Tüm röleleri kapatmak üzeresiniz. Çalışan tüm cihazlar aniden duracaktır. Onaylıyor musunuz?");
}

void CihazDetayKontrol::kopyala(const QString &text)
{
    if (auto *clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
}

} // namespace zuvek::devices
