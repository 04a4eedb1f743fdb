#pragma once
// The account settings screen: the profile icon (one of 24 emoji, kept in the photo
// address as "emoji:<icon>"), the display name and the password.

#include "ui/controller.h"
#include "auth/authservice.h"
#include "ui/mesaj.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QStringList>

namespace zuvek::account {

class HesapAyarlariKontrol : public ui::Controller {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString email READ email NOTIFY authChanged)
    Q_PROPERTY(QString ad MEMBER ad_ NOTIFY adChanged)
    Q_PROPERTY(QString sifre MEMBER sifre_ NOTIFY sifreChanged)
    Q_PROPERTY(QString secilenEmoji READ secilenEmoji WRITE sec NOTIFY secilenEmojiChanged)
    Q_PROPERTY(QStringList emojiler READ emojiler CONSTANT)
public:
    enum class Sonuc {
        Kaydedildi,
        SifreKisa,           // the new password has fewer than 6 characters as typed
        YenidenGirisGerekli, // "requires-recent-login"
        AuthHatasi,          // another authentication error: "Hata: " and its message
        Hata,                // another failure: no message
        Mesgul,
        Kurulmadi, // no services
    };
    Q_ENUM(Sonuc)
    static ui::Mesaj mesaj(Sonuc s, const QString &hataMetni = {});

    // The icons offered, in their order. Six are two emoji joined by U+200D, one icon each.
    static const QStringList &simgeler();
    static bool gecerliSimge(const QString &emoji) { return simgeler().contains(emoji); }
    // The icon a photo address holds ("emoji:<icon>"), else the default icon.
    static QString simgeOf(const QString &photoUrl);
    static QString fotoAdresi(const QString &emoji);

    explicit HesapAyarlariKontrol(QObject *parent = nullptr);

    // Also (re)fills the fields from the signed-in user's profile.
    QString email() const;
    QString secilenEmoji() const { return secilenEmoji_; }
    // Chooses one of the offered icons; anything else is ignored.
    void sec(const QString &emoji);
    QStringList emojiler() const { return simgeler(); }

    // Fills the fields from the signed-in user's profile (the screen opening).
    Q_INVOKABLE void yukle();
    Q_INVOKABLE void kaydet();
    QCoro::Task<Sonuc> kaydetAsync();

Q_SIGNALS:
    void authChanged();
    void adChanged();
    void sifreChanged();
    void secilenEmojiChanged();
    // Everything was saved: the screen closes.
    void kaydedildi();

protected:
    void servislerDegisti() override;

private:

    QString ad_, sifre_;
    QString secilenEmoji_;
};

// The message of an outcome, for the operation helper.
inline ui::Mesaj mesaj(HesapAyarlariKontrol::Sonuc s, const QString &ek) { return HesapAyarlariKontrol::mesaj(s, ek); }

} // namespace zuvek::account
