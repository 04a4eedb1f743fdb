/*
 * MesajYolu builds a message's shown text from the settings' text table, or from the raw key when
 * there are no settings, and emits it through goster.
 */
#include "ui/mesaj.h"

#include "ui/appayarlari.h"

namespace zuvek::ui {

MesajYolu::MesajYolu(AppAyarlari *ayarlar, QObject *parent) : QObject(parent), ayarlar_(ayarlar) {}

QString MesajYolu::metin(const Mesaj &m) const
{
    if (m.bos())
        return {};
    QString metin = ayarlar_ ? ayarlar_->t(m.anahtar) : m.anahtar;
    // Each argument fills the lowest remaining %n; ek is appended only after all substitution.
    for (const QString &arguman : m.argumanlar)
        metin = metin.arg(arguman);
    return metin + m.ek;
}

void MesajYolu::gonder(const Mesaj &m)
{
    if (!m.bos())
        Q_EMIT goster(metin(m), m.tur, int(m.stil), m.sureMs);
}

} // namespace zuvek::ui
