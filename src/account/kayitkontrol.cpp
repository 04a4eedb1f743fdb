#include "account/kayitkontrol.h"

#include "auth/accountrules.h"
#include "data/sequences.h"

namespace zuvek::account {

KayitKontrol::KayitKontrol(QObject *parent) : ui::MesajVeren(parent) {}

void KayitKontrol::sifreGizliDegistir()
{
    sifreGizli_ = !sifreGizli_;
    Q_EMIT gizlilikChanged();
}

void KayitKontrol::sifreTekrarGizliDegistir()
{
    sifreTekrarGizli_ = !sifreTekrarGizli_;
    Q_EMIT gizlilikChanged();
}

void KayitKontrol::setYukleniyor(bool v)
{
    if (yukleniyor_ == v)
        return;
    yukleniyor_ = v;
    Q_EMIT yukleniyorChanged();
}

KayitKontrol::Sonuc KayitKontrol::hataSonucu(const QString &code)
{
    if (code == QLatin1String("weak-password"))
        return Sonuc::ZayifSifre;
    if (code == QLatin1String("email-already-in-use"))
        return Sonuc::EpostaKullanimda;
    if (code == QLatin1String("invalid-email"))
        return Sonuc::GecersizEposta;
    return Sonuc::DigerHata;
}

ui::Mesaj KayitKontrol::mesaj(Sonuc s)
{
    using ui::MesajTuru;
    switch (s) {
    case Sonuc::EksikAlan:
        return {QStringLiteral("tum_alanlari_doldurun"), MesajTuru::Hata};
    case Sonuc::SifrelerFarkli:
        return {QStringLiteral("sifreler_eslesmiyor"), MesajTuru::Hata};
    case Sonuc::SifreKisa:
        return {QStringLiteral("sifre_en_az_6"), MesajTuru::Hata};
    case Sonuc::ZayifSifre:
        return {QStringLiteral("sifre_cok_zayif"), MesajTuru::Hata};
    case Sonuc::EpostaKullanimda:
        return {QStringLiteral("eposta_kullanimda"), MesajTuru::Hata};
    case Sonuc::GecersizEposta:
        return {QStringLiteral("gecersiz_eposta"), MesajTuru::Hata};
    case Sonuc::DigerHata:
        return {QStringLiteral("bir_hata_olustu"), MesajTuru::Hata};
    case Sonuc::KayitOldu:
    case Sonuc::SessizHata:
    case Sonuc::Mesgul:
        break;
    }
    return {};
}

KayitKontrol::Sonuc KayitKontrol::dogrula(const QString &ad, const QString &soyad, const QString &email,
                                          const QString &sifre, const QString &sifreTekrar)
{
    // Tested as typed: a field of spaces is not empty, and a trailing space makes the
    // repetition differ.
    if (ad.isEmpty() || soyad.isEmpty() || email.isEmpty() || sifre.isEmpty() || sifreTekrar.isEmpty())
        return Sonuc::EksikAlan;
    if (sifre != sifreTekrar)
        return Sonuc::SifrelerFarkli;
    if (auth::passwordTooShort(sifre))
        return Sonuc::SifreKisa;
    return Sonuc::KayitOldu;
}

void KayitKontrol::kayit()
{
    kayitAsync();
}

QCoro::Task<KayitKontrol::Sonuc> KayitKontrol::kayitAsync()
{
    if (yukleniyor_ || !auth_ || !store_)
        co_return Sonuc::Mesgul;
    const Sonuc kontrol = dogrula(ad_, soyad_, email_, sifre_, sifreTekrar_);
    if (kontrol != Sonuc::KayitOldu) {
        bildir(mesaj(kontrol));
        co_return kontrol;
    }
    setYukleniyor(true);
    // Everything the steps need is copied: the screen may be replaced under a running
    // sign-up (the new account is signed in at its first step).
    QPointer<KayitKontrol> self(this);
    QPointer<auth::AuthService> service(auth_);
    QPointer<docstore::DocumentStore> store(store_);
    const QPointer<ui::MesajYolu> yol = mesajlar_;
    const QString adSoyad = ad_.trimmed() + QLatin1Char(' ') + soyad_.trimmed();
    const QString email = email_.trimmed();
    const QString sifre = sifre_.trimmed();

    Sonuc sonuc = Sonuc::KayitOldu;
    try {
        const auth::User user = co_await service->createAccount(email, sifre);
        if (!service)
            throw std::runtime_error("the account service is gone");
        co_await service->updateDisplayName(adSoyad);
        if (!service)
            throw std::runtime_error("the account service is gone");
        co_await service->sendEmailVerification();
        if (!store)
            throw std::runtime_error("the document store is gone");
        co_await data::writeSignUpProfile(*store, user.uid, adSoyad, email);
    } catch (const auth::AuthError &e) {
        sonuc = hataSonucu(e.code());
    } catch (const std::exception &) {
        sonuc = Sonuc::SessizHata;
    }
    bildir(yol, mesaj(sonuc));
    if (self) {
        self->setYukleniyor(false);
        if (sonuc == Sonuc::KayitOldu)
            Q_EMIT self->tamamlandi();
    }
    co_return sonuc;
}

} // namespace zuvek::account
