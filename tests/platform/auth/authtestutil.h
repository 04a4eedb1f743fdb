#pragma once
// Small helpers for the account suites: error codes of finished operations and a log of
// sign-in state events.

#include "auth/authservice.h"
#include "support/testsupport.h"

#include <QCoreApplication>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <vector>

inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace zuvek::test {

// Runs the operation to its end: the code of the AuthError it failed with, or an empty
// text when it succeeded.
template<typename T>
QString errorCodeOf(QCoro::Task<T> task)
{
    try {
        run(std::move(task));
        return {};
    } catch (const auth::AuthError &e) {
        return e.code();
    }
}

// Lets queued deliveries (timers of zero, posted events) happen.
inline void drainEvents()
{
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
}

// Records every sign-in state event of a service, in order.
class StateLog {
public:
    explicit StateLog(auth::AuthService &service)
        : sub_(service.onAuthStateChanged([this](const std::optional<auth::User> &u) { events.push_back(u); }))
    {
    }
    StateLog(const StateLog &) = delete;
    StateLog &operator=(const StateLog &) = delete;

    // Waits for the n-th event (counted from 1); true once it arrived.
    bool waitFor(size_t n) { return waitUntil([&] { return events.size() >= n; }); }

    std::vector<std::optional<auth::User>> events;

private:
    Subscription sub_;
};

} // namespace zuvek::test
