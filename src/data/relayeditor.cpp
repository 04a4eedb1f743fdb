/*
 * Keeps an unsaved copy of one device's relays. The constructor seeds a name field per relay, and
 * the mutators change only these copies. edit() then compares them with the relays present at
 * opening to give the names, additions and removals to save.
 */
#include "relayeditor.h"

#include "device.h"
#include "fields.h"
#include "schema.h"

namespace zuvek::data {

RelayEditor::RelayEditor(const docstore::Map &device)
    : kontrol_(device.value(f::kontrol).toMap()), names_(device.value(f::roleIsimleri).toMap())
{
    for (auto it = kontrol_.cbegin(); it != kontrol_.cend(); ++it) {
        fields_.insert(it.key(), textOr(names_, it.key(), defaultRelayName(it.key())));
        original_.insert(it.key());
    }
}

QStringList RelayEditor::keys() const
{
    return kontrol_.keys(); // QMap keeps its keys in plain text order
}

QString RelayEditor::name(const QString &key) const
{
    return fields_.value(key);
}

void RelayEditor::setName(const QString &key, const QString &name)
{
    if (kontrol_.contains(key))
        fields_.insert(key, name);
}

QString RelayEditor::addRelay()
{
    int n = int(kontrol_.size()) + 1;
    // Starting at size+1 usually hits a free key. With role_1 and role_3 present, n starts at 3,
    // which is taken, so role_4 is chosen.
    while (kontrol_.contains(relayKey(n)))
        ++n;
    const QString key = relayKey(n);
    const QString name = defaultRelayName(key);
    kontrol_.insert(key, false);
    names_.insert(key, name);
    fields_.insert(key, name);
    added_.insert(key);
    return key;
}

void RelayEditor::removeRelay(const QString &key)
{
    kontrol_.remove(key);
    names_.remove(key);
    fields_.remove(key);
    added_.remove(key);
}

RelayEdit RelayEditor::edit() const
{
    RelayEdit e;
    // Copying names_ first keeps stored names of keys that are not relays; the field values then
    // overwrite the relays' entries.
    e.names = names_;
    for (auto it = fields_.cbegin(); it != fields_.cend(); ++it)
        e.names.insert(it.key(), it.value().trimmed());
    // A key removed and then added again is a new relay: it is written off, not deleted.
    for (const QString &key : kontrol_.keys())
        if (added_.contains(key))
            e.added.append(key);
    // Originals missing from kontrol_ are the removals. Sorting gives them a fixed order, which
    // QSet iteration does not.
    QStringList gone;
    for (const QString &key : original_)
        if (!kontrol_.contains(key))
            gone.append(key);
    gone.sort();
    e.removed = gone;
    return e;
}

} // namespace zuvek::data
