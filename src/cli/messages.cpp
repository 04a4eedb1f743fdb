/*
 * Connects the route's goster signal so that each shown text is appended to shown_, oldest first.
 */
#include "messages.h"

namespace zuvek::cli {

Messages::Messages()
{
    QObject::connect(&route_, &ui::MesajYolu::goster, &route_, [this](const QString &text) { shown_.append(text); });
}

} // namespace zuvek::cli
