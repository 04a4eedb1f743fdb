#pragma once
class QQuickWindow;

namespace zuvek::app {

// Marks the moment a step of the start finished ("main", "backend", "qml", ...), on the
// realtime clock, and the peak resident memory so far, for the start-up benchmark's trace.
// Cheap: always recorded, printed only by the probe.
void startupMark(const char *step);

// For the start-up benchmark: once a frame showing the sign-in screen has been presented,
// prints the marks as "startup-trace <step>=<CLOCK_REALTIME ns> ...", then
// "first-frame-realtime-ns=<CLOCK_REALTIME> peak-rss-kb=<VmHWM>", then the peak memory at
// each mark as "startup-peak-rss-kb <step>=<kB> ...", and quits.
void probeStartup(QQuickWindow *window);

} // namespace zuvek::app
