#pragma once
#include <QString>
class QQuickWindow;

namespace zuvek::app {

// Marks the moment a step of the start finished ("main", "backend", "qml", ...), on the
// realtime clock, and the peak resident memory so far, for the start-up benchmark's trace.
// Cheap: always recorded, printed only by the probe.
void startupMark(const char *step);

// For the start-up benchmarks: once a frame showing the screen the start ends on has been
// presented (the sign-in screen; with a saved session the dashboard, its device list and
// every listed device's state known), prints the marks as
// "startup-trace <step>=<CLOCK_REALTIME ns> ...", then "first-frame-realtime-ns=<CLOCK_REALTIME>
// peak-rss-kb=<VmHWM> screen=sign-in|dashboard last-press-realtime-ns=<CLOCK_REALTIME of the
// window's last key or mouse press, 0 without one>", then the peak memory at each mark as
// "startup-peak-rss-kb <step>=<kB> ...", and quits. `until` names the one screen to wait for
// ("sign-in" or "dashboard"; the dashboard after a sign-in made on the sign-in screen).
void probeStartup(QQuickWindow *window, const QString &until = {});

} // namespace zuvek::app
