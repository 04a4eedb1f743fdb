#include "ui/services.h"

#include <QPointer>

namespace zuvek::ui {

static QPointer<Services> qmlInstance;

Services::Services(docstore::DocumentStore *store, auth::AuthService *auth, QObject *parent)
    : QObject(parent), store_(store), auth_(auth)
{
}

QString Services::iletisimEposta() const
{
    const QString configured = qEnvironmentVariable("ZUVEK_CONTACT_EMAIL").trimmed();
    return configured.isEmpty() ? QStringLiteral("destek@zuvek.app") : configured;
}

void Services::cikisYap()
{
    if (auth_)
        auth_->signOut(); // the gate follows the sign-in state event
}

void Services::setInstance(Services *services)
{
    qmlInstance = services;
}

Services *Services::create(QQmlEngine *, QJSEngine *)
{
    Q_ASSERT_X(qmlInstance, "Services", "Services::setInstance must run before QML uses the services");
    QJSEngine::setObjectOwnership(qmlInstance, QJSEngine::CppOwnership);
    return qmlInstance;
}

} // namespace zuvek::ui
