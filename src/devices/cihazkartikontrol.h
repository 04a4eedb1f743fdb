#pragma once
// Removal of a device from the signed-in user's list (after the card's confirmation).

#include "ui/controller.h"
#include "auth/authservice.h"
#include "devices/sonuclar.h"
#include "docstore/documentstore.h"

#include <QPointer>
#include <QQmlEngine>

namespace zuvek::devices {

class CihazKartiKontrol : public ui::Controller {
    Q_OBJECT
    QML_ELEMENT
public:
    explicit CihazKartiKontrol(QObject *parent = nullptr);

    // Removes the device `kod` from the user's list, as the user's link `sahipMi` says
    // (owner: the device is freed too). The message goes through the route, which
    // outlives the card the removal takes away.
    Q_INVOKABLE void cihazSil(const QString &kod, const QVariant &sahipMi);
    QCoro::Task<CihazSonuc::Silme> cihazSilAsync(QString kod, QVariant sahipMi);

Q_SIGNALS:

private:
};

} // namespace zuvek::devices
