/*
 * Drives the add-device screen in two steps: koduAraAsync checks the typed code, looks it up in
 * the store and, on success, records the found code and snapshot; cihaziBaglaAsync then links that
 * recorded device under the trimmed name. araEtkin and baglaEtkin depend on the busy flag and on
 * bulundu_, so a lookup is possible only before a device is found, and linking only after. Both
 * run through ui::runOperation, and the value of its Outcome is what each coroutine returns.
 */
#include "devices/cihazeklekontrol.h"

#include "data/device.h"
#include "data/paths.h"
#include "data/schema.h"
#include "data/sequences.h"

#include "devices/deviceslogging.h"
#include "ui/operation.h"

#include <QCoroTimer>
#include <QTimer>

#include <memory>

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

QCoro::Task<CihazSonuc::Arama> CihazEkleKontrol::koduAraAsync()
{
    // Checks run before any busy state. Missing services come first. A busy screen or one that
    // already found a device returns Mesgul. A code the parser rejects is checked last.
    if (!servisler() || !store())
        co_return CihazSonuc::Arama::Kurulmadi;
    if (!araEtkin())
        co_return CihazSonuc::Arama::Mesgul;
    // A typed code that cannot be one is answered at once, without the busy state.
    const data::DeviceCode typed = data::readDeviceCode(kod_);
    if (typed.kind != data::DeviceCode::Ok) {
        // An empty input gives KodBos and any other parse failure gives KodGecersiz; the same
        // value is shown as a message and returned.
        const CihazSonuc::Arama sonuc = typed.kind == data::DeviceCode::Empty ? CihazSonuc::Arama::KodBos : CihazSonuc::Arama::KodGecersiz;
        bildir(mesaj(sonuc));
        co_return sonuc;
    }
    using O = ui::Outcome<CihazSonuc::Arama>;
    // Shared so the operation body can pass the found snapshot to the completion handler, which
    // copies it only when the result is Bulundu.
    auto found = std::make_shared<docstore::DocumentSnapshot>();
    QPointer<docstore::DocumentStore> store = this->store();
    auto islem = ui::runOperation<CihazSonuc::Arama>(
        this, {.name = "look up device", .category = &lcDevices, .needsAuth = false},
        [store, code = typed.code, found]() -> QCoro::Task<O> {
            // A code that names no document is simply not found.
            if (!data::isDocumentId(code))
                co_return O(CihazSonuc::Arama::Bulunamadi);
            const data::LookupResult result = co_await data::lookupDevice(*store, code);
            if (result.kind == data::LookupResult::NotFound)
                co_return O(CihazSonuc::Arama::Bulunamadi);
            if (result.kind == data::LookupResult::AlreadyLinked)
                co_return O(CihazSonuc::Arama::ZatenKayitli);
            *found = result.device;
            co_return O(CihazSonuc::Arama::Bulundu);
        },
        [this, code = typed.code, found](const O &o) {
            // State changes only on success, so a failed lookup leaves the screen ready for
            // another attempt.
            if (o.value != CihazSonuc::Arama::Bulundu)
                return;
            bulunanKod_ = code;
            bulunan_ = *found;
            bulundu_ = true;
            Q_EMIT durumChanged();
        });
    // Awaited on its own: no temporaries of the call live across the await.
    const auto sonuc = co_await std::move(islem);
    co_return sonuc.value;
}

QCoro::Task<CihazSonuc::Baglama> CihazEkleKontrol::cihaziBaglaAsync()
{
    if (!servisler() || !store() || !auth())
        co_return CihazSonuc::Baglama::Kurulmadi;
    const std::optional<auth::User> user = auth()->currentUser();
    if (!baglaEtkin() || !user)
        co_return CihazSonuc::Baglama::Mesgul;
    const QString name = isim_.trimmed();
    // The name was trimmed, so a name of only spaces counts as empty and is refused before
    // anything is written.
    if (name.isEmpty()) {
        bildir(mesaj(CihazSonuc::Baglama::IsimBos));
        co_return CihazSonuc::Baglama::IsimBos;
    }
    using O = ui::Outcome<CihazSonuc::Baglama>;
    // self lets the code after each await notice that the controller was destroyed meanwhile.
    QPointer<CihazEkleKontrol> self(this);
    QPointer<docstore::DocumentStore> store = this->store();
    auto islem = ui::runOperation<CihazSonuc::Baglama>(
        this, {.name = "link device", .category = &lcDevices},
        [store, user = *user, code = bulunanKod_, name, device = bulunan_]() -> QCoro::Task<O> {
            co_await data::linkDevice(*store, user, code, name, device);
            co_return O(CihazSonuc::Baglama::Baglandi);
        });
    const auto sonuc = co_await std::move(islem);
    if (sonuc.value != CihazSonuc::Baglama::Baglandi || !self)
        co_return sonuc.value;
    // The success message stays a moment before the screens close; the buttons stay
    // busy meanwhile.
    setYukleniyor(true);
    // The timer lives in the coroutine's frame. With kapatmaGecikmesiMs at 1000, kapat follows the
    // success by about a second.
    QTimer delay;
    delay.setSingleShot(true);
    delay.start(kapatmaGecikmesiMs);
    co_await delay;
    // Checked again because the screen may have been destroyed during the delay.
    if (!self)
        co_return sonuc.value;
    // kapat is emitted before the busy flag drops, so the buttons stay disabled until the close is
    // requested.
    Q_EMIT kapat();
    setYukleniyor(false);
    co_return sonuc.value;
}

} // namespace zuvek::devices
