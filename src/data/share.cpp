#include "share.h"

#include "schema.h"

namespace zuvek::data {

using docstore::Value;

static QString textOr(const docstore::Map &m, const QString &field, const QString &fallback)
{
    const Value v = m.value(field);
    return v.isString() ? v.toString() : fallback;
}

bool SharedUser::tamErisim() const
{
    return erisim == val::tam;
}

QString SharedUser::avatarLetter() const
{
    const QString name = ad.trimmed();
    if (name.isEmpty())
        return QStringLiteral("U");
    // A letter outside the basic plane is two UTF-16 units.
    const int length = name.at(0).isHighSurrogate() && name.size() > 1 ? 2 : 1;
    return name.left(length).toUpper();
}

QString SharedUser::title() const
{
    return ad.isEmpty() ? email : ad;
}

SharedUser readSharedUser(const docstore::DocumentSnapshot &share)
{
    SharedUser u;
    u.uid = share.id();
    u.ad = textOr(share.data, f::ad, QString());
    u.email = textOr(share.data, f::email, QString());
    u.erisim = textOr(share.data, f::erisim, val::normal);
    return u;
}

} // namespace zuvek::data
