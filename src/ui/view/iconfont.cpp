#include "iconfont.h"

#include <QFontDatabase>
#include <QStandardPaths>
#include <QString>

namespace zuvek::ui {

void loadIconFont()
{
    // Where the font package puts it under a data folder (/usr/share, /usr/local/share, ...).
    const QString file = QStandardPaths::locate(
        QStandardPaths::GenericDataLocation,
        QStringLiteral("fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf"));
    if (file.isEmpty())
        return;
    // Of two fonts of one family and style, the one registered last is drawn. The system's
    // fonts are listed when the database is first asked for a family; the application font
    // must come after them, or the system's list, read later, puts the WOFF2 file back.
    (void)QFontDatabase::families();
    QFontDatabase::addApplicationFont(file);
}

} // namespace zuvek::ui
