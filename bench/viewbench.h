#pragma once
// What the benchmarks that drive the real views share: running the event loop until a
// condition holds, and finding an item of the window by its object name.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QQuickItem>
#include <QTimer>
#include <functional>

namespace zuvek::bench {

// Runs the event loop until `done` holds or `timeoutMs` passed; whether it holds. With
// QEventLoop::WaitForMoreEvents the loop sleeps between events instead of spinning (the
// overload of processEvents with a time limit never sleeps: it drops that flag), so that
// the thread's CPU time is the work of the events alone and other processes get the cores.
inline bool spinUntil(const std::function<bool()> &done, int timeoutMs = 60000,
                      QEventLoop::ProcessEventsFlags flags = QEventLoop::AllEvents)
{
    QElapsedTimer t;
    t.start();
    if (!(flags & QEventLoop::WaitForMoreEvents)) {
        while (!done() && t.elapsed() < timeoutMs)
            QCoreApplication::processEvents(flags, 5);
        return done();
    }
    // A timer wakes the sleeping loop when the time is up.
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.start(timeoutMs);
    while (!done() && deadline.isActive())
        QCoreApplication::processEvents(flags);
    return done();
}

// The first item below `root` (itself included) with the object name `name`.
inline QQuickItem *childNamed(QQuickItem *root, const QString &name)
{
    if (!root)
        return nullptr;
    if (root->objectName() == name)
        return root;
    for (QQuickItem *c : root->childItems())
        if (QQuickItem *found = childNamed(c, name))
            return found;
    return nullptr;
}

} // namespace zuvek::bench
