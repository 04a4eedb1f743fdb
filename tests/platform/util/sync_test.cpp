// runSync gives up after its time-out while the coroutine runs on. When that coroutine
// finishes later, inside whatever event loop runs then, it must write only into its own
// state: not into the stack of the runSync that gave up, which a later runSync reuses.

#include "support/testsupport.h"

#include <QTimer>
#include <gtest/gtest.h>
#include <stdexcept>

namespace zuvek::test {
namespace {

QCoro::Task<int> valueAfter(Gate &gate, int value, bool &finished)
{
    co_await gate.wait();
    finished = true;
    co_return value;
}

QCoro::Task<> failAfter(Gate &gate, bool &finished)
{
    co_await gate.wait();
    finished = true;
    throw std::runtime_error("late failure");
}

QCoro::Task<> nothingAfter(Gate &gate)
{
    co_await gate.wait();
}

// Both waits run through the same out-of-line frame, so the second one's locals sit where
// the first one's were: a late write into the first frame lands in the second wait.
[[gnu::noinline]] int waitInt(QCoro::Task<int> task, int timeoutMs) { return runSync(std::move(task), timeoutMs); }
[[gnu::noinline]] void waitVoid(QCoro::Task<> task, int timeoutMs) { runSync(std::move(task), timeoutMs); }

// Opens `late` from inside the next event loop, and `next` once that loop has handled the
// late completion (in a later turn of the loop, so a wait that the late completion ended
// has returned by then).
void openInTurn(Gate &late, Gate &next)
{
    Gate *n = &next;
    QObject::connect(&late, &Gate::opened, n, [n] { QTimer::singleShot(0, n, [n] { n->open(); }); });
    QTimer::singleShot(0, &late, [l = &late] { l->open(); });
}

// The event loop runs on after the time-out and the coroutine finishes there. (A write into
// the returned frame, or a call on its event loop, shows in the sanitizer build.)
TEST(RunSync, ResultArrivingAfterTheTimeOutIsDropped)
{
    Gate late;
    bool lateFinished = false;
    EXPECT_THROW(waitInt(valueAfter(late, 1, lateFinished), 1), SyncTimeout);

    QTimer::singleShot(0, &late, [l = &late] { l->open(); });
    EXPECT_TRUE(waitUntil([&] { return lateFinished; }));
}

TEST(RunSync, ResultArrivingAfterTheTimeOutStaysOutOfTheNextWait)
{
    Gate late, next;
    bool lateFinished = false;
    EXPECT_THROW(waitInt(valueAfter(late, 1, lateFinished), 1), SyncTimeout);
    EXPECT_FALSE(lateFinished);

    openInTurn(late, next);
    bool nextFinished = false;
    EXPECT_EQ(waitInt(valueAfter(next, 2, nextFinished), 10000), 2);
    EXPECT_TRUE(lateFinished);
    EXPECT_TRUE(nextFinished);
}

TEST(RunSync, FailureArrivingAfterTheTimeOutStaysOutOfTheNextWait)
{
    Gate late, next;
    bool lateFinished = false;
    EXPECT_THROW(waitVoid(failAfter(late, lateFinished), 1), SyncTimeout);

    openInTurn(late, next);
    EXPECT_NO_THROW(waitVoid(nothingAfter(next), 10000));
    EXPECT_TRUE(lateFinished);
}

} // namespace
} // namespace zuvek::test
