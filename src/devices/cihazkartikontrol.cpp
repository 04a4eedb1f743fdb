#include "devices/cihazkartikontrol.h"

#include "data/paths.h"
#include "data/schema.h"
#include "data/sequences.h"

#include "devices/deviceslogging.h"
#include "ui/operation.h"

namespace zuvek::devices {

CihazKartiKontrol::CihazKartiKontrol(QObject *parent) : ui::Controller(parent) {}

void CihazKartiKontrol::cihazSil(const QString &kod, const QVariant &sahipMi) { cihazSilAsync(kod, sahipMi); }

QCoro::Task<CihazSonuc::Silme> CihazKartiKontrol::cihazSilAsync(QString kod, QVariant sahipMi)
{
    if (!servisler() || !store() || !auth())
        co_return CihazSonuc::Silme::Kurulmadi;
    const auto user = auth()->currentUser();
    if (!user || !data::isDocumentId(kod))
        co_return CihazSonuc::Silme::Gecersiz;
    docstore::Map link;
    if (sahipMi.isValid() && !sahipMi.isNull())
        link.insert(data::f::sahipMi, sahipMi.typeId() == QMetaType::Bool ? docstore::Value(sahipMi.toBool()) : docstore::Value(sahipMi.toString()));
    // The card, and this controller with it, is usually gone once the link is removed: the
    // message goes through the route. A failure skips the remaining steps.
    QPointer<docstore::DocumentStore> store = this->store();
    auto islem = ui::runOperation<CihazSonuc::Silme>(
        this, {.name = "remove device", .category = &lcDevices, .busy = false},
        [store, uid = user->uid, kod, link]() -> QCoro::Task<ui::Outcome<CihazSonuc::Silme>> {
            co_await data::removeDevice(*store, uid, kod, link);
            co_return ui::Outcome<CihazSonuc::Silme>(CihazSonuc::Silme::Silindi);
        });
    // Awaited on its own: no temporaries of the call live across the await.
    const auto sonuc = co_await std::move(islem);
    co_return sonuc.value;
}

} // namespace zuvek::devices
