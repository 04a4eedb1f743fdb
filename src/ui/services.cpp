#include "ui/services.h"

#include <QPointer>

namespace zuvek::ui {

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

} // namespace zuvek::ui
