/*
 * Runs the account settings screen. yukle fills the name, an empty password and the chosen icon
 * from the signed-in user, and sec changes the icon only to one gecerliSimge accepts. kaydetAsync
 * saves the icon, the name and the password, in that order, through the account service. Icons are
 * stored as photo addresses built by ui::emojiPhotoUrl and read back with ui::photoEmoji.
 * servislerDegisti reloads the fields each time the services change.
 */
#include "account/hesapayarlarikontrol.h"

#include "auth/accountrules.h"
#include "ui/avatar.h"

#include "account/accountlogging.h"
#include "ui/operation.h"

namespace zuvek::account {

// The list is built once. Some entries are two emoji joined by a zero-width joiner and count as
// one icon. The first entry is the default icon.
const QStringList &HesapAyarlariKontrol::simgeler()
{
    static const QString zwj(QChar(0x200D));
    static const QStringList list = {
        QStringLiteral("👤"), QStringLiteral("😊"), QStringLiteral("😎"), QStringLiteral("🧑"),
        QStringLiteral("👨"), QStringLiteral("👩"), QStringLiteral("🧔"), QStringLiteral("👱"),
        QStringLiteral("🧑") + zwj + QStringLiteral("💻"),
        QStringLiteral("👨") + zwj + QStringLiteral("💼"),
        QStringLiteral("👩") + zwj + QStringLiteral("💼"),
        QStringLiteral("🦸"), QStringLiteral("🧙"),
        QStringLiteral("🧑") + zwj + QStringLiteral("🎨"),
        QStringLiteral("👮"),
        QStringLiteral("🧑") + zwj + QStringLiteral("🔧"),
        QStringLiteral("🧑") + zwj + QStringLiteral("🚀"),
        QStringLiteral("🦊"), QStringLiteral("🐺"), QStringLiteral("🦁"), QStringLiteral("🐯"),
        QStringLiteral("🤖"), QStringLiteral("👽"), QStringLiteral("🎭"),
    };
    return list;
}

QString HesapAyarlariKontrol::simgeOf(const QString &photoUrl)
{
    // A photo address from which no emoji can be read falls back to the first icon of the list.
    return ui::photoEmoji(photoUrl).value_or(simgeler().constFirst());
}

QString HesapAyarlariKontrol::fotoAdresi(const QString &emoji)
{
    return ui::emojiPhotoUrl(emoji);
}

HesapAyarlariKontrol::HesapAyarlariKontrol(QObject *parent) : ui::Controller(parent)
{
    // The default icon holds until yukle reads the user's photo address.
    secilenEmoji_ = simgeler().constFirst();
}

void HesapAyarlariKontrol::servislerDegisti()
{
    yukle();
    Q_EMIT authChanged();
}

QString HesapAyarlariKontrol::email() const
{
    const auto user = auth() ? auth()->currentUser() : std::nullopt;
    return user ? user->email : QString();
}

void HesapAyarlariKontrol::yukle()
{
    const auto user = auth() ? auth()->currentUser() : std::nullopt;
    ad_ = user ? user->displayName : QString();
    // The password field is emptied on every load, so a typed password is not kept across reloads.
    sifre_.clear();
    // An "emoji:" address shows whatever follows it, also an icon this list does not offer
    // (saving keeps it); no photo address, or one of another form, shows the default icon.
    secilenEmoji_ = simgeOf(user ? user->photoUrl : QString());
    Q_EMIT adChanged();
    Q_EMIT sifreChanged();
    Q_EMIT secilenEmojiChanged();
}

void HesapAyarlariKontrol::sec(const QString &emoji)
{
    // Choosing the current icon, or one gecerliSimge refuses, changes nothing and emits nothing.
    if (emoji == secilenEmoji_ || !gecerliSimge(emoji))
        return;
    secilenEmoji_ = emoji;
    Q_EMIT secilenEmojiChanged();
}


ui::Mesaj HesapAyarlariKontrol::mesaj(Sonuc s, const QString &hataMetni)
{
    using ui::MesajTuru;
    switch (s) {
    case Sonuc::Kaydedildi:
        return {QStringLiteral("kaydedildi"), MesajTuru::Basari};
    case Sonuc::SifreKisa:
        return {QStringLiteral("sifre_en_az_6"), MesajTuru::Hata};
    case Sonuc::YenidenGirisGerekli:
        return {QStringLiteral("tekrar_giris_yapin"), MesajTuru::Hata};
    case Sonuc::AuthHatasi:
        // Only AuthHatasi carries the service's error text.
        return {QStringLiteral("hata_on"), MesajTuru::Hata, hataMetni};
    case Sonuc::Hata:
    case Sonuc::Mesgul:
    case Sonuc::Kurulmadi:
        break;
    }
    return {};
}

void HesapAyarlariKontrol::kaydet()
{
    kaydetAsync();
}

QCoro::Task<HesapAyarlariKontrol::Sonuc> HesapAyarlariKontrol::kaydetAsync()
{
    QPointer<auth::AuthService> service(auth());
    using O = ui::Outcome<Sonuc>;
    auto islem = ui::runOperation<Sonuc>(
        this, {.name = "save account", .category = &lcAccount, .needsStore = false},
        [service, foto = fotoAdresi(secilenEmoji_), ad = ad_, sifre = sifre_]() -> QCoro::Task<O> {
            Sonuc s = Sonuc::Kaydedildi;
            try {
                // The icon is always written, also when it did not change.
                co_await service->updatePhotoUrl(foto);
                // An empty name field keeps the display name; a field of spaces is not empty.
                if (!ad.isEmpty() && service)
                    co_await service->updateDisplayName(ad.trimmed());
                // A password that is too short is not sent, and the outcome becomes SifreKisa; the
                // icon and name saved before it remain saved.
                if (!sifre.isEmpty()) {
                    if (auth::passwordTooShort(sifre))
                        s = Sonuc::SifreKisa; // icon and name stay saved
                    else if (service)
                        co_await service->updatePassword(sifre.trimmed());
                }
                // The user is reloaded only when every step was saved.
                if (s == Sonuc::Kaydedildi && service)
                    co_await service->reload();
            } catch (const auth::AuthError &e) {
                // requires-recent-login gets its own outcome; every other account error becomes
                // AuthHatasi with the service's message.
                if (e.code() == QLatin1String("requires-recent-login"))
                    co_return O(Sonuc::YenidenGirisGerekli, e.message());
                co_return O(Sonuc::AuthHatasi, e.message());
            }
            // If the service disappeared during the steps, a save that would count as complete
            // reports Hata instead; SifreKisa is still returned as it is.
            if (!service && s == Sonuc::Kaydedildi)
                co_return O(Sonuc::Hata, QStringLiteral("the account service is gone"));
            co_return O(s);
        },
        [this](const O &o) {
            // kaydedildi is emitted only when every step was saved.
            if (o.value == Sonuc::Kaydedildi)
                Q_EMIT kaydedildi();
        });
    // Awaited on its own: no temporaries of the call live across the await.
    const auto sonuc = co_await std::move(islem);
    co_return sonuc.value;
}

} // namespace zuvek::account
