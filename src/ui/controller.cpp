/*
 * Holds the services handle and busy flag, each announced only on a real change; setServisler runs
 * the subclass hook servislerDegisti before emitting servislerChanged.
 */
#include "ui/controller.h"

namespace zuvek::ui {

void Controller::setServisler(Services *s)
{
    if (servisler_ == s)
        return;
    servisler_ = s;
    servislerDegisti();
    Q_EMIT servislerChanged();
}

void Controller::setYukleniyor(bool v)
{
    if (yukleniyor_ == v)
        return;
    yukleniyor_ = v;
    Q_EMIT yukleniyorChanged();
}

void Controller::bildir(const Mesaj &m) const
{
    if (MesajYolu *yol = mesajlar())
        yol->gonder(m);
}

void Controller::bildir(const QPointer<MesajYolu> &yol, const Mesaj &m)
{
    if (yol)
        yol->gonder(m);
}

} // namespace zuvek::ui
