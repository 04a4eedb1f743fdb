#pragma once
// The embedded store's worker thread: jobs run one after another there, and their results
// (values or exceptions) come back through futures to the thread that owns the store.

#include <QFuture>
#include <QPromise>

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>
#include <variant>
#ifdef Q_OS_LINUX
#include <pthread.h>
#endif

namespace zuvek::docstore::local {

// Runs jobs one after another on a thread of its own: all of the store's SQLite work and
// every wait for another process's lock happen there, never on the thread that owns the
// store.
class SerialWorker {
public:
    SerialWorker() : thread_([this] { loop(); }) {}
    ~SerialWorker() { finish(); }
    SerialWorker(const SerialWorker &) = delete;
    SerialWorker &operator=(const SerialWorker &) = delete;

    void post(std::function<void()> job)
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
        wake_.notify_one();
    }

    // Runs what is queued (and what those jobs queue in turn), then ends the thread.
    void finish()
    {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
            wake_.notify_one();
        }
        if (thread_.joinable())
            thread_.join();
    }

private:
    void loop()
    {
#ifdef Q_OS_LINUX
        pthread_setname_np(pthread_self(), "zuvek-store");
#endif
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
                if (jobs_.empty())
                    return;
                job = std::move(jobs_.front());
                jobs_.pop_front();
            }
            job();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    bool stopping_ = false;
    std::thread thread_; // last: starts once the rest is in place
};

// What a job on the worker gave: its value or its exception, taken on the caller's thread.
template<typename T>
struct JobResult {
    std::optional<T> value;
    std::exception_ptr error;

    T take()
    {
        if (error)
            std::rethrow_exception(error);
        return std::move(*value);
    }
};

// Runs `job` on `worker`; the future holds its value or its exception.
template<typename F>
auto submitJob(SerialWorker &worker, F job)
{
    using R = std::invoke_result_t<F &>;
    using T = std::conditional_t<std::is_void_v<R>, std::monostate, R>;
    auto promise = std::make_shared<QPromise<JobResult<T>>>();
    QFuture<JobResult<T>> future = promise->future();
    promise->start();
    worker.post([promise, job = std::move(job)]() mutable {
        JobResult<T> result;
        try {
            if constexpr (std::is_void_v<R>) {
                job();
                result.value.emplace();
            } else {
                result.value.emplace(job());
            }
        } catch (...) {
            result.error = std::current_exception();
        }
        promise->addResult(std::move(result));
        promise->finish();
    });
    return future;
}

} // namespace zuvek::docstore::local
