#include "ui/mesaj.h"

#include "ui/appayarlari.h"

namespace zuvek::ui {

QColor renk(MesajTuru tur)
{
    // Primary shades of the Material palette.
    switch (tur) {
    case MesajTuru::Basari:
        return QColor::fromRgb(0x4CAF50);
    case MesajTuru::Ret:
        return QColor::fromRgb(0xFF9800);
    case MesajTuru::Bilgi:
        return QColor::fromRgb(0x323232);
    case MesajTuru::Hata:
        break;
    }
    return QColor::fromRgb(0xF44336);
}

MesajYolu::MesajYolu(AppAyarlari *ayarlar, QObject *parent) : QObject(parent), ayarlar_(ayarlar) {}

QString MesajYolu::metin(const Mesaj &m) const
{
    if (m.bos())
        return {};
    return (ayarlar_ ? ayarlar_->t(m.anahtar) : m.anahtar) + m.ek;
}

void MesajYolu::gonder(const Mesaj &m)
{
    if (!m.bos())
        Q_EMIT goster(metin(m), renk(m.tur), int(m.stil), m.sureMs);
}

} // namespace zuvek::ui
