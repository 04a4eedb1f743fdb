#pragma once
// The user profiles of the administrators' list, live and newest first, filtered as the
// search text is typed. Each row keeps its name and e-mail address in the search's form from the
// moment it arrives or changes, so a keystroke only compares texts. Both a keystroke and a
// changed profile update the rows in place: rows leave and enter in ranges, a changed
// profile is one changed row, and the view keeps every other delegate. A result that
// carries its steps from the last one is applied step by step, so a changed profile costs
// its own row, not a comparison of every profile listed.

#include "ui/services.h"
#include "data/profile.h"
#include "docstore/documentstore.h"
#include "ui/keyedlistmodel.h"

#include <QPointer>
#include <QQmlEngine>
#include <memory>

namespace zuvek::admin {

// The form in which the search compares texts, whatever the language: lower case by the
// Unicode default mapping (a word-final "Σ" becomes "ς"), with the Turkish İ, I, ı and i
// as one letter, so that "DENİZ" finds "Deniz" and "IŞIL" finds "ışıl".
QString aramaBicimi(const QString &text);

class KullaniciListesi : public ui::KeyedListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(zuvek::ui::Services *servisler READ servisler WRITE setServisler NOTIFY storeChanged)
    // The search text as typed; kept in the search's form, not trimmed.
    Q_PROPERTY(QString arama READ arama WRITE setArama NOTIFY aramaChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)    // rows shown (passing the search)
    Q_PROPERTY(int toplam READ toplam NOTIFY countChanged)  // profiles listed
    Q_PROPERTY(bool yuklendi READ yuklendi NOTIFY durumChanged) // first result arrived
    Q_PROPERTY(bool hata READ hata NOTIFY durumChanged)         // the subscription failed
    Q_PROPERTY(QString hataMetni READ hataMetni NOTIFY durumChanged) // the failure's own text
public:
    enum Roles {
        UidRole = Qt::UserRole + 1,
        AdRole,       // the name as shown: `ad`, or "İsimsiz" when absent
        EpostaRole,   // `email`, empty when absent
        RolRole,      // `rol`, "user" when absent
        YoneticiRole, // `isAdmin` true
        HarfRole,     // the avatar letter
    };

    explicit KullaniciListesi(QObject *parent = nullptr);
    ~KullaniciListesi() override;

    docstore::DocumentStore *store() const { return store_; }
    void setStore(docstore::DocumentStore *s);
    // The store comes from the services handle.
    ui::Services *servisler() const { return servisler_; }
    void setServisler(ui::Services *s)
    {
        servisler_ = s;
        setStore(s ? s->store() : nullptr);
    }
    QString arama() const { return arama_; }
    void setArama(const QString &typed);

    int count() const;
    int toplam() const { return int(tum_.size()); }
    bool yuklendi() const { return yuklendi_; }
    bool hata() const { return hata_; }
    QString hataMetni() const { return hataMetni_; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // A query result as the subscription delivers it (the profiles, newest first).
    void uygula(const docstore::QuerySnapshot &s);
    // The profile shown in a row.
    const data::UserProfile &profil(int row) const;

Q_SIGNALS:
    void storeChanged();
    void aramaChanged();
    void countChanged();
    void durumChanged();

private:
    QPointer<ui::Services> servisler_;
    struct Satir;
    using SatirPtr = std::shared_ptr<Satir>;

    void restart();
    bool gecer(const Satir &s) const;
    // Applies a result's steps to the listed profiles and the rows shown; false when the
    // steps do not lead to the result (the lists consistent as far as it got).
    bool adimlariUygula(const docstore::QuerySnapshot &s);
    // Compares a whole result with the profiles listed.
    void karsilastir(const docstore::QuerySnapshot &s);
    // The shown row of the listed profile at `i`, or where it would be shown: the profiles
    // shown before it.
    int gorunenSira(qsizetype i) const;
    Satir *satir(int row) const;
    void yenidenSuz();

    QPointer<docstore::DocumentStore> store_;
    Subscription sub_;
    QString arama_;
    bool yuklendi_ = false;
    bool hata_ = false;
    QString hataMetni_;

    // Every listed profile, in query order.
    QList<SatirPtr> tum_;
    QHash<QString, SatirPtr> uidle_;
    // The rows shown: normally all of `on_`. While a new search text is applied the rows
    // are the first `onN_` of `on_` followed by `arka_` from `arkaBas_`, so that every
    // range that leaves or enters is reported against rows that are still consistent,
    // and the whole pass moves each row once.
    QList<Satir *> on_;
    qsizetype onN_ = 0;
    QList<Satir *> arka_;
    qsizetype arkaBas_ = 0;
    bool gecis_ = false; // a new search text is being applied
};

} // namespace zuvek::admin
