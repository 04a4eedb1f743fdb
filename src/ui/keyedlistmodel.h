#pragma once
// A list model whose rows have keys, brought up to date in place: rows that left are
// removed, new ones inserted, moved ones moved, and only changed rows reported, so views
// keep their delegates (and the delegates their state, animations and focus).

#include <QAbstractListModel>
#include <QSet>

namespace zuvek::ui {

class KeyedListModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

protected:
    // `key(row)` names a row; `changed(old, new)` lists the roles that differ (empty: the
    // row is unchanged); every role is reported when it returns {-1}.
    template<typename Row, typename Key, typename Changed>
    void updateInPlace(QList<Row> &rows, const QList<Row> &next, Key key, Changed changed)
    {
        if (rows.isEmpty()) {
            // The first result: one insertion of every row, not one per row (a view then
            // lays itself out once, whatever the number of rows).
            if (!next.isEmpty()) {
                beginInsertRows({}, 0, int(next.size()) - 1);
                rows = next;
                endInsertRows();
            }
            return;
        }
        QSet<QString> keys;
        for (const Row &r : next)
            keys.insert(key(r));
        for (int i = int(rows.size()) - 1; i >= 0; --i) {
            if (!keys.contains(key(rows[i]))) {
                beginRemoveRows({}, i, i);
                rows.removeAt(i);
                endRemoveRows();
            }
        }
        for (int i = 0; i < next.size(); ++i) {
            int found = -1;
            for (int j = i; j < rows.size(); ++j) {
                if (key(rows[j]) == key(next[i])) {
                    found = j;
                    break;
                }
            }
            if (found < 0) {
                beginInsertRows({}, i, i);
                rows.insert(i, next[i]);
                endInsertRows();
                continue;
            }
            if (found != i) {
                beginMoveRows({}, found, found, {}, i);
                rows.move(found, i);
                endMoveRows();
            }
            const QList<int> roles = changed(rows[i], next[i]);
            if (!roles.isEmpty()) {
                rows[i] = next[i];
                Q_EMIT dataChanged(index(i), index(i), roles == QList<int>{-1} ? QList<int>() : roles);
            }
        }
    }
};

} // namespace zuvek::ui
