#include "testsupport.h"

#include <QCoroSignal>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QThread>

namespace zuvek::test {

bool waitUntil(const std::function<bool()> &done, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

QCoro::Task<> Gate::wait()
{
    co_await qCoro(this, &Gate::opened);
}

} // namespace zuvek::test
