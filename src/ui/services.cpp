/*
 * Services holds guarded pointers to the shared store, accounts, settings and message route; it
 * reads the contact address from the environment with a built-in fallback, and sign-out does
 * nothing without an auth service.
 */
#include "ui/services.h"

#include "ui/appayarlari.h"
#include "ui/mesaj.h"

namespace zuvek::ui {

Services::Services(docstore::DocumentStore *store, auth::AuthService *auth, AppAyarlari *ayarlar, MesajYolu *mesajlar,
                   QObject *parent)
    : QObject(parent), store_(store), auth_(auth), ayarlar_(ayarlar), mesajlar_(mesajlar)
{
}

QString Services::iletisimEposta() const
{
    // Whitespace is trimmed first, so a blank variable falls back to the built-in address.
    const QString configured = qEnvironmentVariable("ZUVEK_CONTACT_EMAIL").trimmed();
    return configured.isEmpty() ? QStringLiteral("destek@zuvek.app") : configured;
}

void Services::cikisYap()
{
    if (auth_)
        auth_->signOut(); // the gate follows the sign-in state event
}

} // namespace zuvek::ui
