/*
 * Reads a device link map into DeviceLink, filling each absent text field with its default.
 */
#include "link.h"

#include "fields.h"
#include "schema.h"

namespace zuvek::data {

using docstore::Value;

bool DeviceLink::tamErisim() const
{
    return erisim == val::tam;
}

DeviceLink readLink(const docstore::Map &link)
{
    DeviceLink l;
    l.kod = textOr(link, f::cihazKod, QString());
    l.isim = textOr(link, f::cihazIsmi, val::nepCihaz);
    l.tip = textOr(link, f::cihazTipi, val::nep);
    l.erisim = textOr(link, f::erisim, val::tam);
    const Value owner = link.value(f::sahipMi);
    // A null or absent sahip_mi counts as owner. A value that is neither null nor a bool, such as
    // the text "true", counts as not owner.
    l.sahip = owner.isNull() || (owner.isBool() && owner.toBool());
    return l;
}

} // namespace zuvek::data
