#pragma once
// The working copy of one device's relays while an administrator edits them: the relay
// names, relays added and relays removed. Nothing is written until the edit is saved
// (saveRelayEdit), and then only the relays added or removed here change in `kontrol`.

#include "docstore/value.h"

#include <QSet>
#include <QStringList>

namespace zuvek::data {

// What saving an edit writes: `role_isimleri` whole, and the `kontrol` entries that the
// editor created (off) or took away (deleted). Every other relay keeps its database value.
struct RelayEdit {
    docstore::Map names;
    QStringList added;
    QStringList removed;

    bool operator==(const RelayEdit &) const = default;
};

class RelayEditor {
public:
    // Starts from the device document's fields: copies of `kontrol` and `role_isimleri`
    // (empty when missing), and a name field per relay holding its name, or "Röle " and the
    // part of its key after the last "_" when it has none.
    explicit RelayEditor(const docstore::Map &device);

    // The relay keys, in plain text order (role_10 before role_2).
    QStringList keys() const;
    // The name field of a relay (empty for an unknown key).
    QString name(const QString &key) const;
    void setName(const QString &key, const QString &name);

    // Adds a relay (off, named "Röle n") under the first key role_n not yet used, trying n
    // from the number of relays plus 1 upwards; returns the key.
    QString addRelay();
    // Removes a relay with its name.
    void removeRelay(const QString &key);

    // The edit to save: every relay named by its field, trimmed; names of keys that are not
    // relays kept as they are.
    RelayEdit edit() const;

private:
    docstore::Map kontrol_;
    docstore::Map names_;
    QMap<QString, QString> fields_;
    QSet<QString> original_; // the relays the document had when the editor opened
    QSet<QString> added_;    // relays created here that are still present
};

} // namespace zuvek::data
