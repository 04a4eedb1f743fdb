#include "app/authgate.h"

namespace zuvek::app {

AuthGate::AuthGate(QObject *parent) : QObject(parent) {}

void AuthGate::setAuth(auth::AuthService *auth)
{
    if (auth_ == auth)
        return;
    auth_ = auth;
    sub_.reset();
    if (auth_) {
        sub_ = auth_->onAuthStateChanged([this](const std::optional<auth::User> &u) { onState(u); });
        // A service that already knows its state (the embedded accounts) decides the screen
        // now, so the window's first frame is that screen and no splash is made for nothing.
        if (auth_->isReady())
            onState(auth_->currentUser());
    }
    Q_EMIT authChanged();
}

void AuthGate::onState(const std::optional<auth::User> &user)
{
    if (!user)
        setScreen(SignIn);
    else
        setScreen(user->emailVerified ? Home : Verification);
}

void AuthGate::showHome()
{
    if (auth_ && auth_->currentUser())
        setScreen(Home);
}

void AuthGate::setScreen(Screen s)
{
    if (screen_ == s)
        return;
    screen_ = s;
    Q_EMIT screenChanged();
}

} // namespace zuvek::app
