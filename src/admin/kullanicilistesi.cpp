#include "admin/kullanicilistesi.h"

#include "admin/adminlogging.h"

#include "data/paths.h"
#include "ui/avatar.h"

namespace zuvek::admin {

using namespace docstore;

// ---- texts ------------------------------------------------------------------------------

namespace {

constexpr char32_t kBuyukSigma = 0x03A3;
constexpr char32_t kSonSigma = 0x03C2;
constexpr char16_t kNoktaliBuyukI = 0x0130;   // İ
constexpr char16_t kNoktasizKucukI = 0x0131;  // ı

bool harfDurumlu(char32_t c)
{
    return QChar::isLower(c) || QChar::isUpper(c) || QChar::isTitleCase(c);
}

// Characters that do not break a word for the final-sigma rule: marks, format characters,
// modifier letters and symbols, and the apostrophes and points inside words.
bool harfDurumunaBakilmaz(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_Enclosing:
    case QChar::Other_Format:
    case QChar::Letter_Modifier:
    case QChar::Symbol_Modifier:
        return true;
    default:
        break;
    }
    switch (c) {
    case 0x0027: case 0x002E: case 0x003A: case 0x00B7: case 0x0387: case 0x05F4: case 0x2018:
    case 0x2019: case 0x2024: case 0x2027: case 0xFE13: case 0xFE52: case 0xFE55: case 0xFF07:
    case 0xFF0E: case 0xFF1A:
        return true;
    default:
        return false;
    }
}

// A capital sigma that ends a word: a cased letter before it, none after it (characters
// that do not count for case skipped on both sides).
bool sonSigma(const QList<uint> &cp, qsizetype i)
{
    qsizetype j = i - 1;
    while (j >= 0 && harfDurumunaBakilmaz(cp[j]))
        --j;
    if (j < 0 || !harfDurumlu(cp[j]))
        return false;
    j = i + 1;
    while (j < cp.size() && harfDurumunaBakilmaz(cp[j]))
        ++j;
    return j == cp.size() || !harfDurumlu(cp[j]);
}

} // namespace

QString aramaBicimi(const QString &typed)
{
    // The dotted capital İ and the dotless ı become a plain i before lower-casing, and the
    // plain capital I lower-cases to i by itself: the four are one letter for the search.
    QString text = typed;
    for (QChar &c : text) {
        if (c.unicode() == kNoktaliBuyukI || c.unicode() == kNoktasizKucukI)
            c = QLatin1Char('i');
    }
    // Qt's mapping is the Unicode default one, the unconditional special cases included,
    // except for the final sigma, which depends on the letters around it.
    if (!text.contains(QChar(char16_t(kBuyukSigma))))
        return text.toLower();
    const QList<uint> cp = text.toUcs4();
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < cp.size(); ++i) {
        if (cp[i] == kBuyukSigma && sonSigma(cp, i))
            out += QChar(char16_t(kSonSigma));
        else
            out += QString::fromUcs4(reinterpret_cast<const char32_t *>(&cp[i]), 1).toLower();
    }
    return out;
}

// ---- rows -------------------------------------------------------------------------------

struct KullaniciListesi::Satir {
    Map veri; // the document's fields, to tell a changed profile
    data::UserProfile profil;
    QString ad;   // shown
    QString harf; // avatar
    QString adKucuk, epostaKucuk;
    bool gorunur = false; // passes the current search

    explicit Satir(const DocumentSnapshot &d)
        : veri(d.data), profil(data::readProfile(d)), ad(profil.shownName()), harf(ui::avatarLetter(ad, QStringLiteral("?"))),
          adKucuk(aramaBicimi(profil.ad.value_or(QString()))), epostaKucuk(aramaBicimi(profil.email))
    {
    }
};

KullaniciListesi::KullaniciListesi(QObject *parent) : ui::KeyedListModel(parent) {}
KullaniciListesi::~KullaniciListesi() = default;

void KullaniciListesi::setStore(DocumentStore *s)
{
    if (store_ == s)
        return;
    store_ = s;
    Q_EMIT storeChanged();
    restart();
}

void KullaniciListesi::restart()
{
    sub_.reset();
    if (count() > 0) {
        beginResetModel();
        on_.clear();
        endResetModel();
    }
    const bool hadRows = !tum_.isEmpty();
    tum_.clear();
    uidle_.clear();
    if (hadRows)
        Q_EMIT countChanged();
    const bool wasLoaded = yuklendi_, wasError = hata_;
    yuklendi_ = hata_ = false;
    hataMetni_.clear();
    if (wasLoaded || wasError)
        Q_EMIT durumChanged();
    if (!store_)
        return;
    // Profiles without a creation time are not part of the result.
    Query q(data::usersCol());
    q.orderDescending(data::f::olusturmaTarihi);
    sub_ = store_->listen(q, [this](const QuerySnapshot &s) { uygula(s); },
                          [this](const StoreError &e) {
                              qCWarning(lcAdmin) << "the user list failed:" << e.message();
                              hata_ = true;
                              hataMetni_ = e.message();
                              Q_EMIT durumChanged();
                          });
}

bool KullaniciListesi::gecer(const Satir &s) const
{
    return arama_.isEmpty() || s.adKucuk.contains(arama_) || s.epostaKucuk.contains(arama_);
}

int KullaniciListesi::gorunenSira(qsizetype i) const
{
    if (on_.size() == tum_.size())
        return int(i);
    int row = 0;
    for (qsizetype k = 0; k < i; ++k)
        row += tum_[k]->gorunur;
    return row;
}

bool KullaniciListesi::adimlariUygula(const QuerySnapshot &s)
{
    // A changed profile is a new row object, its texts in the search's form; one that did not
    // change keeps its row. The row objects a step replaces live until the step is told.
    const auto satirOf = [this](const DocumentSnapshot &d, const SatirPtr &old) {
        if (old && old->veri == d.data)
            return old;
        auto r = std::make_shared<Satir>(d);
        r->gorunur = gecer(*r);
        return r;
    };
    return walkSteps(
        s, [this] { return tum_.size(); }, [this](qsizetype i) { return tum_[i]->profil.uid; },
        [this](int from) {
            const SatirPtr r = tum_[from];
            if (r->gorunur) {
                const int row = gorunenSira(from);
                beginRemoveRows({}, row, row);
                on_.removeAt(row);
                tum_.removeAt(from);
                endRemoveRows();
            } else {
                tum_.removeAt(from);
            }
            uidle_.remove(r->profil.uid);
        },
        [&](int to, const DocumentSnapshot &d) {
            const SatirPtr r = satirOf(d, nullptr);
            uidle_.insert(r->profil.uid, r);
            if (r->gorunur) {
                const int row = gorunenSira(to);
                beginInsertRows({}, row, row);
                tum_.insert(to, r);
                on_.insert(row, r.get());
                endInsertRows();
            } else {
                tum_.insert(to, r);
            }
        },
        [&](int from, int to, const DocumentSnapshot &d) {
            const SatirPtr old = tum_[from];
            const SatirPtr r = satirOf(d, old);
            const int fromRow = old->gorunur ? gorunenSira(from) : -1;
            if (old->gorunur && !r->gorunur) {
                beginRemoveRows({}, fromRow, fromRow);
                on_.removeAt(fromRow);
                endRemoveRows();
            }
            // Between the two places only the profile itself moves.
            tum_.move(from, to);
            tum_[to] = r;
            uidle_.insert(r->profil.uid, r);
            if (!r->gorunur)
                return;
            const int toRow = gorunenSira(to);
            if (!old->gorunur) {
                beginInsertRows({}, toRow, toRow);
                on_.insert(toRow, r.get());
                endInsertRows();
                return;
            }
            if (toRow != fromRow) {
                beginMoveRows({}, fromRow, fromRow, {}, toRow > fromRow ? toRow + 1 : toRow);
                on_.move(fromRow, toRow);
                endMoveRows();
            }
            if (r != old) {
                on_[toRow] = r.get();
                Q_EMIT dataChanged(index(toRow), index(toRow));
            }
        });
}

void KullaniciListesi::uygula(const QuerySnapshot &s)
{
    const int shownBefore = count(), listedBefore = toplam();
    // The steps from the profiles listed to this result, where the store tells them; else (a
    // first result, a store that does not know them, steps that do not fit) the whole result
    // is compared with the rows.
    if (tum_.isEmpty() || !adimlariUygula(s))
        karsilastir(s);
    if (count() != shownBefore || toplam() != listedBefore)
        Q_EMIT countChanged();
    if (!yuklendi_ || hata_) {
        yuklendi_ = true;
        hata_ = false;
        Q_EMIT durumChanged();
    }
}

void KullaniciListesi::karsilastir(const QuerySnapshot &s)
{
    const qsizetype n = s.documents.size();
    QList<SatirPtr> yeni;
    yeni.reserve(n);
    // Usually the same profiles arrive in the same order and only a few changed: those rows
    // are replaced where they are shown, without comparing the lists as a whole.
    bool yerinde = n == tum_.size();
    QList<std::pair<qsizetype, Satir *>> degisen; // shown row, its new content
    QList<qsizetype> yenilenen;                    // every row made anew
    qsizetype gosterilen = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const DocumentSnapshot &d = s.documents[i];
        SatirPtr r;
        if (yerinde && tum_[i]->profil.uid == d.id()) {
            r = tum_[i];
        } else {
            yerinde = false;
            r = uidle_.value(d.id());
        }
        // Texts are brought into the search's form once, when a profile arrives or changes.
        if (!r || r->veri != d.data) {
            const bool wasShown = r && r->gorunur;
            r = std::make_shared<Satir>(d);
            r->gorunur = gecer(*r);
            yenilenen.append(i);
            if (yerinde && r->gorunur != wasShown)
                yerinde = false;
            else if (yerinde && r->gorunur)
                degisen.append({gosterilen, r.get()});
        }
        if (r->gorunur)
            ++gosterilen;
        yeni.append(std::move(r));
    }

    if (yerinde) {
        for (const auto &[row, satir] : std::as_const(degisen)) {
            on_[row] = satir;
            Q_EMIT dataChanged(index(int(row)), index(int(row)));
        }
        for (const qsizetype i : std::as_const(yenilenen))
            uidle_.insert(yeni[i]->profil.uid, yeni[i]);
    } else {
        QList<Satir *> gorunen;
        gorunen.reserve(gosterilen);
        QHash<QString, SatirPtr> yeniUidle;
        yeniUidle.reserve(n);
        for (const SatirPtr &r : std::as_const(yeni)) {
            if (r->gorunur)
                gorunen.append(r.get());
            yeniUidle.insert(r->profil.uid, r);
        }
        if (on_.isEmpty() && !gorunen.isEmpty()) {
            beginInsertRows({}, 0, int(gorunen.size()) - 1);
            on_ = gorunen;
            endInsertRows();
        } else if (gorunen.isEmpty() && !on_.isEmpty()) {
            beginRemoveRows({}, 0, int(on_.size()) - 1);
            on_.clear();
            endRemoveRows();
        } else {
            // A changed profile is a new row object: one changed row, at its place.
            updateInPlace(on_, gorunen, [](const Satir *r) { return r->profil.uid; },
                            [](const Satir *a, const Satir *b) { return a == b ? QList<int>() : QList<int>{-1}; });
        }
        uidle_ = std::move(yeniUidle);
    }
    tum_ = std::move(yeni); // the rows that left or changed are released only now
}

void KullaniciListesi::setArama(const QString &typed)
{
    const QString lowered = aramaBicimi(typed);
    if (lowered == arama_)
        return;
    arama_ = lowered;
    Q_EMIT aramaChanged();
    const int before = count();
    yenidenSuz();
    if (count() != before)
        Q_EMIT countChanged();
}

void KullaniciListesi::yenidenSuz()
{
    for (const SatirPtr &r : std::as_const(tum_))
        r->gorunur = gecer(*r);

    gecis_ = true;
    // Rows that leave, in ranges from the last one; the rows that stay move to the back
    // part, from its end.
    onN_ = on_.size();
    arka_.resize(on_.size());
    arkaBas_ = arka_.size();
    for (qsizetype i = onN_ - 1; i >= 0;) {
        if (on_[i]->gorunur) {
            arka_[--arkaBas_] = on_[i];
            onN_ = i--;
            continue;
        }
        qsizetype first = i;
        while (first > 0 && !on_[first - 1]->gorunur)
            --first;
        beginRemoveRows({}, int(first), int(i));
        onN_ = first;
        endRemoveRows();
        i = first - 1;
    }

    // Rows that enter, in ranges from the first one; the rows that stayed come back to the
    // front part on the way. Both lists follow the query order.
    on_.clear();
    onN_ = 0;
    const qsizetype n = tum_.size();
    auto nextStays = [&](const Satir *r) { return arkaBas_ < arka_.size() && arka_[arkaBas_] == r; };
    for (qsizetype k = 0; k < n;) {
        Satir *r = tum_[k].get();
        if (!r->gorunur) {
            ++k;
        } else if (nextStays(r)) {
            on_.append(r);
            ++onN_;
            ++arkaBas_;
            ++k;
        } else {
            QList<Satir *> entering;
            for (; k < n && !nextStays(tum_[k].get()); ++k)
                if (tum_[k]->gorunur)
                    entering.append(tum_[k].get());
            beginInsertRows({}, int(onN_), int(onN_ + entering.size()) - 1);
            on_.append(entering);
            onN_ += entering.size();
            endInsertRows();
        }
    }
    arka_.clear();
    arkaBas_ = 0;
    gecis_ = false;
}

int KullaniciListesi::count() const
{
    return int(gecis_ ? onN_ + arka_.size() - arkaBas_ : on_.size());
}

KullaniciListesi::Satir *KullaniciListesi::satir(int row) const
{
    if (!gecis_)
        return on_[row];
    return row < onN_ ? on_[row] : arka_[arkaBas_ + row - onN_];
}

const data::UserProfile &KullaniciListesi::profil(int row) const
{
    return satir(row)->profil;
}

int KullaniciListesi::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant KullaniciListesi::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= count())
        return {};
    const Satir *r = satir(index.row());
    switch (role) {
    case UidRole: return r->profil.uid;
    case AdRole: return r->ad;
    case EpostaRole: return r->profil.email;
    case RolRole: return r->profil.rol;
    case YoneticiRole: return r->profil.isAdmin;
    case HarfRole: return r->harf;
    default: return {};
    }
}

QHash<int, QByteArray> KullaniciListesi::roleNames() const
{
    return {{UidRole, "uid"}, {AdRole, "ad"}, {EpostaRole, "eposta"}, {RolRole, "rol"},
            {YoneticiRole, "yonetici"}, {HarfRole, "harf"}};
}

} // namespace zuvek::admin
