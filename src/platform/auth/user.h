#pragma once
#include <QString>

namespace zuvek::auth {

// The signed-in user as the authentication service reports it.
struct User {
    QString uid;
    QString email;
    QString displayName; // empty when none
    QString photoUrl;    // empty when none
    bool emailVerified = false;

    bool operator==(const User &) const = default;
};

} // namespace zuvek::auth
