/*
 * Two helpers shared by every document store: an update that takes dotted field names and passes
 * them on as field paths to the store's own update, and random document ids.
 */
#include "documentstore.h"

#include <QRandomGenerator>

namespace zuvek::docstore {

QCoro::Task<> DocumentStore::update(DocumentPath path, std::initializer_list<std::pair<QString, Value>> fields)
{
    FieldUpdates updates;
    for (const auto &[name, value] : fields)
        updates.append({parseFieldPath(name), value});
    return update(std::move(path), std::move(updates));
}

QString DocumentStore::generateId()
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString id;
    id.reserve(20);
    auto *rng = QRandomGenerator::system();
    for (int i = 0; i < 20; ++i)
        id.append(QLatin1Char(alphabet[rng->bounded(62)]));
    return id;
}

} // namespace zuvek::docstore
