/*
 * Bulk device registration: splits a CSV text into records, keeps a row-by-row report model, and
 * runs the rows through checking, look-up and writing. `dosyayiDenetleAsync` does a dry run and,
 * if it finishes unstopped, keeps the bytes in `bekleyen_` so `onaylaAsync` can rerun exactly
 * those bytes for real. `dosyadanKaydetAsync` and `metindenKaydetAsync` do a single run whose mode
 * is `kuruCalisma_`. `calistir` resets everything with `sifirla`, then works part by part inside
 * `runOperation`, counting each finished row in `sayac_` by its Durum and appending it to the
 * report.
 */
#include "admin/toplukayit.h"

#include "admin/kayit.h"
#include "admin/adminlogging.h"
#include "ui/operation.h"
#include "data/paths.h"
#include "data/sequences.h"

#include <QFile>
#include <QSet>

#include <deque>

namespace zuvek::admin {

QList<CsvSatiri> csvOku(const QByteArray &bytes)
{
    QString metin = QString::fromUtf8(bytes);
    // The byte order mark is removed, so a header's first field still compares equal to "kod".
    if (metin.startsWith(QChar(0xFEFF)))
        metin.remove(0, 1);
    QList<CsvSatiri> out;
    CsvSatiri kayit;
    QString alan;
    bool tirnakta = false;
    bool alanTirnakli = false;
    int satir = 1;
    kayit.satir = 1;
    auto alaniBitir = [&] {
        kayit.alanlar.append(alan);
        alan.clear();
        alanTirnakli = false;
    };
    auto kaydiBitir = [&] {
        alaniBitir();
        // A blank line leaves one field of white space only; the record is skipped, but the line
        // count still advances past it.
        const bool bos = kayit.alanlar.size() == 1 && kayit.alanlar.first().trimmed().isEmpty();
        if (!bos)
            out.append(kayit);
        kayit = CsvSatiri{};
    };
    for (qsizetype i = 0; i < metin.size(); ++i) {
        const QChar c = metin.at(i);
        if (tirnakta) {
            if (c == QLatin1Char('"')) {
                // Inside quotes, a doubled quote is one literal quote. A single quote closes the
                // quoting, and any characters after it up to the next comma join the same field.
                if (i + 1 < metin.size() && metin.at(i + 1) == QLatin1Char('"')) {
                    alan.append(c);
                    ++i;
                } else {
                    tirnakta = false;
                }
            } else {
                // A line break inside quotes stays in the field but is still counted, so the next
                // record's `satir` is its real line in the file.
                if (c == QLatin1Char('\n'))
                    ++satir;
                alan.append(c);
            }
            continue;
        }
        // A quote opens quoting only at a field's start. Elsewhere, including after a closed
        // quoted field, it is kept as an ordinary character.
        if (c == QLatin1Char('"') && alan.trimmed().isEmpty() && !alanTirnakli) {
            // A quoted field (white space before the opening quote is dropped).
            alan.clear();
            tirnakta = true;
            alanTirnakli = true;
        } else if (c == QLatin1Char(',')) {
            alaniBitir();
        } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            // CR LF counts as one break and a lone CR also ends a record, so files saved with
            // either line ending number their lines alike.
            if (c == QLatin1Char('\r') && i + 1 < metin.size() && metin.at(i + 1) == QLatin1Char('\n'))
                ++i;
            kaydiBitir();
            kayit.satir = ++satir;
        } else {
            alan.append(c);
        }
    }
    // Keeps a last record that has no trailing line break. `alanTirnakli` also catches a final
    // `""` field, which leaves `alan` empty.
    if (!alan.isEmpty() || !kayit.alanlar.isEmpty() || alanTirnakli)
        kaydiBitir();
    // Only the first kept record can be taken as the header. Every kept record has at least one
    // field, because `alaniBitir` always appends one.
    if (!out.isEmpty() && out.first().alanlar.first().trimmed().compare(QLatin1String("kod"), Qt::CaseInsensitive) == 0)
        out.removeFirst();
    return out;
}

// ---- the report ---------------------------------------------------------------------------

void TopluKayitRaporu::ekle(const Satir &s)
{
    // Appending at the end with begin/endInsertRows lets views add one row instead of reloading
    // the whole list.
    const int n = int(rows_.size());
    beginInsertRows({}, n, n);
    rows_.append(s);
    endInsertRows();
    Q_EMIT countChanged();
}

void TopluKayitRaporu::temizle()
{
    // Clearing an already empty report emits neither a reset nor `countChanged`.
    if (rows_.isEmpty())
        return;
    beginResetModel();
    rows_.clear();
    endResetModel();
    Q_EMIT countChanged();
}

int TopluKayitRaporu::rowCount(const QModelIndex &parent) const
{
    // A flat list: any valid parent has no children.
    return parent.isValid() ? 0 : count();
}

QVariant TopluKayitRaporu::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rows_.size())
        return {};
    const Satir &s = rows_[index.row()];
    switch (role) {
    case SatirRole: return s.satir;
    case KodRole: return s.kod;
    case DurumRole: return int(s.durum);
    // A reason key is given only for rows that will not register. For example, a ZatenVar row
    // yields "kod_zaten_var", taken from the same `mesaj` overload the registration form uses.
    case NedenAnahtariRole: return s.durum == Kaydedildi || s.durum == Kaydedilecek ? QString() : mesaj(s.sonuc, s.ek).anahtar;
    case NedenEkRole: return s.ek;
    default: return {};
    }
}

QHash<int, QByteArray> TopluKayitRaporu::roleNames() const
{
    return {{SatirRole, "satir"}, {KodRole, "kod"}, {DurumRole, "durum"}, {NedenAnahtariRole, "nedenAnahtari"}, {NedenEkRole, "nedenEk"}};
}

// ---- the run ------------------------------------------------------------------------------

TopluKayitKontrol::TopluKayitKontrol(QObject *parent) : ui::Controller(parent), rapor_(new TopluKayitRaporu(this))
{
    // The run's state and the label button follow the busy flag.
    connect(this, &ui::Controller::yukleniyorChanged, this, &TopluKayitKontrol::durumChanged);
    connect(this, &ui::Controller::yukleniyorChanged, this, &TopluKayitKontrol::ilerledi);
}

int TopluKayitKontrol::say(TopluKayitRaporu::Durum d) const
{
    // A Durum never counted is missing from `sayac_`, and `value` then returns 0.
    return sayac_.value(int(d));
}

QList<EtiketBilgisi> TopluKayitKontrol::kaydedilenler() const
{
    QList<EtiketBilgisi> out;
    // Only Kaydedildi rows count, not Kaydedilecek, so a dry run or a check yields no labels.
    for (const TopluKayitRaporu::Satir &s : rapor_->satirlar())
        if (s.durum == TopluKayitRaporu::Kaydedildi)
            out.append({s.kod, s.tip});
    return out;
}

ui::MesajTuru TopluKayitKontrol::ozetTuru() const
{
    // Uses the summary's own rule: a warning when any row already existed or was refused.
    return topluKayitOzeti(kaydedilen(), zatenVar(), reddedilen()).tur;
}

namespace {

QString yerelYol(const QUrl &dosya)
{
    return dosya.isLocalFile() ? dosya.toLocalFile() : dosya.toString();
}

} // namespace

std::optional<QByteArray> TopluKayitKontrol::dosyaMetni(const QString &yol)
{
    QFile f(yol);
    // The message is shown here, so the async callers only have to return DosyaOkunamadi.
    if (!f.open(QIODevice::ReadOnly)) {
        bildir(mesaj(AdminSonuc::TopluKayit::DosyaOkunamadi, f.errorString()));
        return std::nullopt;
    }
    return f.readAll();
}

void TopluKayitKontrol::dosyayiDenetle(const QUrl &dosya)
{
    dosyayiDenetleAsync(yerelYol(dosya));
}

QCoro::Task<AdminSonuc::TopluKayit> TopluKayitKontrol::dosyayiDenetleAsync(QString yol)
{
    // Refuses before reading the file, so nothing is read while a run is going; `calistir` checks
    // the busy flag again.
    if (yukleniyor())
        co_return AdminSonuc::TopluKayit::Mesgul;
    const std::optional<QByteArray> dosya = dosyaMetni(yol);
    if (!dosya)
        co_return AdminSonuc::TopluKayit::DosyaOkunamadi;
    const QByteArray metin = *dosya;
    // The object may be destroyed during the await; the state below is written only if it still
    // exists.
    const QPointer<TopluKayitKontrol> self(this);
    const AdminSonuc::TopluKayit sonuc = co_await calistir(metin, true);
    // A check stopped half-way has not shown every row: nothing to confirm.
    if (self && sonuc == AdminSonuc::TopluKayit::Bitti && !durdur_) {
        // The exact bytes checked are kept, so the confirmation registers what the report showed
        // and never reads the file again.
        bekleyen_ = metin;
        onizleme_ = true;
        Q_EMIT durumChanged();
        Q_EMIT ilerledi();
    }
    co_return sonuc;
}

void TopluKayitKontrol::onayla()
{
    onaylaAsync();
}

QCoro::Task<AdminSonuc::TopluKayit> TopluKayitKontrol::onaylaAsync()
{
    if (yukleniyor())
        co_return AdminSonuc::TopluKayit::Mesgul;
    if (!onizleme_)
        co_return AdminSonuc::TopluKayit::OnizlemeYok;
    // A copy is needed because `calistir`'s `sifirla` clears `bekleyen_` and `onizleme_` before
    // the rows are processed.
    const QByteArray metin = bekleyen_;
    const AdminSonuc::TopluKayit sonuc = co_await calistir(metin, false);
    co_return sonuc;
}

void TopluKayitKontrol::vazgec()
{
    // Ignored while a run is going. Otherwise it empties the report and counts, drops the pending
    // bytes and sets `toplam` to 0.
    if (yukleniyor())
        return;
    sifirla(0);
    Q_EMIT ilerledi();
}

void TopluKayitKontrol::sifirla(int toplam)
{
    rapor_->temizle();
    sayac_.clear();
    bitti_ = false;
    // Clears a stop request left from an earlier run, so it cannot cut the new one short.
    durdur_ = false;
    onizleme_ = false;
    bekleyen_.clear();
    toplam_ = toplam;
    Q_EMIT durumChanged();
}

void TopluKayitKontrol::dosyadanKaydet(const QUrl &dosya)
{
    dosyadanKaydetAsync(yerelYol(dosya));
}

QCoro::Task<AdminSonuc::TopluKayit> TopluKayitKontrol::dosyadanKaydetAsync(QString yol)
{
    if (yukleniyor())
        co_return AdminSonuc::TopluKayit::Mesgul;
    const std::optional<QByteArray> dosya = dosyaMetni(yol);
    if (!dosya)
        co_return AdminSonuc::TopluKayit::DosyaOkunamadi;
    const QByteArray metin = *dosya;
    // One run whose mode is the `kuruCalisma` property: it writes when false and only checks when
    // true.
    const AdminSonuc::TopluKayit sonuc = co_await calistir(metin, kuruCalisma_);
    co_return sonuc;
}

QCoro::Task<AdminSonuc::TopluKayit> TopluKayitKontrol::metindenKaydetAsync(QByteArray metin)
{
    const AdminSonuc::TopluKayit sonuc = co_await calistir(std::move(metin), kuruCalisma_);
    co_return sonuc;
}

QCoro::Task<AdminSonuc::TopluKayit> TopluKayitKontrol::calistir(QByteArray metin, bool kuru)
{
    // The services check comes before the busy check, so a controller with no services always
    // answers Kurulmadi.
    if (!servisler() || !store() || !auth())
        co_return AdminSonuc::TopluKayit::Kurulmadi;
    if (yukleniyor())
        co_return AdminSonuc::TopluKayit::Mesgul;
    const QList<CsvSatiri> satirlar = csvOku(metin);
    // `toplam` counts the records after blank lines and the header have been dropped.
    sifirla(int(satirlar.size()));

    const QPointer<TopluKayitKontrol> self(this);
    // The store is held weakly. After each await the loop checks `self` and `store` again and ends
    // with Mesgul if either is gone.
    QPointer<docstore::DocumentStore> store = this->store();
    using O = ui::Outcome<AdminSonuc::TopluKayit>;
    auto islem = ui::runOperation<AdminSonuc::TopluKayit>(
        this, {.name = "bulk registration", .category = &lcAdmin, .adminOnly = true, .messageWhenGone = false},
        [self, store, kuru, satirlar]() -> QCoro::Task<O> {
            // The file goes in parts of at most kMaxBatchWrites rows to register: every row of
            // a part is checked and looked up first (the look-ups all under way at once), then
            // the part's new devices are written in one batch. A refused batch is written row by
            // row, so that each row still stands or falls on its own.
            struct Satir {
                TopluKayitRaporu::Satir rapor;
                Denetim denetim;
                std::optional<QCoro::Task<AdminSonuc::Kayit>> arama; // the look-up under way
                QString hata;
            };
            // For example, a file listing ZUVEK-1 twice looks up only the first row. The second
            // gets no look-up, keeps the ZatenVar default below, and is reported as already there
            // even in a dry run.
            QSet<QString> gorulen; // codes of earlier rows (a dry run writes none of them)
            qsizetype sira = 0;
            while (sira < satirlar.size()) {
                if (!self || !store)
                    co_return O(AdminSonuc::TopluKayit::Mesgul);
                // A stop request is checked once per part, before that part's rows are read.
                if (self->durdur_)
                    break;
                // `emplace_back` on a deque never moves earlier elements, so the `&satir.hata`
                // pointers handed to look-ups stay valid.
                std::deque<Satir> parca; // stable places: a look-up writes into its row's `hata`
                int aranan = 0;
                // Only rows that start a look-up count toward the limit. A part can therefore hold
                // more rows than `kMaxBatchWrites`, while its writes never exceed it.
                for (; sira < satirlar.size() && aranan < docstore::kMaxBatchWrites; ++sira) {
                    const CsvSatiri &csv = satirlar[sira];
                    Satir &satir = parca.emplace_back();
                    satir.rapor.satir = csv.satir;
                    satir.rapor.kod = csv.alanlar.value(0).trimmed();
                    // A row with one column, or with four or more, is refused; its reported code
                    // is the first field trimmed, as written.
                    if (csv.alanlar.size() < 2 || csv.alanlar.size() > 3) {
                        satir.denetim.sonuc = AdminSonuc::Kayit::SatirBicimi;
                    } else {
                        // A row with two columns leaves the relay count empty, as an emptied form field.
                        satir.denetim = denetle(csv.alanlar[0], csv.alanlar[1], csv.alanlar.value(2));
                        // Once checked, the row reports the normalized code instead of the raw
                        // field.
                        if (!satir.denetim.form.kod.isEmpty())
                            satir.rapor.kod = satir.denetim.form.kod;
                        satir.rapor.tip = satir.denetim.form.tip;
                    }
                    // A refused row starts no look-up and is not added to `gorulen`, so a later
                    // valid row with the same code is still looked up.
                    if (!satir.denetim.gecti())
                        continue;
                    // An earlier row of the file has the code: it is there, or will be.
                    if (!gorulen.contains(satir.denetim.form.kod)) {
                        satir.arama.emplace(kayitDenetle(*store, satir.denetim.form, &satir.hata));
                        ++aranan;
                    }
                    gorulen.insert(satir.denetim.form.kod);
                }

                QList<docstore::Write> yazilacak;
                // The look-ups all started in the loop above; they are awaited here in row order,
                // so the report keeps the file's order.
                for (Satir &satir : parca) {
                    if (!satir.denetim.gecti()) {
                        satir.rapor.sonuc = satir.denetim.sonuc;
                        satir.rapor.durum = TopluKayitRaporu::Reddedildi;
                        continue;
                    }
                    // ZatenVar is the default for rows that had no look-up, that is, rows
                    // repeating an earlier code.
                    AdminSonuc::Kayit s = AdminSonuc::Kayit::ZatenVar;
                    if (satir.arama)
                        s = co_await std::move(*satir.arama);
                    satir.arama.reset();
                    satir.rapor.sonuc = s;
                    satir.rapor.ek = satir.hata;
                    // An Eklendi look-up means the code is free. The row becomes Kaydedilecek, and
                    // a dry run leaves it that way; `kaydedilen()` counts both states.
                    satir.rapor.durum = s == AdminSonuc::Kayit::Eklendi    ? TopluKayitRaporu::Kaydedilecek
                                      : s == AdminSonuc::Kayit::ZatenVar ? TopluKayitRaporu::ZatenVar
                                                                         : TopluKayitRaporu::Reddedildi;
                    // Only a writing run collects the part's new devices for the batch.
                    if (!kuru && s == AdminSonuc::Kayit::Eklendi)
                        yazilacak.append(data::registrationWrite(satir.denetim.form.kod, satir.denetim.form.tip,
                                                                 satir.denetim.form.roleSayisi));
                }
                if (!self || !store)
                    co_return O(AdminSonuc::TopluKayit::Mesgul);

                if (!yazilacak.isEmpty()) {
                    bool yazildi = true;
                    // If the batch throws StoreError, no row of the part is marked written. Each
                    // row is then registered on its own through `kaydet`, which reports its own
                    // outcome.
                    try {
                        co_await store->commit(yazilacak);
                    } catch (const docstore::StoreError &e) {
                        qCInfo(lcAdmin) << "bulk registration: a batch of" << yazilacak.size()
                                        << "devices was refused, registering them one by one:" << e.message();
                        yazildi = false;
                    }
                    for (Satir &satir : parca) {
                        if (satir.rapor.durum != TopluKayitRaporu::Kaydedilecek)
                            continue;
                        if (!yazildi) {
                            if (!store)
                                co_return O(AdminSonuc::TopluKayit::Mesgul);
                            QString hata;
                            const AdminSonuc::Kayit s = co_await kaydet(*store, satir.denetim.form, &hata);
                            satir.rapor.sonuc = s;
                            satir.rapor.ek = hata;
                            satir.rapor.durum = s == AdminSonuc::Kayit::Eklendi    ? TopluKayitRaporu::Kaydedildi
                                              : s == AdminSonuc::Kayit::ZatenVar ? TopluKayitRaporu::ZatenVar
                                                                                 : TopluKayitRaporu::Reddedildi;
                        } else {
                            // After a successful commit, every Kaydedilecek row of the part
                            // becomes Kaydedildi.
                            satir.rapor.durum = TopluKayitRaporu::Kaydedildi;
                        }
                    }
                }
                if (!self)
                    co_return O(AdminSonuc::TopluKayit::Mesgul);
                // Counts and report lines are updated only once the whole part is settled, so
                // `ilerledi` fires in a burst at the end of each part.
                for (const Satir &satir : parca) {
                    ++self->sayac_[int(satir.rapor.durum)];
                    self->rapor_->ekle(satir.rapor);
                    Q_EMIT self->ilerledi();
                }
            }
            // A run stopped by `durdur_` also ends as Bitti; `dosyayiDenetleAsync` tells the two
            // cases apart by checking `durdur_`.
            co_return O(AdminSonuc::TopluKayit::Bitti);
        },
        [this, kuru](const O &o) {
            // `bitti_` marks that a run has ended; it stays set until the next `sifirla`.
            bitti_ = true;
            // A run that wrote says what it did; a check's report speaks for itself.
            if (!kuru && o.value == AdminSonuc::TopluKayit::Bitti)
                bildir(topluKayitOzeti(kaydedilen(), zatenVar(), reddedilen()));
        });
    // Awaited on its own: no temporaries of the call live across the await.
    const auto sonuc = co_await std::move(islem);
    co_return sonuc.value;
}

void TopluKayitKontrol::etiketleriYaz(const QUrl &dosya)
{
    // Uses the same URL rule as `yerelYol`: a local path when there is one, the URL's text
    // otherwise.
    etiketleriYaz(dosya.isLocalFile() ? dosya.toLocalFile() : dosya.toString());
}

AdminSonuc::Etiket TopluKayitKontrol::etiketleriYaz(const QString &yol)
{
    // Only rows marked Kaydedildi get labels, so after a check or a dry run the outcome is
    // CihazYok.
    const QList<EtiketBilgisi> etiketler = kaydedilenler();
    QString hata;
    // An empty list returns CihazYok without writing any file. Otherwise the return value of
    // `etiketSayfasiYaz` decides, and the error text it fills in becomes the message's `ek`.
    const AdminSonuc::Etiket sonuc = etiketler.isEmpty()                       ? AdminSonuc::Etiket::CihazYok
                              : etiketSayfasiYaz(yol, etiketler, &hata) ? AdminSonuc::Etiket::Yazildi
                                                                         : AdminSonuc::Etiket::DosyaYazilamadi;
    bildir(mesaj(sonuc, hata));
    return sonuc;
}

} // namespace zuvek::admin
