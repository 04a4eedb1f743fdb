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
    // from the rows to the result (see walkSteps), the rows consistent as far as it got: the
    // caller then compares the result.
    template<typename Row, typename RowOf, typename Key>
    bool applySteps(QList<Row> &rows, const docstore::QuerySnapshot &result, RowOf rowOf, Key key)
    {
        return walkSteps(
            result, [&] { return rows.size(); }, [&](qsizetype i) { return key(rows[i]); },
            [&](int from) {
                beginRemoveRows({}, from, from);
                rows.removeAt(from);
                endRemoveRows();
            },
            [&](int to, const docstore::DocumentSnapshot &d) {
                beginInsertRows({}, to, to);
                rows.insert(to, rowOf(d));
                endInsertRows();
            },
            [&](int from, int to, const docstore::DocumentSnapshot &d) {
                if (to != from) {
                    beginMoveRows({}, from, from, {}, to > from ? to + 1 : to);
                    rows.move(from, to);
                    endMoveRows();
                }
                rows[to] = rowOf(d);
                Q_EMIT dataChanged(index(to), index(to));
            });
    }

    // Walks a query result's steps over a list of documents (`size()` of them, the one at
    // `i` with the id `keyAt(i)`), checking each against the list as the steps before it
    // left it, and hands each on to be done to the list: `remove(from)`, `insert(to,
    // document)`, `modify(from, to, document)` (taken out at `from`, put back changed at
    // `to`). Returns false when the steps do not lead from the list to the result: a step's
    // place outside the list or holding another document, another number of documents at
    // the end, a document made or moved that is not where the result has it. It stops at the
    // first step that does not fit, the steps before it done. A list whose rows are a part
    // of the documents (a filter) maps the places in its handlers.
    template<typename Size, typename KeyAt, typename Remove, typename Insert, typename Modify>
    static bool walkSteps(const docstore::QuerySnapshot &result, Size size, KeyAt keyAt, Remove remove, Insert insert,
                          Modify modify)
    {
        using Type = docstore::DocumentChange::Type;
        if (!result.changes)
            return false;
        const QList<docstore::DocumentChange> &steps = *result.changes;
        for (const docstore::DocumentChange &c : steps) {
            const qsizetype n = size();
            if (c.type != Type::Added && (c.oldIndex < 0 || c.oldIndex >= n || keyAt(c.oldIndex) != c.document.id()))
                return false;
            const int from = int(c.oldIndex), to = int(c.newIndex);
            switch (c.type) {
            case Type::Removed:
                remove(from);
                break;
            case Type::Added:
                if (to < 0 || to > n)
                    return false;
                insert(to, c.document);
                break;
            case Type::Modified:
                if (to < 0 || to >= n)
                    return false;
                modify(from, to, c.document);
                break;
            }
        }
        if (size() != result.documents.size())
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
            if (keyAt(at) != result.documents[at].id())
                return false;
        }
        return true;
    }
};

} // namespace zuvek::ui
