#pragma once
// The operations of the user administration: the administrator role, the recorded e-mail
// address with a password-reset mail, and deleting a profile. Each first checks that the
// signed-in user is an administrator; a refusal writes nothing.

#include "admin/kullanicisonuclari.h"
#include "auth/authservice.h"
#include "docstore/documentstore.h"

#include <QPointer>
#include <QQmlEngine>

namespace zuvek::admin {

class KullaniciYonetimi : public ui::MesajVeren {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(zuvek::docstore::DocumentStore *store MEMBER store_ NOTIFY servislerChanged)
    Q_PROPERTY(zuvek::auth::AuthService *auth MEMBER auth_ NOTIFY servislerChanged)
public:
    explicit KullaniciYonetimi(QObject *parent = nullptr);

    // Flips the role of `uid`, whose list row shows `yonetici` (its `isAdmin` mark): both
    // `isAdmin` and `rol` are written.
    Q_INVOKABLE void adminYap(const QString &uid, bool yonetici);
    QCoro::Task<KullaniciSonuc::Rol> adminYapAsync(QString uid, bool yonetici);
    // Records `yeniEposta` (trimmed, letter case kept) in the profile of `uid`, then sends
    // the password-reset mail to it. Nothing happens for an empty text.
    Q_INVOKABLE void epostaGuncelle(const QString &uid, const QString &yeniEposta);
    QCoro::Task<KullaniciSonuc::Eposta> epostaGuncelleAsync(QString uid, QString yeniEposta);
    // Deletes the profile document of `uid` (after the screen's question); the account,
    // links, notifications and shares stay.
    Q_INVOKABLE void kullaniciyiSil(const QString &uid);
    QCoro::Task<KullaniciSonuc::Silme> kullaniciyiSilAsync(QString uid);

    // The database's or account service's text of the last failure (for the command line).
    QString sonHata() const { return sonHata_; }

Q_SIGNALS:
    void servislerChanged();

private:
    QPointer<docstore::DocumentStore> store_;
    QPointer<auth::AuthService> auth_;
    QString sonHata_;
};

} // namespace zuvek::admin
