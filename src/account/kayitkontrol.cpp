/*
 * Sign-up screen controller: two visibility toggles for the password fields, a static check of the
 * five typed fields, a mapping from authentication error codes and outcomes to message keys, and
 * the sign-up itself. kayitAsync first checks the services and that no operation runs, then runs
 * dogrula, and only a KayitOldu result goes on to runOperation. Its step chain creates the
 * account, sets the display name, sends the verification mail and writes the profile document,
 * using only copied values and guarded pointers. The completion callback raises tamamlandi when
 * every step succeeded.
 */
#include "account/kayitkontrol.h"

#include "auth/accountrules.h"
#include "data/sequences.h"

#include "account/accountlogging.h"
#include "ui/operation.h"

namespace zuvek::account {

KayitKontrol::KayitKontrol(QObject *parent) : ui::Controller(parent) {}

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


// Matched as exact text; any other code, the empty one included, becomes DigerHata.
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

// Returns the key of the text to show; KayitOldu, Hata, Mesgul and Kurulmadi fall through to a
// default-constructed Mesaj.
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
    case Sonuc::Hata:
    case Sonuc::Mesgul:
    case Sonuc::Kurulmadi:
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
    // Compared before the length check, so "abc" against "abd" reports SifrelerFarkli, not
    // SifreKisa.
    if (sifre != sifreTekrar)
        return Sonuc::SifrelerFarkli;
    if (auth::passwordTooShort(sifre))
        return Sonuc::SifreKisa;
    return Sonuc::KayitOldu;
}

void KayitKontrol::kayit()
{
    // The task is started and its result discarded; the screen learns the outcome only through
    // bildir and the signals raised inside.
    kayitAsync();
}

QCoro::Task<KayitKontrol::Sonuc> KayitKontrol::kayitAsync()
{
    if (!servisler() || !auth() || !store())
        co_return Sonuc::Kurulmadi;
    if (yukleniyor())
        co_return Sonuc::Mesgul;
    const Sonuc kontrol = dogrula(ad_, soyad_, email_, sifre_, sifreTekrar_);
    if (kontrol != Sonuc::KayitOldu) {
        bildir(mesaj(kontrol));
        co_return kontrol;
    }
    // Everything the steps need is copied: the screen may be replaced under a running
    // sign-up (the new account is signed in at its first step).
    QPointer<auth::AuthService> service(auth());
    QPointer<docstore::DocumentStore> store(this->store());
    // Each part is trimmed before joining: ad " Ali " and soyad "Kaya" give "Ali Kaya".
    const QString adSoyad = ad_.trimmed() + QLatin1Char(' ') + soyad_.trimmed();
    using O = ui::Outcome<Sonuc>;
    auto islem = ui::runOperation<Sonuc>(
        this, {.name = "sign up", .category = &lcAccount},
        [service, store, adSoyad, email = email_.trimmed(), sifre = sifre_.trimmed()]() -> QCoro::Task<O> {
            try {
                // The returned user's uid names the profile document written at the last step.
                const auth::User user = co_await service->createAccount(email, sifre);
                // Each await can outlast the service object; the QPointer is then null and the
                // chain stops with Hata instead of using it.
                if (!service)
                    co_return O(Sonuc::Hata, QStringLiteral("the account service is gone"));
                co_await service->updateDisplayName(adSoyad);
                if (!service)
                    co_return O(Sonuc::Hata, QStringLiteral("the account service is gone"));
                co_await service->sendEmailVerification();
                if (!store)
                    co_return O(Sonuc::Hata, QStringLiteral("the document store is gone"));
                // A refused profile write is the helper's: no message, one log line.
                co_await data::writeSignUpProfile(*store, user.uid, adSoyad, email);
            } catch (const auth::AuthError &e) {
                // An AuthError from creating, naming or mailing lands here; its code picks the
                // outcome and its message travels with it.
                co_return O(hataSonucu(e.code()), e.message());
            }
            co_return O(Sonuc::KayitOldu);
        },
        [this](const O &o) {
            // Only full success raises tamamlandi; every other outcome leaves the form in place.
            if (o.value == Sonuc::KayitOldu)
                Q_EMIT tamamlandi();
        });
    // Awaited on its own: no temporaries of the call live across the await.
    const auto sonuc = co_await std::move(islem);
    // The helper's Outcome carries a value and a text; only the value goes back to the caller.
    co_return sonuc.value;
}

} // namespace zuvek::account
