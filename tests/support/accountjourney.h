#pragma once
// A new user's account journey through the real window, the same on every backend: sign
// up by keyboard, verify, reset the password from the sign-in screen, sign in with it.

#include "auth/authservice.h"
#include "docstore/documentstore.h"

#include <functional>

namespace zuvek::test {

struct AccountJourneyBackend {
    docstore::DocumentStore *store = nullptr;
    auth::AuthService *auth = nullptr; // nobody signed in
    QString email;                     // an address no account has yet
    // What following the link of the last verification mail to `email` does.
    std::function<void(const QString &email)> followVerificationLink;
    // What opening the last reset mail to `email` and choosing `newPassword` does.
    std::function<void(const QString &email, const QString &newPassword)> applyResetCode;
};

// Runs the journey with gtest assertions.
void accountJourney(const AccountJourneyBackend &backend);

} // namespace zuvek::test
