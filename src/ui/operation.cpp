/*
 * checkAdmin reduces the signed-in user's administrator role to a three-way RoleCheck, and
 * logOutcome writes the single log line for each finished operation.
 */
#include "ui/operation.h"

#include "data/paths.h"
#include "data/sequences.h"

namespace zuvek::ui {

QCoro::Task<RoleCheck> checkAdmin(docstore::DocumentStore &store, auth::AuthService &auth)
{
    const auto user = auth.currentUser();
    // With no user, or a uid that is not a valid document id, the answer is No and the store is
    // never queried.
    if (!user || !data::isDocumentId(user->uid))
        co_return RoleCheck{RoleCheck::No, {}};
    try {
        const bool admin = co_await data::isAdmin(store, user->uid);
        co_return RoleCheck{admin ? RoleCheck::Yes : RoleCheck::No, {}};
    } catch (const docstore::StoreError &e) {
        co_return RoleCheck{RoleCheck::Unknown, e.message()};
    }
}

namespace detail {

void logOutcome(const OperationOptions &o, const char *outcome, const QString &error, bool failure)
{
    // Only failures are logged as warnings; every other outcome is a debug line.
    if (failure)
        qCWarning(o.category) << o.name << outcome << error;
    else
        qCDebug(o.category) << o.name << outcome;
}

} // namespace detail

} // namespace zuvek::ui
