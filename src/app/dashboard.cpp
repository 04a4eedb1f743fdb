#include "app/dashboard.h"

namespace zuvek::app {

OnlineCihazSayaci::OnlineCihazSayaci(QObject *parent) : QObject(parent) {}

void OnlineCihazSayaci::setBaglantilar(ui::BaglantiListesi *model)
{
    if (baglantilar_ == model)
        return;
    for (const QMetaObject::Connection &c : std::as_const(baglar_))
        disconnect(c);
    baglar_.clear();
    baglantilar_ = model;
    if (model) {
        model->setDurumlariIzle(true);
        const auto recount = [this] { say(); };
        baglar_ = {
            connect(model, &ui::BaglantiListesi::onlineSayisiChanged, this, recount),
            connect(model, &ui::DocumentListModel::durumChanged, this, recount),
        };
    }
    Q_EMIT baglantilarChanged();
    say();
}

void OnlineCihazSayaci::say()
{
    const int n = baglantilar_ && !baglantilar_->hata() ? baglantilar_->onlineSayisi() : 0;
    if (sayi_ == n)
        return;
    sayi_ = n;
    Q_EMIT sayiChanged();
}

} // namespace zuvek::app
