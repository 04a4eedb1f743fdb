#pragma once
// The invite screen: sends a device invitation to another registered user. The invitation
// only lands in the invitee's notifications; access is granted when they accept it.

#include "ui/controller.h"
#include "auth/authservice.h"
#include "docstore/documentstore.h"
#include "sharing/sonuclar.h"
#include "ui/appayarlari.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>

namespace zuvek::sharing {

class KullaniciEkleKontrol : public ui::Controller {
    Q_OBJECT
    QML_ELEMENT
    // The sender's language, for the invitation's title.
    Q_PROPERTY(QString kod MEMBER kod_ NOTIFY cihazChanged)   // the device code
    Q_PROPERTY(QString isim MEMBER isim_ NOTIFY cihazChanged) // the sender's name for the device
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY emailChanged) // as typed
    // "normal" (the start) or "tam"; any other value is ignored.
    Q_PROPERTY(QString erisim READ erisim WRITE setErisim NOTIFY erisimChanged)
    Q_PROPERTY(bool tamSecili READ tamSecili WRITE setTamSecili NOTIFY erisimChanged) // the full access tile
public:
    explicit KullaniciEkleKontrol(QObject *parent = nullptr);

    QString email() const { return email_; }
    void setEmail(const QString &e);
    QString erisim() const { return erisim_; }
    void setErisim(const QString &e);
    bool tamSecili() const;
    void setTamSecili(bool tam);

    Q_INVOKABLE void davetGonder();
    // The checks in order, then the invitation with the access selected when it started.
    QCoro::Task<PaylasimSonuc::Davet> davetGonderAsync();

Q_SIGNALS:
    void cihazChanged();
    void emailChanged();
    void erisimChanged();
    // The invitation went out: back to the device.
    void kapat();

private:

    QString kod_, isim_, email_;
    QString erisim_;
};

} // namespace zuvek::sharing
