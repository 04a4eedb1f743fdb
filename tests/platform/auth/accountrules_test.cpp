// The account rules both account services and the account forms share.

#include "auth/accountrules.h"

#include <gtest/gtest.h>

namespace zuvek::auth {
namespace {

TEST(AccountRules, AddressesThatCanBeValid)
{
    const struct { QString email; bool valid; } cases[] = {
        {"ali@example.com", true},
        {"Ali.Veli+ev@mail.example.com.tr", true},
        {"o'brien@example.io", true},
        {"", false},
        {"not-an-address", false},
        {"ali@example", false},
        {"ali@localhost", false},
        {"ali@@example.com", false},
        {"ali veli@example.com", false},
        {" ali@example.com", false},                         // not trimmed here
        {"ali@example.com\r\nBcc: x@example.com", false},    // no header injection
        {".ali@example.com", false},
        {"ali@-example.com", false},
        {"ayşe@example.com", false},                          // letters outside ASCII need quoting
        {QString(64, QLatin1Char('a')) + "@" + QString(185, QLatin1Char('b')) + ".com", true},  // 254
        {QString(64, QLatin1Char('a')) + "@" + QString(186, QLatin1Char('b')) + ".com", false}, // 255
    };
    for (const auto &c : cases)
        EXPECT_EQ(isValidEmail(c.email), c.valid) << c.email.toStdString();
}

TEST(AccountRules, PasswordsAreCountedInCharactersAsTyped)
{
    const struct { QString password; bool tooShort; } cases[] = {
        {"", true},
        {"12345", true},
        {"123456", false},
        {"  345 ", false},            // spaces count
        {"🐱🐱🐱", true},              // six UTF-16 units, three characters
        {"🐱🐱🐱🐱🐱🐱", false},
        {"şifre1", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(passwordTooShort(c.password), c.tooShort) << c.password.toStdString();
}

} // namespace
} // namespace zuvek::auth
