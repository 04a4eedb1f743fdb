#pragma once
// The signed-in user's profile as bindable properties, following sign-in changes and
// profile updates.

#include "ui/services.h"
#include "auth/authservice.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QSortFilterProxyModel>

namespace zuvek::ui {

class KullaniciBilgisi : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(zuvek::ui::Services *servisler READ servisler WRITE setServisler NOTIFY degisti)
    Q_PROPERTY(bool girisYapildi READ girisYapildi NOTIFY degisti)
    Q_PROPERTY(QString uid READ uid NOTIFY degisti)
    Q_PROPERTY(QString email READ email NOTIFY degisti)
    Q_PROPERTY(QString adSoyad READ adSoyad NOTIFY degisti)
    Q_PROPERTY(QString foto READ foto NOTIFY degisti)
    Q_PROPERTY(bool dogrulandi READ dogrulandi NOTIFY degisti)
public:
    explicit KullaniciBilgisi(QObject *parent = nullptr);

    auth::AuthService *auth() const { return auth_; }
    void setAuth(auth::AuthService *a);
    // The account service comes from the services handle.
    Services *servisler() const { return servisler_; }
    void setServisler(Services *s)
    {
        servisler_ = s;
        setAuth(s ? s->auth() : nullptr);
    }
    bool girisYapildi() const { return user_.has_value(); }
    QString uid() const { return user_ ? user_->uid : QString(); }
    QString email() const { return user_ ? user_->email : QString(); }
    QString adSoyad() const { return user_ ? user_->displayName : QString(); }
    QString foto() const { return user_ ? user_->photoUrl : QString(); }
    bool dogrulandi() const { return user_ && user_->emailVerified; }

    // Reads the profile again (after a screen changed it).
    Q_INVOKABLE void yenile();

Q_SIGNALS:
    void degisti();

private:
    QPointer<Services> servisler_;
    QPointer<auth::AuthService> auth_;
    QMetaObject::Connection c1_, c2_;
    std::optional<auth::User> user_;
};

// The first `sinir` rows of a list model (the dashboard's three devices). Rows that fall
// out of the first ones leave the view, ending their delegates' subscriptions.
class IlkSatirlar : public QSortFilterProxyModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int sinir READ sinir WRITE setSinir NOTIFY sinirChanged)
public:
    explicit IlkSatirlar(QObject *parent = nullptr);
    int sinir() const { return sinir_; }
    void setSinir(int n);
    void setSourceModel(QAbstractItemModel *model) override;

Q_SIGNALS:
    void sinirChanged();

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    int sinir_ = 3;
};

} // namespace zuvek::ui
