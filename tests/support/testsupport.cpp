/*
 * Polls conditions while pumping Qt events, runs child processes to completion and turns a signal
 * into a coroutine wait, so tests can block on asynchronous work without their own event loop.
 */
#include "testsupport.h"

#include <QCoroSignal>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

namespace zuvek::test {

bool waitUntil(const std::function<bool()> &done, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // Sleeps 1 ms so a condition that stays false does not spin the CPU between event passes.
        QThread::msleep(1);
    }
    return true;
}

ProcessResult runProcess(const QString &program, const QStringList &args, const QByteArray &input, int timeoutMs)
{
    QProcess p;
    p.start(program, args);
    p.write(input);
    p.closeWriteChannel();
    EXPECT_TRUE(p.waitForFinished(timeoutMs)) << program.toStdString() << ' ' << args.join(' ').toStdString();
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

QCoro::Task<> Gate::wait()
{
    co_await qCoro(this, &Gate::opened);
}

} // namespace zuvek::test
