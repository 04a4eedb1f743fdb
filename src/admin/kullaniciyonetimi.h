#pragma once
// The operations of the user administration: the administrator role, the recorded e-mail
// address with a password-reset mail, and deleting a profile. Each first checks that the
// signed-in user is an administrator; a refusal writes nothing.

#include "ui/controller.h"
#include "admin/kullanicisonuclari.h"
#include "auth/authservice.h"
#include "docstore/documentstore.h"

#include <QPointer>
#include <QQmlEngine>

namespace zuvek::admin {

class KullaniciYonetimi : public ui::Controller {
    Q_OBJECT
    QML_ELEMENT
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

private:
    QString sonHata_;
};

} // namespace zuvek::admin
