/*
 * KullaniciBilgisi keeps a copy of the auth service's current user and reloads it whenever that
 * service reports a sign-in or user change, then emits degisti so every bound property updates
 * together. IlkSatirlar passes through only the first sinir_ source rows, and filters again
 * whenever the source inserts, removes or moves rows.
 */
#include "ui/kullanicibilgisi.h"

namespace zuvek::ui {

KullaniciBilgisi::KullaniciBilgisi(QObject *parent) : QObject(parent) {}

void KullaniciBilgisi::setAuth(auth::AuthService *a)
{
    if (auth_ == a)
        return;
    // Both old connections are dropped before rebinding, so a replaced service can no longer call
    // yenile.
    disconnect(c1_);
    disconnect(c2_);
    auth_ = a;
    if (auth_) {
        c1_ = connect(auth_, &auth::AuthService::authStateChanged, this, &KullaniciBilgisi::yenile);
        c2_ = connect(auth_, &auth::AuthService::userChanged, this, &KullaniciBilgisi::yenile);
    }
    // This also runs when a is null, which clears the cached user and shows bindings a signed-out
    // state.
    yenile();
}

void KullaniciBilgisi::yenile()
{
    // If the service is null or has been destroyed (the QPointer reads null), there is no user, so
    // girisYapildi reads false.
    user_ = auth_ ? auth_->currentUser() : std::nullopt;
    Q_EMIT degisti();
}

IlkSatirlar::IlkSatirlar(QObject *parent) : QSortFilterProxyModel(parent) {}

void IlkSatirlar::setSinir(int n)
{
    if (sinir_ == n)
        return;
    sinir_ = n;
    invalidateFilter();
    Q_EMIT sinirChanged();
}

void IlkSatirlar::setSourceModel(QAbstractItemModel *model)
{
    // This removes every connection from the old source to this proxy, including the refilter
    // lambdas, so a replaced model stops triggering refilters.
    if (sourceModel())
        disconnect(sourceModel(), nullptr, this, nullptr);
    QSortFilterProxyModel::setSourceModel(model);
    if (!model)
        return;
    // A row inserted, removed or moved in front shifts which rows are the first ones.
    auto refilter = [this] { invalidateFilter(); };
    connect(model, &QAbstractItemModel::rowsInserted, this, refilter);
    connect(model, &QAbstractItemModel::rowsRemoved, this, refilter);
    connect(model, &QAbstractItemModel::rowsMoved, this, refilter);
}

bool IlkSatirlar::filterAcceptsRow(int sourceRow, const QModelIndex &) const
{
    // For example, with sinir_ at 3, source rows 0 to 2 pass and row 3 onward is hidden; a sinir_
    // of 0 or less hides every row.
    return sourceRow < sinir_;
}

} // namespace zuvek::ui
