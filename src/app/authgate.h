#pragma once
// Decides the first screen from the sign-in state: the splash until the first sign-in
// state event, then sign-in, verification or the home shell.

#include "auth/authservice.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>

namespace zuvek::app {

class AuthGate : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(zuvek::auth::AuthService *auth READ auth WRITE setAuth NOTIFY authChanged)
    Q_PROPERTY(Screen screen READ screen NOTIFY screenChanged)
public:
    enum Screen { Splash, SignIn, Verification, Home };
    Q_ENUM(Screen)

    explicit AuthGate(QObject *parent = nullptr);

    auth::AuthService *auth() const { return auth_; }
    void setAuth(auth::AuthService *auth);
    Screen screen() const { return screen_; }

    // The verification screen moves a user on to the home shell once the address is
    // verified; no sign-in state event comes for that.
    Q_INVOKABLE void showHome();

Q_SIGNALS:
    void authChanged();
    void screenChanged();

private:
    void onState(const std::optional<auth::User> &user);
    void setScreen(Screen s);

    QPointer<auth::AuthService> auth_;
    Subscription sub_;
    Screen screen_ = Splash;
};

} // namespace zuvek::app
