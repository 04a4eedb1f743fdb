#include "devices/cihazdetaykontrol.h"

#include "data/paths.h"
#include "data/sequences.h"

#include "devices/deviceslogging.h"
#include "ui/operation.h"

#include <algorithm>

#include <QClipboard>
#include <QGuiApplication>

namespace zuvek::devices {

CihazDetayKontrol::CihazDetayKontrol(QObject *parent) : ui::Controller(parent)
{
    connect(&cihaz_, &CihazIzleyici::kodChanged, this, &CihazDetayKontrol::kodChanged);
}

void CihazDetayKontrol::servislerDegisti()
{
    cihaz_.setServisler(servisler());
    baglantiyiIzle();
}

void CihazDetayKontrol::setKod(const QString &k)
{
    if (k == cihaz_.kod())
        return;
    cihaz_.setKod(k);
    baglantiyiIzle();
}

void CihazDetayKontrol::baglantiyiIzle()
{
    baglanti_.reset();
    const std::optional<auth::User> user = auth() ? auth()->currentUser() : std::nullopt;
    if (!store() || !user || !data::isDocumentId(user->uid) || !data::isDocumentId(kod()))
        return;
    const QString code = kod();
    baglanti_ = store()->listen(
        data::linkDoc(user->uid, code),
        [this, code](const docstore::DocumentSnapshot &s) {
            if (s.exists || !listede_)
                return;
            qCInfo(lcDevices) << "device" << code << "left the signed-in user's list while its screen was open";
            listede_ = false;
            Q_EMIT listedeChanged();
            Q_EMIT erisimChanged();
            bildir(ui::Mesaj{QStringLiteral("cihaz_listede_degil"), ui::MesajTuru::Ret});
            Q_EMIT listedenCikti();
        },
        [code](const docstore::StoreError &e) {
            // Without the link's state the screen stays as it is; the device's own
            // listener shows whether it can still be read.
            qCWarning(lcDevices) << "link of device" << code << "failed:" << e.message();
        });
}

bool CihazDetayKontrol::roleDegistir(const QString &key, bool value)
{
    if (!cihaz_.online())
        return false;
    roleDegistirAsync(key, value);
    return true;
}

QCoro::Task<CihazSonuc::Role> CihazDetayKontrol::roleDegistirAsync(QString key, bool value)
{
    // Built in its own statement: no temporaries of the call live across the await.
    auto islem = yaz(QStringList{key}, [key, value](docstore::DocumentStore &store, const QString &code) -> QCoro::Task<> {
        co_await data::setRelay(store, code, key, value);
    });
    const CihazSonuc::Role sonuc = co_await std::move(islem);
    co_return sonuc;
}

void CihazDetayKontrol::tumunuDegistir(bool value)
{
    tumunuDegistirAsync(value);
}

QCoro::Task<CihazSonuc::Role> CihazDetayKontrol::tumunuDegistirAsync(bool value)
{
    const docstore::Map kontrol = cihaz_.kontrol();
    auto islem = yaz(kontrol.keys(), [kontrol, value](docstore::DocumentStore &store, const QString &code) -> QCoro::Task<> {
        co_await data::setAllRelays(store, code, kontrol, value);
    });
    const CihazSonuc::Role sonuc = co_await std::move(islem);
    co_return sonuc;
}

QCoro::Task<CihazSonuc::Role> CihazDetayKontrol::yaz(QStringList keys, Write write)
{
    // The rows of the written relays are marked until the store confirms or refuses the
    // write. A refusal is said: the store takes its optimistic state back, so the switch
    // returns to what the document holds, and the user learns why it did. Writes of
    // several relays may overlap, so the operation takes no busy state.
    using O = ui::Outcome<CihazSonuc::Role>;
    const QString code = kod();
    QPointer<CihazDetayKontrol> self(this);
    QPointer<docstore::DocumentStore> store = this->store();
    auto islem = ui::runOperation<CihazSonuc::Role>(
        this, {.name = "switch relay", .category = &lcDevices, .needsAuth = false, .busy = false},
        [self, store, code, keys, write = std::move(write)]() -> QCoro::Task<O> {
            // Runs at once, before anything is awaited: the screen is still there.
            if (!self->listede_)
                co_return O(CihazSonuc::Role::Erisimsiz);
            if (!self->cihaz_.online())
                co_return O(CihazSonuc::Role::Cevrimdisi);
            if (keys.isEmpty() || !std::all_of(keys.begin(), keys.end(), [&](const QString &k) { return self->cihaz_.kontrol().contains(k); }))
                co_return O(CihazSonuc::Role::RoleYok);
            self->cihaz_.yazimBasladi(code, keys);
            co_await write(*store, code);
            co_return O(CihazSonuc::Role::Yazildi);
        },
        [this, code, keys](const O &o) {
            if (o.value == CihazSonuc::Role::Yazildi || o.value == CihazSonuc::Role::Hata)
                cihaz_.yazimBitti(code, keys);
            sonHata_ = o.error;
        });
    const auto sonuc = co_await std::move(islem);
    co_return sonuc.value;
}

QString CihazDetayKontrol::uyariBaslikAnahtari(bool value)
{
    return value ? QStringLiteral("tumunu_ac_uyari_baslik") : QStringLiteral("tumunu_kapat_uyari_baslik");
}

QString CihazDetayKontrol::uyariMetinAnahtari(bool value)
{
    return value ? QStringLiteral("tumunu_ac_uyari") : QStringLiteral("tumunu_kapat_uyari");
}

void CihazDetayKontrol::kopyala(const QString &text)
{
    if (auto *clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
    bildir(ui::Mesaj{QStringLiteral("kopyalandi"), ui::MesajTuru::Bilgi, {}, ui::SnackStil::Kare, 1000});
}

} // namespace zuvek::devices
