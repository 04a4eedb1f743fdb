#include "devices/cihazeklekontrol.h"

#include "data/device.h"
#include "data/paths.h"
#include "data/schema.h"
#include "data/sequences.h"

#include <QCoroTimer>
#include <QTimer>

namespace zuvek::devices {

CihazEkleKontrol::CihazEkleKontrol(QObject *parent) : ui::Controller(parent)
{
    // The enabled states follow the busy flag.
    connect(this, &ui::Controller::yukleniyorChanged, this, &CihazEkleKontrol::durumChanged);
}

QString CihazEkleKontrol::bulunanTip() const
{
    return data::foundPanelType(bulunan_);
}

void CihazEkleKontrol::koduAra() { koduAraAsync(); }
void CihazEkleKontrol::cihaziBagla() { cihaziBaglaAsync(); }

QCoro::Task<Sonuc::Arama> CihazEkleKontrol::koduAraAsync()
{
    if (!araEtkin() || !store())
        co_return Sonuc::Arama::Mesgul;
    const data::DeviceCode typed = data::readDeviceCode(kod_);
    const QString code = typed.code;
    Sonuc::Arama sonuc = typed.kind == data::DeviceCode::Empty      ? Sonuc::Arama::KodBos
                       : typed.kind == data::DeviceCode::NoPrefix ? Sonuc::Arama::KodGecersiz
                                                                  : Sonuc::Arama::Bulundu;
    if (sonuc != Sonuc::Arama::Bulundu) {
        bildir(mesaj(sonuc));
        co_return sonuc;
    }
    setYukleniyor(true);
    QPointer<CihazEkleKontrol> self(this);
    const QPointer<ui::MesajYolu> yol = mesajlar();
    data::LookupResult result;
    try {
        // A code that names no document is simply not found.
        if (data::isDocumentId(code))
            result = co_await data::lookupDevice(*store(), code);
        sonuc = result.kind == data::LookupResult::NotFound        ? Sonuc::Arama::Bulunamadi
              : result.kind == data::LookupResult::AlreadyLinked ? Sonuc::Arama::ZatenKayitli
                                                                  : Sonuc::Arama::Bulundu;
    } catch (const docstore::StoreError &) {
        sonuc = Sonuc::Arama::BaglantiHatasi;
    }
    if (!self)
        co_return sonuc;
    if (sonuc == Sonuc::Arama::Bulundu) {
        bulunanKod_ = code;
        bulunan_ = result.device;
        bulundu_ = true;
    }
    setYukleniyor(false);
    bildir(yol, mesaj(sonuc));
    co_return sonuc;
}

QCoro::Task<Sonuc::Baglama> CihazEkleKontrol::cihaziBaglaAsync()
{
    if (!baglaEtkin() || !store() || !auth())
        co_return Sonuc::Baglama::Mesgul;
    const QString name = isim_.trimmed();
    if (name.isEmpty()) {
        bildir(mesaj(Sonuc::Baglama::IsimBos));
        co_return Sonuc::Baglama::IsimBos;
    }
    const std::optional<auth::User> user = auth()->currentUser();
    if (!user)
        co_return Sonuc::Baglama::Mesgul;
    setYukleniyor(true);
    QPointer<CihazEkleKontrol> self(this);
    const QPointer<ui::MesajYolu> yol = mesajlar();
    QString error;
    bool failed = false;
    try {
        co_await data::linkDevice(*store(), *user, bulunanKod_, name, bulunan_);
    } catch (const docstore::StoreError &e) {
        failed = true;
        error = e.message();
    }
    const Sonuc::Baglama sonuc = failed ? Sonuc::Baglama::Hata : Sonuc::Baglama::Baglandi;
    bildir(yol, mesaj(sonuc, error));
    if (!self)
        co_return sonuc;
    if (failed) {
        setYukleniyor(false);
        co_return sonuc;
    }
    QTimer delay;
    delay.setSingleShot(true);
    delay.start(kapatmaGecikmesiMs);
    co_await delay;
    if (!self)
        co_return sonuc;
    Q_EMIT kapat();
    setYukleniyor(false);
    co_return sonuc;
}

} // namespace zuvek::devices
