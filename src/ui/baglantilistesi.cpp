/*
 * Lists the user's device links from the base model's live query. While following is on, it also
 * keeps one device-document subscription for each distinct code the rows name. Row updates, model
 * resets and store swaps all rerun durumlariEsle, which rebuilds the code-to-rows map, drops the
 * states of codes no longer listed and subscribes to new ones. A device's state change adjusts the
 * online count by that device's number of rows, then reports OnlineRole for those rows alone.
 */
#include "ui/baglantilistesi.h"

#include "data/device.h"
#include "data/link.h"
#include "data/paths.h"
#include "ui/uilogging.h"

#include <algorithm>

namespace zuvek::ui {

// One device's live state, owned through unique_ptr in durumlar_, so erasing the entry also drops
// its Subscription.
struct BaglantiListesi::Durum {
    Subscription sub;
    bool online = false;
    bool bilindi = false; // its first state came, or its subscription failed
    QList<int> satirlar;  // the rows that name the device
};

BaglantiListesi::BaglantiListesi(QObject *parent) : DocumentListModel(parent)
{
    connect(this, &DocumentListModel::guncellendi, this, &BaglantiListesi::durumlariEsle);
    // A reset can renumber every row, so the stored row lists must be rebuilt.
    connect(this, &QAbstractItemModel::modelReset, this, &BaglantiListesi::durumlariEsle);
    connect(this, &DocumentListModel::storeChanged, this, [this] {
        durumlar_.clear(); // they followed the previous store
        durumlariEsle();
    });
}

BaglantiListesi::~BaglantiListesi() = default;

void BaglantiListesi::setDurumlariIzle(bool on)
{
    if (izle_ == on)
        return;
    izle_ = on;
    Q_EMIT durumlariIzleChanged();
    durumlariEsle();
}

// Holds one subscription for each device the rows name, and none other; notes which rows
// name each device, so that a device's change touches its rows alone. Runs after every
// change of the rows.
void BaglantiListesi::durumlariEsle()
{
    // This stays empty when following is off or there is no store, so the loop below erases every
    // state and the count falls to zero.
    std::map<QString, QList<int>> satirlar;
    if (izle_ && store()) {
        for (int row = 0; row < count(); ++row) {
            const QString kod = data::readLink(snapshot(row)).kod;
            // A code that cannot name a document gets no subscription, so its rows always read
            // offline.
            if (data::isDocumentId(kod))
                satirlar[kod].append(row);
        }
    }
    for (auto it = durumlar_.begin(); it != durumlar_.end();) {
        if (satirlar.count(it->first))
            ++it;
        else
            it = durumlar_.erase(it);
    }
    // A device already followed keeps its subscription and only takes its new rows; a code listed
    // in rows 0 and 3 shares one subscription.
    for (auto &[kod, rows] : satirlar) {
        auto &durum = durumlar_[kod];
        if (durum) {
            durum->satirlar = std::move(rows);
            continue;
        }
        durum = std::make_unique<Durum>();
        durum->satirlar = std::move(rows);
        // The handlers pass the code rather than a Durum pointer, so a report for an erased entry
        // finds nothing in durumDegisti and is dropped.
        durum->sub = store()->listen(
            data::deviceDoc(kod), [this, kod](const docstore::DocumentSnapshot &s) { durumDegisti(kod, data::isOnline(s)); },
            [this, kod](const docstore::StoreError &e) {
                qCWarning(lcUi) << "device" << kod << "failed:" << e.message();
                durumDegisti(kod, false); // shown offline from here on
            });
    }
    // This is recounted from scratch because rows may have moved or left; a device online in rows
    // 0 and 3 adds 2.
    int n = 0;
    for (const auto &[kod, durum] : durumlar_)
        n += durum->online ? int(durum->satirlar.size()) : 0;
    onlineSayisiAyarla(n);
}

void BaglantiListesi::durumDegisti(const QString &kod, bool online)
{
    const auto it = durumlar_.find(kod);
    if (it == durumlar_.end())
        return;
    Durum &durum = *it->second;
    // A first report counts as known even when it repeats the default offline.
    durum.bilindi = true;
    if (durum.online == online)
        return;
    durum.online = online;
    // The count first: whoever hears of a row's change finds it counted.
    onlineSayisiAyarla(onlineSayisi_ + (online ? 1 : -1) * int(durum.satirlar.size()));
    for (int row : std::as_const(durum.satirlar))
        Q_EMIT dataChanged(index(row), index(row), {OnlineRole});
}

void BaglantiListesi::onlineSayisiAyarla(int n)
{
    if (onlineSayisi_ == n)
        return;
    onlineSayisi_ = n;
    Q_EMIT onlineSayisiChanged();
}

bool BaglantiListesi::online(int row) const
{
    if (row < 0 || row >= count())
        return false;
    // The code is looked up again from the row, so a row whose code has no state reads offline.
    const auto it = durumlar_.find(data::readLink(snapshot(row)).kod);
    return it != durumlar_.end() && it->second->online;
}

bool BaglantiListesi::durumlarBilindi() const
{
    // After a failure nothing more will come, so waiting on states ends.
    if (hata())
        return true;
    if (!yuklendi())
        return false;
    // When following is off, durumlar_ is empty and this is true once the list has loaded.
    return std::all_of(durumlar_.begin(), durumlar_.end(), [](const auto &d) { return d.second->bilindi; });
}

void BaglantiListesi::setUid(const QString &uid)
{
    if (uid_ == uid)
        return;
    uid_ = uid;
    Q_EMIT uidChanged();
    // An id that cannot name a document lists nothing.
    if (data::isDocumentId(uid))
        setQuery(docstore::Query(data::linksCol(uid)));
    else
        setQuery(std::nullopt);
}

QVariant BaglantiListesi::data(const QModelIndex &index, int role) const
{
    // Roles up to IdRole belong to the base model.
    if (role <= IdRole)
        return DocumentListModel::data(index, role);
    if (!index.isValid() || index.row() >= count())
        return {};
    const data::DeviceLink link = data::readLink(snapshot(index.row()));
    switch (role) {
    case KodRole: return link.kod;
    case IsimRole: return link.isim;
    case TipRole: return link.tip;
    case ErisimRole: return link.erisim;
    case SahipRole: return link.sahip;
    case TamErisimRole: return link.tamErisim();
    case OnlineRole: return online(index.row());
    default: return {};
    }
}

QHash<int, QByteArray> BaglantiListesi::roleNames() const
{
    QHash<int, QByteArray> roles = DocumentListModel::roleNames();
    roles.insert({{KodRole, "kod"}, {IsimRole, "isim"}, {TipRole, "tip"}, {ErisimRole, "erisim"},
                  {SahipRole, "sahip"}, {TamErisimRole, "tamErisim"}, {OnlineRole, "online"}});
    return roles;
}

} // namespace zuvek::ui
