#pragma once
// The signed-in user's device links (owned and shared), live, as rows with the readers'
// defaults applied, and on request each device's live online state: views bind to roles and
// never read document fields.

#include "ui/documentlistmodel.h"

#include <map>
#include <memory>

namespace zuvek::ui {

class BaglantiListesi : public DocumentListModel {
    Q_OBJECT
    QML_ELEMENT
    // The user whose links are listed; empty: none.
    Q_PROPERTY(QString uid READ uid WRITE setUid NOTIFY uidChanged)
    // Also follows each listed device's document live, for the `online` role: one
    // subscription per device, held while its link is listed. Off: every row is offline.
    Q_PROPERTY(bool durumlariIzle READ durumlariIzle WRITE setDurumlariIzle NOTIFY durumlariIzleChanged)
public:
    enum Roles { KodRole = IdRole + 1, IsimRole, TipRole, ErisimRole, SahipRole, TamErisimRole, OnlineRole };

    explicit BaglantiListesi(QObject *parent = nullptr);
    ~BaglantiListesi() override;
    QString uid() const { return uid_; }
    void setUid(const QString &uid);
    bool durumlariIzle() const { return izle_; }
    void setDurumlariIzle(bool on);
    // The row's device is online as its latest document says (offline until the document
    // arrives, when it is missing and after its subscription failed).
    bool online(int row) const;
    // How many rows are online, kept as the devices' states come (not counted row by row).
    int onlineSayisi() const { return onlineSayisi_; }
    // The list is known and, while states are followed, every listed device's state has come
    // (or its subscription failed): what the rows show is the devices' live state.
    bool durumlarBilindi() const;

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void uidChanged();
    void durumlariIzleChanged();
    void onlineSayisiChanged();

private:
    struct Durum;
    void durumlariEsle();
    void durumDegisti(const QString &kod, bool online);
    void onlineSayisiAyarla(int n);

    QString uid_;
    bool izle_ = false;
    std::map<QString, std::unique_ptr<Durum>> durumlar_; // device code -> its live state
    int onlineSayisi_ = 0;
};

} // namespace zuvek::ui
