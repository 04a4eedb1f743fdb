#pragma once
// The services the screens use (document store, accounts, the program's settings, the
// message route), created once by main() and handed to QML as one singleton instance.
// Every controller and list model takes this one handle (`servisler: Services` in QML,
// setServisler in C++). Tests create their own.

#include "auth/authservice.h"
#include "docstore/documentstore.h"
#include "ui/appayarlari.h"
#include "ui/mesaj.h"
#include "ui/singleinstance.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>

namespace zuvek::ui {

// Makes the platform's service types known to QML (as property types) without QML
// knowledge in the platform layer.
struct AuthServiceForeign {
    Q_GADGET
    QML_FOREIGN(zuvek::auth::AuthService)
    QML_ANONYMOUS
};
struct DocumentStoreForeign {
    Q_GADGET
    QML_FOREIGN(zuvek::docstore::DocumentStore)
    QML_ANONYMOUS
};

class Services : public QObject, public SingleInstance<Services> {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // The maker's contact address shown on the sign-in screen (ZUVEK_CONTACT_EMAIL).
    Q_PROPERTY(QString iletisimEposta READ iletisimEposta CONSTANT)
public:
    // Any of them may be missing (a test that needs only some); what needs a missing one
    // answers "not set up".
    Services(docstore::DocumentStore *store, auth::AuthService *auth, AppAyarlari *ayarlar = nullptr,
             MesajYolu *mesajlar = nullptr, QObject *parent = nullptr);

    docstore::DocumentStore *store() const { return store_; }
    // For main(): a start that shows the sign-in screen opens the store after the first
    // frame, before anything on that screen needs it, and hands it over here.
    void setStore(docstore::DocumentStore *store) { store_ = store; }
    auth::AuthService *auth() const { return auth_; }
    AppAyarlari *ayarlar() const { return ayarlar_; }
    MesajYolu *mesajlar() const { return mesajlar_; }
    QString iletisimEposta() const;
    // Signs the user out; the gate then shows the sign-in screen.
    Q_INVOKABLE void cikisYap();

private:
    QPointer<docstore::DocumentStore> store_;
    QPointer<auth::AuthService> auth_;
    QPointer<AppAyarlari> ayarlar_;
    QPointer<MesajYolu> mesajlar_;
};

} // namespace zuvek::ui
