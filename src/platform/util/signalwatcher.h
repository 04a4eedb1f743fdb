#pragma once
#include <QObject>

class QSocketNotifier;

namespace zuvek {

// Turns SIGINT and SIGTERM into a Qt signal delivered on the event loop, so that
// long-running commands can finish their work (e.g. report a device offline) cleanly.
class SignalWatcher : public QObject {
    Q_OBJECT
public:
    explicit SignalWatcher(QObject *parent = nullptr);
    ~SignalWatcher() override;

Q_SIGNALS:
    void terminationRequested(int signalNumber);

private:
    QSocketNotifier *notifier_ = nullptr;
};

} // namespace zuvek
