#pragma once
#include <functional>
#include <utility>

namespace zuvek {

// RAII handle of a live subscription (a listener, a sign-in state observer, an
// announcement). Destroying or resetting it ends the subscription; it is move-only.
class Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
    Subscription(Subscription &&o) noexcept : cancel_(std::exchange(o.cancel_, nullptr)) {}
    Subscription &operator=(Subscription &&o) noexcept {
        if (this != &o) { reset(); cancel_ = std::exchange(o.cancel_, nullptr); }
        return *this;
    }
    Subscription(const Subscription &) = delete;
    Subscription &operator=(const Subscription &) = delete;
    ~Subscription() { reset(); }

    void reset() { if (auto c = std::exchange(cancel_, nullptr)) c(); }
    bool active() const { return bool(cancel_); }

private:
    std::function<void()> cancel_;
};

} // namespace zuvek
