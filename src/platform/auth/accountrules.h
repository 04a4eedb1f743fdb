#pragma once
// The account rules both account services apply before they ask anyone, and the forms
// check before they call a service: one answer for every backend and every screen.

#include <QString>

namespace zuvek::auth {

// The fewest characters a new password may have. Characters are counted as the user
// typed them (an emoji is one), nothing trimmed.
inline constexpr int minPasswordLength = 6;
bool passwordTooShort(const QString &password);

// something@something.tld with the characters an address may carry unquoted, at most 254
// characters: no spaces, no line breaks, nothing that could break a mail header.
bool isValidEmail(const QString &email);

} // namespace zuvek::auth
