#pragma once
#include <QString>

namespace zuvek::auth { class LocalAuth; }
namespace zuvek::docstore { class DocumentStore; }

namespace zuvek::ui { class AppAyarlari; }

namespace zuvek::app {

using ui::AppAyarlari;

// Renders every screen in both themes and both languages to DIR/<Screen>-<theme>-<lang>.png,
// in the real window, on the given (temporary, embedded) backend, which it seeds with the
// demo data. Returns the process exit code.
int runScreenshotTour(const QString &dir, docstore::DocumentStore &store, auth::LocalAuth &accounts, AppAyarlari &ayarlar);

} // namespace zuvek::app
