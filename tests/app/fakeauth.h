#pragma once
// An account service that answers as told: for failures the embedded service cannot
// produce (codes only the cloud gives, a dropped connection) and to count calls.

#include "auth/authservice.h"

#include <QCoroTimer>
#include <QTimer>
#include <optional>

namespace zuvek::test {

class FakeAuth : public auth::AuthService {
public:
    // What the next signIn does: succeed with this user, or throw.
    std::optional<auth::User> signInUser;
    std::optional<auth::AuthError> signInError;
    bool signInThrowsOther = false;
    std::optional<auth::AuthError> verificationError;
    int signInCalls = 0, verificationCalls = 0;
    QString lastEmail, lastPassword;
    // When set, signIn waits for release() before answering.
    bool hold = false;

    FakeAuth() { announceState(); }
    void release() { hold = false; }

    std::optional<auth::User> currentUser() const override { return user_; }
    QCoro::Task<auth::User> signIn(QString email, QString password) override
    {
        ++signInCalls;
        lastEmail = email;
        lastPassword = password;
        while (hold) {
            QTimer tick;
            tick.setSingleShot(true);
            tick.start(5);
            co_await tick;
        }
        if (signInError)
            throw *signInError;
        if (signInThrowsOther)
            throw std::runtime_error("connection dropped");
        user_ = signInUser.value_or(auth::User{QStringLiteral("u1"), email, {}, {}, true});
        announceState();
        const auth::User signedIn = *user_; // QCoro moves a returned member out: return a copy
        co_return signedIn;
    }
    QCoro::Task<auth::User> createAccount(QString, QString) override { co_return auth::User{}; }
    QCoro::Task<> signOut() override { user_.reset(); announceState(); co_return; }
    QCoro::Task<> sendEmailVerification() override
    {
        ++verificationCalls;
        if (verificationError)
            throw *verificationError;
        co_return;
    }
    QCoro::Task<> reload() override { co_return; }
    QCoro::Task<> updateDisplayName(QString) override { co_return; }
    QCoro::Task<> updatePhotoUrl(QString) override { co_return; }
    QCoro::Task<> updatePassword(QString) override { co_return; }
    QCoro::Task<> sendPasswordResetEmail(QString) override { co_return; }

private:
    std::optional<auth::User> user_;
};

} // namespace zuvek::test
