#include "devices/cihazkartikontrol.h"

#include "data/paths.h"
#include "data/schema.h"
#include "data/sequences.h"

namespace zuvek::devices {

CihazKartiKontrol::CihazKartiKontrol(QObject *parent) : ui::MesajVeren(parent) {}

void CihazKartiKontrol::cihazSil(const QString &kod, const QVariant &sahipMi) { cihazSilAsync(kod, sahipMi); }

QCoro::Task<Sonuc::Silme> CihazKartiKontrol::cihazSilAsync(QString kod, QVariant sahipMi)
{
    if (!store_ || !auth_)
        co_return Sonuc::Silme::Gecersiz;
    const auto user = auth_->currentUser();
    if (!user || !data::isDocumentId(kod))
        co_return Sonuc::Silme::Gecersiz;
    docstore::Map link;
    if (sahipMi.isValid() && !sahipMi.isNull())
        link.insert(data::f::sahipMi, sahipMi.typeId() == QMetaType::Bool ? docstore::Value(sahipMi.toBool()) : docstore::Value(sahipMi.toString()));
    // The card, and this controller with it, is usually gone once the link is removed.
    const QPointer<ui::MesajYolu> yol = mesajlar_;
    docstore::DocumentStore &store = *store_;
    Sonuc::Silme sonuc = Sonuc::Silme::Silindi;
    try {
        co_await data::removeDevice(store, user->uid, kod, link);
    } catch (const docstore::StoreError &) {
        sonuc = Sonuc::Silme::Hata; // the remaining steps are skipped
    }
    bildir(yol, mesaj(sonuc));
    co_return sonuc;
}

} // namespace zuvek::devices
