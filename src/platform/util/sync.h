#pragma once
// Runs a coroutine to completion in a nested event loop, for the command line and tests.
// Unlike QCoro::waitFor it carries exceptions across and gives up after a time-out.

#include <QCoro/QCoroTask>
#include <QEventLoop>
#include <QTimer>
#include <exception>
#include <optional>
#include <stdexcept>

namespace zuvek {

struct SyncTimeout : std::runtime_error {
    SyncTimeout() : std::runtime_error("operation timed out") {}
};

namespace detail {
template<typename T>
QCoro::Task<> driveSync(QCoro::Task<T> task, std::optional<T> &result, std::exception_ptr &error, bool &done, QEventLoop &loop)
{
    try {
        result.emplace(co_await std::move(task));
    } catch (...) {
        error = std::current_exception();
    }
    done = true;
    loop.quit();
}
inline QCoro::Task<> driveSync(QCoro::Task<> task, std::exception_ptr &error, bool &done, QEventLoop &loop)
{
    try {
        co_await std::move(task);
    } catch (...) {
        error = std::current_exception();
    }
    done = true;
    loop.quit();
}
} // namespace detail

template<typename T>
T runSync(QCoro::Task<T> task, int timeoutMs = 30000)
{
    QEventLoop loop;
    std::optional<T> result;
    std::exception_ptr error;
    bool done = false;
    auto driver = detail::driveSync(std::move(task), result, error, done, loop);
    if (!done) {
        QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
        loop.exec();
    }
    if (error) std::rethrow_exception(error);
    if (!done) throw SyncTimeout();
    return std::move(*result);
}

inline void runSync(QCoro::Task<> task, int timeoutMs = 30000)
{
    QEventLoop loop;
    std::exception_ptr error;
    bool done = false;
    auto driver = detail::driveSync(std::move(task), error, done, loop);
    if (!done) {
        QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
        loop.exec();
    }
    if (error) std::rethrow_exception(error);
    if (!done) throw SyncTimeout();
}

} // namespace zuvek
