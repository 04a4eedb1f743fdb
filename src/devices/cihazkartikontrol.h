#pragma once
// Removal of a device from the signed-in user's list (after the card's confirmation).

#include "app/appayarlari.h"
#include "auth/authservice.h"
#include "docstore/documentstore.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QVariantMap>

namespace zuvek::devices {

class CihazKartiKontrol : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(zuvek::docstore::DocumentStore *store MEMBER store_ NOTIFY servislerChanged)
    Q_PROPERTY(zuvek::auth::AuthService *auth MEMBER auth_ NOTIFY servislerChanged)
    // For the language of the message.
    Q_PROPERTY(zuvek::app::AppAyarlari *ayarlar MEMBER ayarlar_ NOTIFY servislerChanged)
public:
    explicit CihazKartiKontrol(QObject *parent = nullptr);

    // Removes the entry (the fields of the user's link document) after confirmation.
    Q_INVOKABLE void cihazSil(const QVariantMap &giris);
    QCoro::Task<bool> cihazSilAsync(QVariantMap giris);

Q_SIGNALS:
    void servislerChanged();
    void snack(const QString &metin, const QColor &renk, int stil);

private:
    QPointer<docstore::DocumentStore> store_;
    QPointer<auth::AuthService> auth_;
    QPointer<app::AppAyarlari> ayarlar_;
};

} // namespace zuvek::devices
