#pragma once
// The invite screen: sends a device invitation to another registered user. The invitation
// only lands in the invitee's notifications; access is granted when they accept it.

#include "auth/authservice.h"
#include "docstore/documentstore.h"
#include "sharing/sonuclar.h"
#include "ui/appayarlari.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>

namespace zuvek::sharing {

class KullaniciEkleKontrol : public ui::MesajVeren {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(zuvek::docstore::DocumentStore *store MEMBER store_ NOTIFY servislerChanged)
    Q_PROPERTY(zuvek::auth::AuthService *auth MEMBER auth_ NOTIFY servislerChanged)
    // The sender's language, for the invitation's title.
    Q_PROPERTY(zuvek::ui::AppAyarlari *ayarlar MEMBER ayarlar_ NOTIFY servislerChanged)
    Q_PROPERTY(QString kod MEMBER kod_ NOTIFY cihazChanged)   // the device code
    Q_PROPERTY(QString isim MEMBER isim_ NOTIFY cihazChanged) // the sender's name for the device
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY emailChanged) // as typed
    // "normal" (the start) or "tam"; any other value is ignored.
    Q_PROPERTY(QString erisim READ erisim WRITE setErisim NOTIFY erisimChanged)
    Q_PROPERTY(bool tamSecili READ tamSecili WRITE setTamSecili NOTIFY erisimChanged) // the full access tile
    Q_PROPERTY(bool yukleniyor READ yukleniyor NOTIFY yukleniyorChanged)
public:
    explicit KullaniciEkleKontrol(QObject *parent = nullptr);

    QString email() const { return email_; }
    void setEmail(const QString &e);
    QString erisim() const { return erisim_; }
    void setErisim(const QString &e);
    bool tamSecili() const;
    void setTamSecili(bool tam);
    bool yukleniyor() const { return yukleniyor_; }

    Q_INVOKABLE void davetGonder();
    // The checks in order, then the invitation with the access selected when it started.
    QCoro::Task<Sonuc::Davet> davetGonderAsync();

Q_SIGNALS:
    void servislerChanged();
    void cihazChanged();
    void emailChanged();
    void erisimChanged();
    void yukleniyorChanged();
    // The invitation went out: back to the device.
    void kapat();

private:
    void setYukleniyor(bool v);

    QPointer<docstore::DocumentStore> store_;
    QPointer<auth::AuthService> auth_;
    QPointer<ui::AppAyarlari> ayarlar_;
    QString kod_, isim_, email_;
    QString erisim_;
    bool yukleniyor_ = false;
};

} // namespace zuvek::sharing
