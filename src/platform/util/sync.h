#pragma once
// Runs a coroutine to completion in a nested event loop, for the command line and tests.
// Unlike QCoro::waitFor it carries exceptions across and gives up after a time-out.
//
// Giving up does not stop the coroutine (a QCoro task runs on when its Task object is
// destroyed): it may still finish later, from whatever event loop runs then. So everything
// it writes lives in state that the driving coroutine owns together with runSync, never on
// runSync's stack, and it reaches runSync's event loop only through a QPointer, which is
// null once runSync has returned.

#include <QCoro/QCoroTask>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>

namespace zuvek {

struct SyncTimeout : std::runtime_error {
    SyncTimeout() : std::runtime_error("operation timed out") {}
};

namespace detail {

struct SyncStateBase {
    std::exception_ptr error;
    bool done = false;
    QPointer<QEventLoop> loop; // runSync's loop while it waits; null after it returned
};

template<typename T>
struct SyncState : SyncStateBase {
    std::optional<T> result;
};

template<>
struct SyncState<void> : SyncStateBase {};

// `state` is taken by value: the coroutine frame keeps its own reference to it.
template<typename T>
QCoro::Task<> driveSync(QCoro::Task<T> task, std::shared_ptr<SyncState<T>> state)
{
    try {
        if constexpr (std::is_void_v<T>)
            co_await std::move(task);
        else
            state->result.emplace(co_await std::move(task));
    } catch (...) {
        state->error = std::current_exception();
    }
    state->done = true;
    if (QEventLoop *loop = state->loop.data())
        loop->quit();
}

} // namespace detail

// Throws what the coroutine threw, or SyncTimeout when it has not finished in `timeoutMs`
// (it may then still finish later; its result is dropped).
template<typename T>
T runSync(QCoro::Task<T> task, int timeoutMs = 30000)
{
    auto state = std::make_shared<detail::SyncState<T>>();
    QEventLoop loop;
    state->loop = &loop;
    // The driver's Task object may go when this returns; its coroutine runs to its end.
    auto driver = detail::driveSync<T>(std::move(task), state);
    if (!state->done) {
        QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
        loop.exec();
    }
    state->loop = nullptr;
    if (state->error)
        std::rethrow_exception(state->error);
    if (!state->done)
        throw SyncTimeout();
    if constexpr (!std::is_void_v<T>)
        return std::move(*state->result);
}

} // namespace zuvek
