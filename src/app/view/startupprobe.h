#pragma once
class QQuickWindow;

namespace zuvek::app {

// Marks the moment a step of the start finished ("main", "backend", "qml", ...), on the
// realtime clock, for the start-up benchmark's trace. Cheap: always recorded, printed only
// by the probe.
void startupMark(const char *step);

// For the start-up benchmark: once a frame showing the sign-in screen has been presented,
// prints the marks as "startup-trace <step>=<CLOCK_REALTIME ns> ...", then
// "first-frame-realtime-ns=<CLOCK_REALTIME> peak-rss-kb=<VmHWM>", and quits.
void probeStartup(QQuickWindow *window);

} // namespace zuvek::app
