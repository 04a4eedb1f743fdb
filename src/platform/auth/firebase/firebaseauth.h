#pragma once
// Firebase Authentication over its REST API (Identity Toolkit v1 and the secure token
// service): e-mail and password accounts, verification and reset mails, profile changes.
// The ID token lives in memory and is renewed before its hour runs out; the refresh token
// is kept in the system keychain (or, where no keychain service runs, in a file only the
// user can read), so the signed-in user survives a restart. Tokens and passwords are never
// logged.

#include "auth/authservice.h"

#include <QDateTime>
#include <functional>
#include <memory>

namespace zuvek::auth {

struct FirebaseAuthOptions {
    QString apiKey;
    QString projectId;
    QString emulatorHost;  // "host:port" of the Authentication emulator; empty: the real service
    QString sessionDir;    // where the saved session's profile (and the token fallback) go
    QString client = QStringLiteral("app"); // whose saved session ("app", "cli")
    bool useKeychain = true;
    std::function<QDateTime()> clock; // tests move time; default: the system clock
};

// The service's error message ("EMAIL_EXISTS", "WEAK_PASSWORD : Password should be ...")
// as the code the app uses ("email-already-in-use", "weak-password"). Unknown messages stay
// recognisable: lower case with dashes ("SOME_NEW_REASON" -> "some-new-reason").
QString firebaseErrorCode(const QString &serviceMessage);

class FirebaseAuth : public AuthService {
    Q_OBJECT
public:
    explicit FirebaseAuth(FirebaseAuthOptions options, QObject *parent = nullptr);
    ~FirebaseAuth() override;

    std::optional<User> currentUser() const override;
    QCoro::Task<User> signIn(QString email, QString password) override;
    QCoro::Task<User> createAccount(QString email, QString password) override;
    QCoro::Task<> signOut() override;
    QCoro::Task<> sendEmailVerification() override;
    QCoro::Task<> reload() override;
    QCoro::Task<> updateDisplayName(QString name) override;
    QCoro::Task<> updatePhotoUrl(QString url) override;
    QCoro::Task<> updatePassword(QString newPassword) override;
    QCoro::Task<> sendPasswordResetEmail(QString email) override;

    // The signed-in user's ID token for the database, renewed first when it expires within
    // five minutes (or when `forceRefresh`); empty when nobody is signed in.
    QCoro::Task<QString> idToken(bool forceRefresh = false);

    // Where the refresh token of the saved session is kept: "keychain", "file" or "none".
    QString sessionStorage() const;

Q_SIGNALS:
    // The credentials for the database changed (sign-in, sign-out, another account).
    void credentialsChanged();
    // The ID token was renewed with the refresh token.
    void idTokenRefreshed();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace zuvek::auth
