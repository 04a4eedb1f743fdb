#pragma once
// The signed-in user's notifications, live, newest first (a notification without `tarih`
// is not listed), as rows the notifications screen draws: the title in the reader's
// language for invitations, the state, the label of an answered invitation, and whether a
// waiting invitation was found no longer valid when it was accepted.

#include "ui/appayarlari.h"
#include "ui/documentlistmodel.h"

#include <QSet>

namespace zuvek::sharing {

class BildirimListesi : public ui::DocumentListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString uid READ uid WRITE setUid NOTIFY uidChanged)
public:
    enum Roles {
        DavetRole = IdRole + 1, // a device invitation
        BaslikRole,             // invitations: the reader's translation; others: the stored title
        MesajRole,
        OkunduRole,
        DurumRole,              // "bekliyor", "kabul_edildi" or "reddedildi", as shown
        BekliyorRole,           // an invitation waiting for an answer: the two buttons
        KabulEdildiRole,        // an accepted invitation (else an answered one is declined)
        EtiketRole,             // the label of an answered invitation; empty otherwise
        GecersizRole,           // a waiting invitation that can no longer be accepted: only dismissed
    };

    explicit BildirimListesi(QObject *parent = nullptr);
    QString uid() const { return uid_; }
    void setUid(const QString &uid);
    ui::AppAyarlari *ayarlar() const { return ayarlar_; }
    void setAyarlar(ui::AppAyarlari *a);
    // The store and the reader's language (a change of language retitles every row).
    void setServisler(ui::Services *s) override;

    // The row with this document id; nullptr when it is not listed.
    const docstore::DocumentSnapshot *bul(const QString &id) const;
    // Marks the invitation `id` as one that can no longer be accepted (an acceptance found
    // it so), for as long as this list lives and the invitation waits.
    void gecersizIsaretle(const QString &id);

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void uidChanged();
    void ayarlarChanged();

private:
    QString metin(const QString &key) const;

    QString uid_;
    QSet<QString> gecersiz_;
    QPointer<ui::AppAyarlari> ayarlar_;
    Subscription dilAboneligi_;
};

} // namespace zuvek::sharing
