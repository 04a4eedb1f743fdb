#pragma once
// The account service as the app uses it: the embedded accounts (local/) and the cloud
// service (firebase/) implement it.

#include "autherror.h"
#include "user.h"
#include "util/subscription.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <functional>
#include <optional>

namespace zuvek::auth {

class AuthService : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~AuthService() override = default;

    // The signed-in user, or none. Before the service has restored its session this is
    // none as well; observers learn the real state from the first sign-in state event.
    virtual std::optional<User> currentUser() const = 0;

    // Sign-in state events: one soon after subscribing (the current state, delivered
    // asynchronously) and one on every sign-in and sign-out.
    Subscription onAuthStateChanged(std::function<void(const std::optional<User> &)> observer);

    // Every operation throws AuthError on failure.
    virtual QCoro::Task<User> signIn(QString email, QString password) = 0;
    // Creates the account and signs it in.
    virtual QCoro::Task<User> createAccount(QString email, QString password) = 0;
    virtual QCoro::Task<> signOut() = 0;
    virtual QCoro::Task<> sendEmailVerification() = 0;
    // Re-reads the signed-in user's profile (verified flag included) from the service.
    virtual QCoro::Task<> reload() = 0;
    virtual QCoro::Task<> updateDisplayName(QString name) = 0;
    virtual QCoro::Task<> updatePhotoUrl(QString url) = 0;
    virtual QCoro::Task<> updatePassword(QString newPassword) = 0;
    virtual QCoro::Task<> sendPasswordResetEmail(QString email) = 0;

    // True once the first state is known (session restored or found absent).
    bool isReady() const { return ready_; }

Q_SIGNALS:
    // The signed-in user's profile changed (display name, photo, verified flag) without a
    // sign-in or sign-out; not a sign-in state event.
    void userChanged();
    // Emitted on sign-in and sign-out (and once when the service becomes ready).
    void authStateChanged();

protected:
    // Implementations call this when the session is restored at start and on every
    // sign-in and sign-out.
    void announceState();

private:
    bool ready_ = false;
};

} // namespace zuvek::auth
