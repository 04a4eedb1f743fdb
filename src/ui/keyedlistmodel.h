#pragma once
// A list model whose rows have keys, brought up to date in place: rows that left are
// removed, new ones inserted, moved ones moved, and only changed rows reported, so views
// keep their delegates (and the delegates their state, animations and focus). A result
// whose steps from the last one are known is applied step by step; otherwise the whole
// result is compared with the rows.

#include "docstore/snapshot.h"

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

    // Applies a query result's steps (docstore::DocumentChange) to `rows` one by one, so the
    // work follows what changed: a removed document's row is removed, a new one's inserted,
    // a changed one's row moved where it moved and reported changed. `rowOf(document)` makes
    // a row, `key(row)` gives its document's id. Returns false when the steps do not lead
    // from the rows to the result (a step's place outside the rows or holding another
    // document, a row made or moved that is not where the result has it, another number of
    // rows), the rows consistent as far as it got: the caller then compares the result.
    template<typename Row, typename RowOf, typename Key>
    bool applySteps(QList<Row> &rows, const docstore::QuerySnapshot &result, RowOf rowOf, Key key)
    {
        using Type = docstore::DocumentChange::Type;
        if (!result.changes)
            return false;
        const QList<docstore::DocumentChange> &steps = *result.changes;
        for (const docstore::DocumentChange &c : steps) {
            const qsizetype n = rows.size();
            if (c.type != Type::Added && (c.oldIndex < 0 || c.oldIndex >= n || key(rows[c.oldIndex]) != c.document.id()))
                return false;
            const int from = int(c.oldIndex), to = int(c.newIndex);
            switch (c.type) {
            case Type::Removed:
                beginRemoveRows({}, from, from);
                rows.removeAt(from);
                endRemoveRows();
                break;
            case Type::Added:
                if (to < 0 || to > n)
                    return false;
                beginInsertRows({}, to, to);
                rows.insert(to, rowOf(c.document));
                endInsertRows();
                break;
            case Type::Modified:
                if (to < 0 || to >= n)
                    return false;
                if (to != from) {
                    beginMoveRows({}, from, from, {}, to > from ? to + 1 : to);
                    rows.move(from, to);
                    endMoveRows();
                }
                rows[to] = rowOf(c.document);
                Q_EMIT dataChanged(index(to), index(to));
                break;
            }
        }
        if (rows.size() != result.documents.size())
            return false;
        // Each row a step made or moved, followed through the later steps to its place.
        for (qsizetype i = 0; i < steps.size(); ++i) {
            qsizetype at = steps[i].newIndex;
            if (at < 0)
                continue;
            for (qsizetype j = i + 1; j < steps.size(); ++j) {
                if (steps[j].oldIndex >= 0 && steps[j].oldIndex < at)
                    --at;
                if (steps[j].newIndex >= 0 && steps[j].newIndex <= at)
                    ++at;
            }
            if (key(rows[at]) != result.documents[at].id())
                return false;
        }
        return true;
    }
};

} // namespace zuvek::ui
