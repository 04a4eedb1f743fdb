/*
 * Applies the shared account rules: password length counted in code points, and an e-mail pattern
 * with a length cap.
 */
#include "accountrules.h"

#include <QRegularExpression>

namespace zuvek::auth {

bool passwordTooShort(const QString &password)
{
    // toUcs4 makes each surrogate pair one element.
    return password.toUcs4().size() < minPasswordLength;
}

bool isValidEmail(const QString &email)
{
    static const QRegularExpression pattern(QStringLiteral(
        R"(^[A-Za-z0-9!#$%&'*+/=?^_`{|}~-]+(?:\.[A-Za-z0-9!#$%&'*+/=?^_`{|}~-]+)*)"
        R"(@(?:[A-Za-z0-9](?:[A-Za-z0-9-]*[A-Za-z0-9])?\.)+[A-Za-z]{2,}$)"));
    return email.size() <= 254 && pattern.match(email).hasMatch();
}

} // namespace zuvek::auth
