#pragma once
// A live query as a list model. Rows are keyed by document id and updated in place
// (insert, remove, move, dataChanged), so delegates keep their own subscriptions. Views use
// a subclass that sets its query and names its rows' fields as roles (BaglantiListesi);
// they never see a document's raw fields or build a path.

#include "ui/services.h"
#include "docstore/documentstore.h"

#include "ui/keyedlistmodel.h"

#include <QPointer>
#include <QQmlEngine>

namespace zuvek::ui {

class DocumentListModel : public KeyedListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the base of the list models")
    Q_PROPERTY(zuvek::ui::Services *servisler READ servisler WRITE setServisler NOTIFY storeChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(bool yuklendi READ yuklendi NOTIFY durumChanged)  // first result arrived
    Q_PROPERTY(bool hata READ hata NOTIFY durumChanged)          // the subscription failed
    Q_PROPERTY(QString hataMetni READ hataMetni NOTIFY durumChanged) // the failure's own text
public:
    enum Roles { IdRole = Qt::UserRole + 1 };

    explicit DocumentListModel(QObject *parent = nullptr);

    docstore::DocumentStore *store() const { return store_; }
    void setStore(docstore::DocumentStore *s);
    // The store comes from the services handle.
    Services *servisler() const { return servisler_; }
    virtual void setServisler(Services *s)
    {
        servisler_ = s;
        setStore(s ? s->store() : nullptr);
    }
    // The query followed; nullopt: none.
    void setQuery(std::optional<docstore::Query> query);

    int count() const { return int(rows_.size()); }
    bool yuklendi() const { return yuklendi_; }
    bool hata() const { return hata_; }
    QString hataMetni() const { return hataMetni_; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The document fields of one row (for C++ users).
    const docstore::DocumentSnapshot &snapshot(int row) const { return rows_.at(row); }
    const QList<docstore::DocumentSnapshot> &snapshots() const { return rows_; }

Q_SIGNALS:
    void storeChanged();
    void countChanged();
    void durumChanged();
    // Every delivered result (also when no row changed), after the rows were updated.
    void guncellendi();

private:
    QPointer<Services> servisler_;
    void restart();
    void apply(const docstore::QuerySnapshot &s);

    QPointer<docstore::DocumentStore> store_;
    std::optional<docstore::Query> query_;
    Subscription sub_;
    QList<docstore::DocumentSnapshot> rows_;
    bool yuklendi_ = false;
    bool hata_ = false;
    QString hataMetni_;
};

} // namespace zuvek::ui
