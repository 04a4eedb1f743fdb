/*
 * Self-pipe: the handler writes the signal number as one byte, and the notifier reads it back on
 * the event loop, where terminationRequested is emitted.
 */
#include "signalwatcher.h"

#include <QSocketNotifier>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace zuvek {

// Shared by all watchers and created once; it is never closed.
static int pipeFds[2] = {-1, -1};

static void onSignal(int sig)
{
    const char byte = char(sig);
    [[maybe_unused]] auto n = ::write(pipeFds[1], &byte, 1); // async-signal-safe
}

SignalWatcher::SignalWatcher(QObject *parent) : QObject(parent)
{
    if (pipeFds[0] < 0) {
        if (::pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0)
            return;
    }
    notifier_ = new QSocketNotifier(pipeFds[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
        char byte = 0;
        // The pipe is non-blocking, so the loop drains every pending byte and stops when the pipe
        // is empty.
        while (::read(pipeFds[0], &byte, 1) == 1)
            Q_EMIT terminationRequested(int(byte));
    });
    struct sigaction sa = {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
}

SignalWatcher::~SignalWatcher()
{
    signal(SIGINT, SIG_DFL);
    signal(SIGTERM, SIG_DFL);
}

} // namespace zuvek
