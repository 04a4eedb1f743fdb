#pragma once
// Registering many devices from a CSV file (`kod,tip,role_sayisi`, the header optional):
// every row goes through the registration form's checks and its registration, one device
// document per row, so a refused row writes nothing. A report lists every row with what
// became of it.

#include <optional>
#include "ui/controller.h"
#include "admin/etiketler.h"
#include "admin/sonuclar.h"
#include "auth/authservice.h"
#include "docstore/documentstore.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QUrl>

namespace zuvek::admin {

// One record of the file: the line it starts on and its fields as written.
struct CsvSatiri {
    int satir = 0;
    QStringList alanlar;
};
// The records of a CSV text (UTF-8, a byte order mark allowed): fields split at commas,
// a field in double quotes may hold commas, line breaks and doubled quotes; blank lines are
// left out, and so is a first record whose first field reads "kod" (the header).
QList<CsvSatiri> csvOku(const QByteArray &metin);

class TopluKayitRaporu : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the report of TopluKayitKontrol")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    // What became of a row.
    enum Durum { Kaydedildi, Kaydedilecek, ZatenVar, Reddedildi };
    Q_ENUM(Durum)
    struct Satir {
        int satir = 0;
        QString kod;   // as checked (trimmed, upper-cased), or as written when refused early
        QString tip;
        Durum durum = Reddedildi;
        AdminSonuc::Kayit sonuc = AdminSonuc::Kayit::Eklendi; // the reason
        QString ek;    // the database's text for a failed row
    };
    enum Roles { SatirRole = Qt::UserRole + 1, KodRole, DurumRole, NedenAnahtariRole, NedenEkRole };

    using QAbstractListModel::QAbstractListModel;
    int count() const { return int(rows_.size()); }
    const QList<Satir> &satirlar() const { return rows_; }
    void ekle(const Satir &s);
    void temizle();

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void countChanged();

private:
    QList<Satir> rows_;
};

// A file is checked first (every row checked and looked up, nothing written: the report
// then says what would become of each row) and registered on confirmation; or, from the
// command line, registered at once (`kuruCalisma` false) or only checked (true).
class TopluKayitKontrol : public ui::Controller {
    Q_OBJECT
    QML_ELEMENT
    // Check and look up every row, write nothing.
    Q_PROPERTY(bool kuruCalisma MEMBER kuruCalisma_ NOTIFY kuruCalismaChanged)
    Q_PROPERTY(bool bitti READ bitti NOTIFY durumChanged)         // a run has ended; its report stays
    // The report is a checked file's, waiting for `onayla` (nothing written yet).
    Q_PROPERTY(bool onizleme READ onizleme NOTIFY durumChanged)
    // There is a checked file with rows to register, and no run in progress.
    Q_PROPERTY(bool onaylanabilir READ onaylanabilir NOTIFY ilerledi)
    // The kind of the summary (MesajTur): a warning when a registration left rows out.
    Q_PROPERTY(zuvek::ui::MesajTur::Tur ozetTuru READ ozetTuru NOTIFY ilerledi)
    Q_PROPERTY(int toplam READ toplam NOTIFY durumChanged)        // rows of the file
    Q_PROPERTY(int islenen READ islenen NOTIFY ilerledi)          // rows done so far
    Q_PROPERTY(int kaydedilen READ kaydedilen NOTIFY ilerledi)
    Q_PROPERTY(int zatenVar READ zatenVar NOTIFY ilerledi)
    Q_PROPERTY(int reddedilen READ reddedilen NOTIFY ilerledi)
    Q_PROPERTY(zuvek::admin::TopluKayitRaporu *rapor READ rapor CONSTANT)
    Q_PROPERTY(bool etiketEtkin READ etiketEtkin NOTIFY ilerledi) // a label sheet can be written
public:
    explicit TopluKayitKontrol(QObject *parent = nullptr);

    bool bitti() const { return bitti_; }
    int toplam() const { return toplam_; }
    int islenen() const { return int(rapor_->count()); }
    int kaydedilen() const { return say(TopluKayitRaporu::Kaydedildi) + say(TopluKayitRaporu::Kaydedilecek); }
    int zatenVar() const { return say(TopluKayitRaporu::ZatenVar); }
    int reddedilen() const { return say(TopluKayitRaporu::Reddedildi); }
    TopluKayitRaporu *rapor() const { return rapor_; }
    bool etiketEtkin() const { return !yukleniyor() && say(TopluKayitRaporu::Kaydedildi) > 0; }
    bool onizleme() const { return onizleme_; }
    bool onaylanabilir() const { return onizleme_ && !yukleniyor() && say(TopluKayitRaporu::Kaydedilecek) > 0; }
    ui::MesajTuru ozetTuru() const;

    // The devices this run registered, in file order (for their labels).
    QList<EtiketBilgisi> kaydedilenler() const;

    // Checks a chosen file: the report shows every row's fate, nothing is written until
    // `onayla`. The previous run's report and labels stay until then.
    Q_INVOKABLE void dosyayiDenetle(const QUrl &dosya);
    QCoro::Task<AdminSonuc::TopluKayit> dosyayiDenetleAsync(QString yol);
    // Registers the checked file's rows as they were read (OnizlemeYok without one).
    Q_INVOKABLE void onayla();
    QCoro::Task<AdminSonuc::TopluKayit> onaylaAsync();
    // Drops the checked file; the report empties.
    Q_INVOKABLE void vazgec();

    // One run over a file, registering or (kuruCalisma) only checking.
    Q_INVOKABLE void dosyadanKaydet(const QUrl &dosya);
    QCoro::Task<AdminSonuc::TopluKayit> dosyadanKaydetAsync(QString yol);
    // The file's contents, as read.
    QCoro::Task<AdminSonuc::TopluKayit> metindenKaydetAsync(QByteArray metin);
    // Stops a run after the row in progress.
    Q_INVOKABLE void durdur() { durdur_ = true; }

    // A label sheet of the devices the last run registered.
    Q_INVOKABLE void etiketleriYaz(const QUrl &dosya);
    AdminSonuc::Etiket etiketleriYaz(const QString &yol);

Q_SIGNALS:
    void kuruCalismaChanged();
    void durumChanged();
    // A row is done (its report line is in `rapor`).
    void ilerledi();

private:
    int say(TopluKayitRaporu::Durum d) const;
    QCoro::Task<AdminSonuc::TopluKayit> calistir(QByteArray metin, bool kuru);
    void sifirla(int toplam);
    // The file's contents; nothing (and the message shown) when it cannot be read.
    std::optional<QByteArray> dosyaMetni(const QString &yol);

    TopluKayitRaporu *rapor_;
    bool kuruCalisma_ = false;
    bool bitti_ = false;
    bool onizleme_ = false;
    QByteArray bekleyen_; // the checked file's contents, registered by `onayla`
    bool durdur_ = false;
    int toplam_ = 0;
    QHash<int, int> sayac_;
};

// The admin panel's bulk registration, one per window: the panel is made anew each time
// its tab is chosen, while a checked file, the report and the label button stay until the
// next file is chosen.
class TopluKayitOturumu : public TopluKayitKontrol {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    explicit TopluKayitOturumu(QObject *parent = nullptr) : TopluKayitKontrol(parent) {}
};

} // namespace zuvek::admin
