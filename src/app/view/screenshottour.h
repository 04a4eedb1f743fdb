#pragma once
#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>

class QQuickWindow;

namespace zuvek::auth { class LocalAuth; }
namespace zuvek::docstore { class DocumentStore; }

namespace zuvek::ui { class AppAyarlari; }

namespace zuvek::app {

using ui::AppAyarlari;

// What the tour does besides showing each screen.
struct TourOptions {
    // Where the pictures go (<Screen>-<theme>-<lang>.png); none when empty.
    QString dir;
    // The window's size while touring; the window's own when empty.
    QSize size;
    // Both themes and both languages; otherwise the light theme in each language.
    bool bothThemes = true;
    // Run on each screen once it is shown: returns what it found wrong with it. `again` shows
    // the screen anew, as the tour set it up (for a check that acts on the screen).
    std::function<QStringList(QQuickWindow *window, const QString &shot, const std::function<void()> &again)> check;
    // When above 0: each screen once (light theme, first language), left alone this many
    // seconds, and the process's CPU share over that time printed (benchmarks). No screen
    // reader is on, as on a user's desktop, and the names are not checked.
    int idleSeconds = 0;
    // Only the screens whose names match (a regular expression); every screen when empty.
    QString only;
};

// Shows every screen in the real window, on the given (temporary, embedded) backend, which it
// seeds with the demo data: renders it, checks that every control on it has an accessible
// name, and runs the options' check. Returns the process exit code (1 when a screen failed).
int runScreenshotTour(const TourOptions &options, docstore::DocumentStore &store, auth::LocalAuth &accounts, AppAyarlari &ayarlar);

} // namespace zuvek::app
