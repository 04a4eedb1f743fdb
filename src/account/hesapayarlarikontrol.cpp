#include "account/hesapayarlarikontrol.h"

#include "auth/accountrules.h"
#include "ui/avatar.h"

namespace zuvek::account {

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
    return ui::photoEmoji(photoUrl).value_or(simgeler().constFirst());
}

QString HesapAyarlariKontrol::fotoAdresi(const QString &emoji)
{
    return ui::emojiPhotoUrl(emoji);
}

HesapAyarlariKontrol::HesapAyarlariKontrol(QObject *parent) : ui::MesajVeren(parent)
{
    secilenEmoji_ = simgeler().constFirst();
}

void HesapAyarlariKontrol::setAuth(auth::AuthService *a)
{
    if (auth_ == a)
        return;
    auth_ = a;
    yukle();
    Q_EMIT authChanged();
}

QString HesapAyarlariKontrol::email() const
{
    const auto user = auth_ ? auth_->currentUser() : std::nullopt;
    return user ? user->email : QString();
}

void HesapAyarlariKontrol::yukle()
{
    const auto user = auth_ ? auth_->currentUser() : std::nullopt;
    ad_ = user ? user->displayName : QString();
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
    if (emoji == secilenEmoji_ || !gecerliSimge(emoji))
        return;
    secilenEmoji_ = emoji;
    Q_EMIT secilenEmojiChanged();
}

void HesapAyarlariKontrol::setYukleniyor(bool v)
{
    if (yukleniyor_ == v)
        return;
    yukleniyor_ = v;
    Q_EMIT yukleniyorChanged();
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
        return {QStringLiteral("hata_on"), MesajTuru::Hata, hataMetni};
    case Sonuc::SessizHata:
    case Sonuc::Mesgul:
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
    if (yukleniyor_ || !auth_)
        co_return Sonuc::Mesgul;
    setYukleniyor(true);
    QPointer<HesapAyarlariKontrol> self(this);
    QPointer<auth::AuthService> service(auth_);
    const QPointer<ui::MesajYolu> yol = mesajlar_;
    const QString foto = fotoAdresi(secilenEmoji_);
    const QString ad = ad_;
    const QString sifre = sifre_;

    Sonuc sonuc = Sonuc::Kaydedildi;
    QString hataMetni;
    try {
        // The icon is always written, also when it did not change.
        co_await service->updatePhotoUrl(foto);
        // An empty name field keeps the display name; a field of spaces is not empty.
        if (!ad.isEmpty() && service)
            co_await service->updateDisplayName(ad.trimmed());
        if (!sifre.isEmpty()) {
            if (auth::passwordTooShort(sifre))
                sonuc = Sonuc::SifreKisa; // icon and name stay saved
            else if (service)
                co_await service->updatePassword(sifre.trimmed());
        }
        if (sonuc == Sonuc::Kaydedildi && service)
            co_await service->reload();
    } catch (const auth::AuthError &e) {
        if (e.code() == QLatin1String("requires-recent-login")) {
            sonuc = Sonuc::YenidenGirisGerekli;
        } else {
            sonuc = Sonuc::AuthHatasi;
            hataMetni = e.message();
        }
    } catch (const std::exception &) {
        sonuc = Sonuc::SessizHata;
    }
    if (!service && sonuc == Sonuc::Kaydedildi)
        sonuc = Sonuc::SessizHata;
    bildir(yol, mesaj(sonuc, hataMetni));
    if (self) {
        self->setYukleniyor(false);
        if (sonuc == Sonuc::Kaydedildi)
            Q_EMIT self->kaydedildi();
    }
    co_return sonuc;
}

} // namespace zuvek::account
