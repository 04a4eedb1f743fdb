#pragma once
// Logging categories, one per layer (`zuvek.<layer>`), defined in headers so that a layer
// needs no extra source file for its category. Failures are logged as warnings; every
// operation's line shows with QT_LOGGING_RULES="zuvek.*.debug=true".

#include <QLoggingCategory>

#define ZUVEK_LOGGING_CATEGORY(function, categoryName)                  \
    inline const QLoggingCategory &function()                          \
    {                                                                  \
        static const QLoggingCategory category(categoryName, QtInfoMsg); \
        return category;                                               \
    }

namespace zuvek {
// The generic clients (document stores, accounts, QR). The clients with much to say have
// a sub-category of their own under it: `zuvek.platform.firestore`,
// `zuvek.platform.localstore`, `zuvek.platform.firebaseauth`.
ZUVEK_LOGGING_CATEGORY(lcPlatform, "zuvek.platform")
} // namespace zuvek
