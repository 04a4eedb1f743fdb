/*
 * Follows one store query and mirrors its results into rows_. Any change of store or query goes
 * through restart, which drops the old subscription, empties the rows and clears the loaded and
 * error flags, then listens again. Each result then goes through apply, which brings the rows up
 * to date in place. Every result or failure ends with guncellendi.
 */
#include "ui/documentlistmodel.h"

#include "ui/uilogging.h"

namespace zuvek::ui {

using namespace docstore;

DocumentListModel::DocumentListModel(QObject *parent) : KeyedListModel(parent) {}

void DocumentListModel::setStore(DocumentStore *s)
{
    if (store_ == s)
        return;
    store_ = s;
    Q_EMIT storeChanged();
    restart();
}

void DocumentListModel::setQuery(std::optional<Query> query)
{
    query_ = std::move(query);
    restart();
}

void DocumentListModel::restart()
{
    sub_.reset();
    // The reset and countChanged are sent only when there were rows, so an empty list announces
    // nothing.
    if (!rows_.isEmpty()) {
        beginResetModel();
        rows_.clear();
        endResetModel();
        Q_EMIT countChanged();
    }
    const bool wasLoaded = yuklendi_, wasError = hata_;
    yuklendi_ = hata_ = false;
    hataMetni_.clear();
    // durumChanged is sent only if a flag actually went from true to false.
    if (wasLoaded || wasError)
        Q_EMIT durumChanged();
    if (!store_ || !query_)
        return;
    sub_ = store_->listen(*query_, [this](const QuerySnapshot &s) { apply(s); },
                          [this](const StoreError &e) {
                              qCWarning(lcUi) << "list" << query_->collection.toString() << "failed:" << e.message();
                              // Rows already shown stay; only the flags and text change.
                              hata_ = true;
                              hataMetni_ = e.message();
                              Q_EMIT durumChanged();
                              Q_EMIT guncellendi();
                          });
}

void DocumentListModel::apply(const QuerySnapshot &s)
{
    const int before = count();
    // The steps from the rows shown to this result, where the store tells them; else (a
    // first result, a store that does not know them, steps that do not fit) the whole
    // result is compared with the rows.
    const auto id = [](const DocumentSnapshot &d) { return d.id(); };
    const bool stepped = !rows_.isEmpty() && applySteps(rows_, s, [](const DocumentSnapshot &d) { return d; }, id);
    if (!stepped)
        updateInPlace(rows_, s.documents, id, [](const DocumentSnapshot &old, const DocumentSnapshot &now) {
            // Whole snapshots are compared, and any difference reports every role through {-1}.
            return old == now ? QList<int>() : QList<int>{-1};
        });
    if (count() != before)
        Q_EMIT countChanged();
    // A result arriving after a failure clears the error flag.
    if (!yuklendi_ || hata_) {
        yuklendi_ = true;
        hata_ = false;
        Q_EMIT durumChanged();
    }
    Q_EMIT guncellendi();
}

int DocumentListModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat, so any valid parent has no children.
    return parent.isValid() ? 0 : count();
}

QVariant DocumentListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rows_.size())
        return {};
    const DocumentSnapshot &d = rows_[index.row()];
    switch (role) {
    case IdRole: return d.id();
    default: return {};
    }
}

QHash<int, QByteArray> DocumentListModel::roleNames() const
{
    return {{IdRole, "docId"}};
}

} // namespace zuvek::ui
