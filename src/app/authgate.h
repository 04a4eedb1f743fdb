#pragma once
// Decides the first screen from the sign-in state: the splash until the first sign-in
// state event, then sign-in, verification or the home shell.

#include "ui/services.h"
#include "auth/authservice.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>

namespace zuvek::app {

class AuthGate : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(zuvek::ui::Services *servisler READ servisler WRITE setServisler NOTIFY authChanged)
    Q_PROPERTY(Screen screen READ screen NOTIFY screenChanged)
public:
    enum Screen { Splash, SignIn, Verification, Home };
    Q_ENUM(Screen)

    explicit AuthGate(QObject *parent = nullptr);

    auth::AuthService *auth() const { return auth_; }
    void setAuth(auth::AuthService *auth);
    // The account service comes from the services handle.
    ui::Services *servisler() const { return servisler_; }
    void setServisler(ui::Services *s)
    {
        servisler_ = s;
        setAuth(s ? s->auth() : nullptr);
    }
    Screen screen() const { return screen_; }

    // The verification screen moves a user on to the home shell once the address is
    // verified; no sign-in state event comes for that.
    Q_INVOKABLE void showHome();

Q_SIGNALS:
    void authChanged();
    void screenChanged();

private:
    QPointer<ui::Services> servisler_;
    void onState(const std::optional<auth::User> &user);
    void setScreen(Screen s);

    QPointer<auth::AuthService> auth_;
    Subscription sub_;
    Screen screen_ = Splash;
};

} // namespace zuvek::app
