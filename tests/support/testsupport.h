#pragma once
// Helpers shared by the suites.

#include "util/sync.h"

#include <QCoreApplication>
#include <QObject>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>

namespace zuvek::test {

// Runs the event loop until `done` holds or the time runs out; returns whether it holds.
bool waitUntil(const std::function<bool()> &done, int timeoutMs = 5000);

// Runs a coroutine to its end (rethrowing its exception) with a 30 s limit.
template<typename T>
T run(QCoro::Task<T> task) { return zuvek::runSync(std::move(task), 30000); }
inline void run(QCoro::Task<> task) { zuvek::runSync(std::move(task), 30000); }

// A child process's exit status and output.
struct ProcessResult {
    int code = -1;
    QString out, err;
};
// Runs `program` with `args`, writes `input` to its standard input and closes it, and waits
// for it to end (a gtest failure when it does not within `timeoutMs`).
ProcessResult runProcess(const QString &program, const QStringList &args, const QByteArray &input = {},
                         int timeoutMs = 60000);

// Something coroutines wait for (`co_await gate.wait()`) until the test opens it; open()
// resumes every coroutine waiting then, from inside the call.
class Gate : public QObject {
    Q_OBJECT
public:
    QCoro::Task<> wait();
    void open() { emit opened(); }

signals:
    void opened();
};

} // namespace zuvek::test
