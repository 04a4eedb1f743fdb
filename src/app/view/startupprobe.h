#pragma once
class QQuickWindow;

namespace zuvek::app {

// For the start-up benchmark: once a frame showing the sign-in screen has been presented,
// prints "first-frame-realtime-ns=<CLOCK_REALTIME> peak-rss-kb=<VmHWM>" and quits.
void probeStartup(QQuickWindow *window);

} // namespace zuvek::app
