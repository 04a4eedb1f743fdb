#pragma once
// What moves in a window while nothing changes: a looping animation, a repeating timer or a
// busy indicator costs a frame (or a wake-up) every few milliseconds for as long as it runs,
// so each runs only while its item is shown.

#include <QStringList>

class QQuickWindow;

namespace zuvek::ui {

// Walks the item tree of `window` (its overlay's popups included) and returns every running
// looping animation, repeating timer and running busy indicator whose item is not shown
// (hidden itself or under a hidden item, such as a screen below the top one of a navigation
// stack), as "<type> on <item path>".
QStringList gizlideCalisanlar(QQuickWindow *window);

// Every running looping animation, repeating timer and running busy indicator under the
// window's items, shown or not, in the same form.
QStringList calisanlar(QQuickWindow *window);

} // namespace zuvek::ui
