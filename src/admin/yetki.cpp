#include "admin/yetki.h"

#include "data/paths.h"
#include "data/sequences.h"

namespace zuvek::admin {

QCoro::Task<bool> yoneticiMi(docstore::DocumentStore &store, auth::AuthService &auth)
{
    const auto user = auth.currentUser();
    if (!user || !data::isDocumentId(user->uid))
        co_return false;
    try {
        const bool admin = co_await data::isAdmin(store, user->uid);
        co_return admin;
    } catch (const docstore::StoreError &) {
        co_return false;
    }
}

} // namespace zuvek::admin
