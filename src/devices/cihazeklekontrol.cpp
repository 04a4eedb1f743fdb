#include "cihazeklekontrol.h"

#include "app/snack.h"
#include "data/paths.h"
#include "data/schema.h"
#include "data/sequences.h"

#include <QCoroTimer>
#include <QTimer>

namespace zuvek::devices {

using app::renk::kirmizi;
using app::renk::turuncu;
using app::renk::yesil;

CihazEkleKontrol::CihazEkleKontrol(QObject *parent) : QObject(parent) {}

QString CihazEkleKontrol::bulunanTip() const
{
    const docstore::Value type = bulunan_.get(data::f::cihazTipi);
    return type.isString() ? type.toString() : data::val::nepCihaz;
}

void CihazEkleKontrol::setMesgul(bool v)
{
    mesgul_ = v;
    Q_EMIT durumChanged();
}

void CihazEkleKontrol::mesaj(const QString &text, const QColor &color)
{
    Q_EMIT snack(text, color, app::SnackStil::Yuvarlak);
}

void CihazEkleKontrol::koduAra() { koduAraAsync(); }
void CihazEkleKontrol::cihaziBagla() { cihaziBaglaAsync(); }

QCoro::Task<> CihazEkleKontrol::koduAraAsync()
{
    if (!araEtkin() || !store_)
        co_return;
    const QString code = kod_.trimmed().toUpper();
    if (code.isEmpty()) {
        mesaj(QStringLiteral("Lütfen cihaz kodunu girin"), kirmizi);
        co_return;
    }
    if (!code.startsWith(data::val::codePrefix)) {
        mesaj(QStringLiteral("Geçersiz kod formatı! (ZUVEK-XXXX)"), kirmizi);
        co_return;
    }
    setMesgul(true);
    QPointer<CihazEkleKontrol> self(this);
    data::LookupResult result;
    bool failed = false;
    try {
        // A code that names no document is simply not found.
        if (data::isDocumentId(code))
            result = co_await data::lookupDevice(*store_, code);
    } catch (const docstore::StoreError &) {
        failed = true;
    }
    if (!self)
        co_return;
    if (failed) {
        mesaj(QStringLiteral("Bağlantı hatası"), kirmizi);
    } else if (result.kind == data::LookupResult::NotFound) {
        mesaj(QStringLiteral("Cihaz bulunamadı"), kirmizi);
    } else if (result.kind == data::LookupResult::AlreadyLinked) {
        mesaj(QStringLiteral("Bu cihaz zaten kayıtlı"), turuncu);
    } else {
        bulunanKod_ = code;
        bulunan_ = result.device;
        bulundu_ = true;
        mesgul_ = false;
        Q_EMIT durumChanged();
        mesaj(QStringLiteral("Cihaz bulundu! ✓"), yesil);
        co_return;
    }
    setMesgul(false);
}

QCoro::Task<> CihazEkleKontrol::cihaziBaglaAsync()
{
    if (!baglaEtkin() || !store_ || !auth_)
        co_return;
    const QString name = isim_.trimmed();
    if (name.isEmpty()) {
        mesaj(QStringLiteral("Cihaz ismi girin"), kirmizi);
        co_return;
    }
    const std::optional<auth::User> user = auth_->currentUser();
    if (!user)
        co_return;
    setMesgul(true);
    QPointer<CihazEkleKontrol> self(this);
    QString error;
    try {
        co_await data::linkDevice(*store_, *user, bulunanKod_, name, bulunan_);
    } catch (const docstore::StoreError &e) {
        error = e.message();
    }
    if (!self)
        co_return;
    if (!error.isEmpty()) {
        mesaj(QStringLiteral("Hata oluştu: ") + error, kirmizi);
        setMesgul(false);
        co_return;
    }
    mesaj(QStringLiteral("Cihaz başarıyla eklendi! 🎉"), yesil);
    QTimer delay;
    delay.setSingleShot(true);
    delay.start(kapatmaGecikmesiMs);
    co_await delay;
    if (!self)
        co_return;
    Q_EMIT kapat();
    setMesgul(false);
}

} // namespace zuvek::devices
