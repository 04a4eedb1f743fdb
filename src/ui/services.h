#pragma once
// The services the screens use (document store, accounts), created once by main() and
// handed to QML as one singleton instance. Tests create their own.

#include "auth/authservice.h"
#include "docstore/documentstore.h"
#include "ui/tekornek.h"

#include <QObject>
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

class Services : public QObject, public TekOrnek<Services> {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(zuvek::auth::AuthService *auth READ auth CONSTANT)
    Q_PROPERTY(zuvek::docstore::DocumentStore *store READ store CONSTANT)
    // The maker's contact address shown on the sign-in screen (ZUVEK_CONTACT_EMAIL).
    Q_PROPERTY(QString iletisimEposta READ iletisimEposta CONSTANT)
public:
    Services(docstore::DocumentStore *store, auth::AuthService *auth, QObject *parent = nullptr);

    docstore::DocumentStore *store() const { return store_; }
    auth::AuthService *auth() const { return auth_; }
    QString iletisimEposta() const;
    // Signs the user out; the gate then shows the sign-in screen.
    Q_INVOKABLE void cikisYap();


private:
    docstore::DocumentStore *store_;
    auth::AuthService *auth_;
};

} // namespace zuvek::ui
