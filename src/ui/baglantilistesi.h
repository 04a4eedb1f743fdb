#pragma once
// The signed-in user's device links (owned and shared), live, as rows with the readers'
// defaults applied: views bind to roles and never read document fields.

#include "ui/documentlistmodel.h"

namespace zuvek::ui {

class BaglantiListesi : public DocumentListModel {
    Q_OBJECT
    QML_ELEMENT
    // The user whose links are listed; empty: none.
    Q_PROPERTY(QString uid READ uid WRITE setUid NOTIFY uidChanged)
public:
    enum Roles { KodRole = IdRole + 1, IsimRole, TipRole, ErisimRole, SahipRole, TamErisimRole };

    explicit BaglantiListesi(QObject *parent = nullptr);
    QString uid() const { return uid_; }
    void setUid(const QString &uid);

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void uidChanged();

private:
    QString uid_;
};

} // namespace zuvek::ui
