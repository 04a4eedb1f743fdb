/*
 * Turns a shared-user snapshot into a SharedUser with defaults for missing fields, and derives its
 * full-access flag and display title.
 */
#include "share.h"

#include "fields.h"
#include "schema.h"

namespace zuvek::data {

using docstore::Value;

bool SharedUser::tamErisim() const
{
    return erisim == val::tam;
}

QString SharedUser::title() const
{
    return ad.isEmpty() ? email : ad;
}

SharedUser readSharedUser(const docstore::DocumentSnapshot &share)
{
    SharedUser u;
    // The uid is the document id, not a field.
    u.uid = share.id();
    u.ad = textOr(share.data, f::ad, QString());
    u.email = textOr(share.data, f::email, QString());
    u.erisim = textOr(share.data, f::erisim, val::normal);
    return u;
}

} // namespace zuvek::data
