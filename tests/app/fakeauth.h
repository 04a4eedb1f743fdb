#pragma once
// An account service that answers as told: for failures the embedded service cannot
// produce (codes only the cloud gives, a dropped connection, a refused profile change) and
// to count calls.

#include "auth/authservice.h"

#include <QCoroTimer>
#include <QTimer>
#include <optional>
#include <stdexcept>

namespace zuvek::test {

class FakeAuth : public auth::AuthService {
public:
    // What the next signIn does: succeed with this user, or throw.
    std::optional<auth::User> signInUser;
    std::optional<auth::AuthError> signInError;
    bool signInThrowsOther = false;
    std::optional<auth::AuthError> verificationError;
    // Failures of the other operations (none: they succeed).
    std::optional<auth::AuthError> createError, displayNameError, photoError, passwordError, reloadError;
    bool reloadThrowsOther = false;
    int signInCalls = 0, verificationCalls = 0, createCalls = 0, displayNameCalls = 0, photoCalls = 0,
        passwordCalls = 0, reloadCalls = 0;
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
    // Signs the new, unverified account in.
    QCoro::Task<auth::User> createAccount(QString email, QString password) override
    {
        ++createCalls;
        lastEmail = email;
        lastPassword = password;
        if (createError)
            throw *createError;
        user_ = auth::User{QStringLiteral("u1"), email, {}, {}, false};
        announceState();
        const auth::User created = *user_;
        co_return created;
    }
    QCoro::Task<> signOut() override { user_.reset(); announceState(); co_return; }
    QCoro::Task<> sendEmailVerification() override
    {
        ++verificationCalls;
        if (verificationError)
            throw *verificationError;
        co_return;
    }
    QCoro::Task<> reload() override
    {
        ++reloadCalls;
        if (reloadError)
            throw *reloadError;
        if (reloadThrowsOther)
            throw std::runtime_error("connection dropped");
        co_return;
    }
    QCoro::Task<> updateDisplayName(QString name) override
    {
        ++displayNameCalls;
        if (displayNameError)
            throw *displayNameError;
        if (user_)
            user_->displayName = name;
        co_return;
    }
    QCoro::Task<> updatePhotoUrl(QString url) override
    {
        ++photoCalls;
        if (photoError)
            throw *photoError;
        if (user_)
            user_->photoUrl = url;
        co_return;
    }
    QCoro::Task<> updatePassword(QString) override
    {
        ++passwordCalls;
        if (passwordError)
            throw *passwordError;
        co_return;
    }
    QCoro::Task<> sendPasswordResetEmail(QString) override { co_return; }

private:
    std::optional<auth::User> user_;
};

} // namespace zuvek::test
