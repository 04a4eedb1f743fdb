#pragma once
// Reading a user's profile document (`kullanicilar/{uid}`) as the user list shows it, with
// the readers' defaults.

#include "docstore/snapshot.h"

#include <optional>

namespace zuvek::data {

struct UserProfile {
    QString uid;
    std::optional<QString> ad; // `ad` as text; nullopt when absent or null
    QString email;             // `email` as text; empty when absent or null
    QString rol;               // `rol` as text; "user" when absent or null
    bool isAdmin = false;      // only the boolean `isAdmin` true counts

    // The name as the list shows it: `ad`, or "İsimsiz" for a profile without one.
    QString shownName() const;
    bool operator==(const UserProfile &) const = default;
};

// A field's value as text: a text as it is, other values as they would be printed
// (numbers in decimal, true/false, timestamps in RFC 3339, maps and arrays as JSON);
// nullopt for an absent or null field.
std::optional<QString> fieldText(const docstore::Map &fields, const QString &field);

UserProfile readProfile(const docstore::DocumentSnapshot &profile);

} // namespace zuvek::data
