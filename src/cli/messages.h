#pragma once
// The bottom messages of the controllers a command drives, recorded for the command's lines:
// the route a controller shows them on, with the text table in the app's default language,
// so zuvekctl prints them in the app's own words.

#include "ui/appayarlari.h"
#include "ui/mesaj.h"

#include <QStringList>

namespace zuvek::cli {

class Messages {
public:
    Messages();
    Messages(const Messages &) = delete;
    Messages &operator=(const Messages &) = delete;

    // The route to give a controller, and the settings its texts come from.
    ui::MesajYolu *route() { return &route_; }
    ui::AppAyarlari *settings() { return &settings_; }

    // A text of the table; the text of a message as the route would show it.
    QString text(const QString &key) const { return settings_.t(key); }
    QString text(const ui::Mesaj &m) const { return route_.metin(m); }

    // The messages shown so far, oldest first.
    const QStringList &shown() const { return shown_; }
    // The last message shown, else `fallback` (outcomes the app reports without a message).
    QString last(const QString &fallback = {}) const { return shown_.isEmpty() ? fallback : shown_.constLast(); }

private:
    ui::AppAyarlari settings_{nullptr};
    ui::MesajYolu route_{&settings_};
    QStringList shown_;
};

} // namespace zuvek::cli
