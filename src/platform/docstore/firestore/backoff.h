#pragma once
// Delays between attempts to reach the service again: 1 s, then ×1.5 per failure up to
// 60 s, each spread by ±25 % so that many clients do not come back in step.

#include <QRandomGenerator>
#include <algorithm>
#include <functional>

namespace zuvek::docstore::firestore {

class Backoff {
public:
    static constexpr int kInitialMs = 1000;
    static constexpr double kFactor = 1.5;
    static constexpr int kMaxMs = 60000;
    static constexpr double kJitter = 0.25;

    // `random` gives numbers in [0, 1); tests pin it.
    explicit Backoff(std::function<double()> random = [] { return QRandomGenerator::global()->generateDouble(); })
        : random_(std::move(random))
    {
    }

    // The delay before the next attempt; every call lengthens the following one.
    int nextDelayMs()
    {
        const double spread = 1.0 + kJitter * (2.0 * random_() - 1.0);
        const int delay = std::min(kMaxMs, int(base_ * spread));
        base_ = std::min(double(kMaxMs), base_ * kFactor);
        return delay;
    }
    // After a success: the next failure waits the initial delay again.
    void reset() { base_ = kInitialMs; }

private:
    std::function<double()> random_;
    double base_ = kInitialMs;
};

} // namespace zuvek::docstore::firestore
