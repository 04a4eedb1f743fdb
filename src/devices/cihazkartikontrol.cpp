#include "cihazkartikontrol.h"

#include "app/snack.h"
#include "data/paths.h"
#include "data/schema.h"
#include "data/sequences.h"

namespace zuvek::devices {

CihazKartiKontrol::CihazKartiKontrol(QObject *parent) : QObject(parent) {}

void CihazKartiKontrol::cihazSil(const QVariantMap &giris) { cihazSilAsync(giris); }

QCoro::Task<bool> CihazKartiKontrol::cihazSilAsync(QVariantMap giris)
{
    if (!store_ || !auth_)
        co_return false;
    const auto user = auth_->currentUser();
    const QString code = giris.value(data::f::cihazKod).toString();
    if (!user || !data::isDocumentId(code))
        co_return false;
    docstore::Map link;
    const QVariant owner = giris.value(data::f::sahipMi);
    if (owner.isValid() && !owner.isNull())
        link.insert(data::f::sahipMi, owner.typeId() == QMetaType::Bool ? docstore::Value(owner.toBool()) : docstore::Value(owner.toString()));
    QPointer<CihazKartiKontrol> self(this);
    try {
        co_await data::removeDevice(*store_, user->uid, code, link);
    } catch (const docstore::StoreError &) {
        co_return false; // not guarded: the remaining steps are skipped, no message
    }
    if (self) {
        const QString key = QStringLiteral("cihaz_silindi");
        Q_EMIT self->snack(self->ayarlar_ ? self->ayarlar_->t(key) : key, app::renk::yesil, app::SnackStil::Yuvarlak);
    }
    co_return true;
}

} // namespace zuvek::devices
