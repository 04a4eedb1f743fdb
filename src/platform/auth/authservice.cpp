/*
 * Fans the single authStateChanged signal out to subscribers, each owning a context object whose
 * deletion ends its subscription; announceState marks the service ready and emits.
 */
#include "authservice.h"

#include <QPointer>
#include <QTimer>

namespace zuvek::auth {

Subscription AuthService::onAuthStateChanged(std::function<void(const std::optional<User> &)> observer)
{
    auto context = new QObject(this);
    auto shared = std::make_shared<std::function<void(const std::optional<User> &)>>(std::move(observer));
    connect(this, &AuthService::authStateChanged, context, [this, shared] { (*shared)(currentUser()); });
    if (ready_) {
        // The state at subscription time, delivered after the caller has stored the handle.
        QTimer::singleShot(0, context, [this, shared] { (*shared)(currentUser()); });
    }
    QPointer<QObject> guard(context);
    // The context is a child of the service, so if the service is gone first the QPointer is null
    // and cancelling deletes nothing.
    return Subscription([guard] { delete guard.data(); });
}

void AuthService::announceState()
{
    ready_ = true;
    Q_EMIT authStateChanged();
}

} // namespace zuvek::auth
