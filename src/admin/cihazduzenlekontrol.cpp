#include "admin/cihazduzenlekontrol.h"

#include "admin/yetki.h"
#include "data/paths.h"
#include "data/sequences.h"

namespace zuvek::admin {

void DuzenlemeSatirlari::guncelle(const data::RelayEditor &editor)
{
    QList<Satir> next;
    for (const QString &key : editor.keys())
        next.append({key, editor.name(key)});
    const int before = count();
    // A row's name follows its field, so a field made again (its row scrolled out of the
    // list and back) shows what was typed.
    yerindeGuncelle(rows_, next, [](const Satir &s) { return s.anahtar; }, [](const Satir &was, const Satir &now) {
        return was.isim == now.isim ? QList<int>() : QList<int>{IsimRole};
    });
    if (count() != before)
        Q_EMIT countChanged();
}

int DuzenlemeSatirlari::satir(const QString &anahtar) const
{
    for (int i = 0; i < rows_.size(); ++i)
        if (rows_[i].anahtar == anahtar)
            return i;
    return -1;
}

int DuzenlemeSatirlari::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant DuzenlemeSatirlari::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rows_.size())
        return {};
    const Satir &s = rows_[index.row()];
    switch (role) {
    case AnahtarRole: return s.anahtar;
    case IsimRole: return s.isim;
    default: return {};
    }
}

QHash<int, QByteArray> DuzenlemeSatirlari::roleNames() const
{
    return {{AnahtarRole, "anahtar"}, {IsimRole, "isim"}};
}

CihazDuzenleKontrol::CihazDuzenleKontrol(QObject *parent) : ui::MesajVeren(parent), satirlar_(new DuzenlemeSatirlari(this)) {}

void CihazDuzenleKontrol::setCihaz(const QVariant &v)
{
    cihaz_ = v;
    editor_ = data::RelayEditor(v.value<docstore::Map>());
    satirlar_->guncelle(editor_);
    Q_EMIT cihazChanged();
}

void CihazDuzenleKontrol::setCihaz(const docstore::Map &fields)
{
    setCihaz(QVariant::fromValue(fields));
}

void CihazDuzenleKontrol::setKaydediliyor(bool v)
{
    if (kaydediliyor_ != v) {
        kaydediliyor_ = v;
        Q_EMIT kaydediliyorChanged();
    }
}

QStringList CihazDuzenleKontrol::anahtarlar() const
{
    return editor_.keys();
}

QString CihazDuzenleKontrol::isim(const QString &anahtar) const
{
    return editor_.name(anahtar);
}

void CihazDuzenleKontrol::isimDegistir(const QString &anahtar, const QString &isim)
{
    editor_.setName(anahtar, isim);
    satirlar_->guncelle(editor_);
}

QString CihazDuzenleKontrol::yeniRoleEkle()
{
    const QString key = editor_.addRelay();
    satirlar_->guncelle(editor_);
    return key;
}

void CihazDuzenleKontrol::roleSil(const QString &anahtar)
{
    editor_.removeRelay(anahtar);
    satirlar_->guncelle(editor_);
}

void CihazDuzenleKontrol::kaydet() { kaydetAsync(); }

QCoro::Task<Sonuc::Duzenleme> CihazDuzenleKontrol::kaydetAsync()
{
    if (kaydediliyor_ || !store_ || !auth_ || !data::isDocumentId(kod_))
        co_return Sonuc::Duzenleme::Mesgul;
    setKaydediliyor(true);
    QPointer<CihazDuzenleKontrol> self(this);
    const QPointer<ui::MesajYolu> yol = mesajlar_;
    QPointer<docstore::DocumentStore> store = store_;
    const QString kod = kod_;
    const data::RelayEdit edit = editor_.edit();
    Sonuc::Duzenleme sonuc = Sonuc::Duzenleme::Yetkisiz;
    const bool yonetici = co_await yoneticiMi(*store_, *auth_);
    if (yonetici && store) {
        try {
            co_await data::saveRelayEdit(*store, kod, edit);
            sonuc = Sonuc::Duzenleme::Kaydedildi;
        } catch (const docstore::StoreError &) {
            sonuc = Sonuc::Duzenleme::Hata;
        }
    }
    bildir(yol, mesaj(sonuc));
    if (!self)
        co_return sonuc;
    setKaydediliyor(false);
    if (sonuc == Sonuc::Duzenleme::Kaydedildi)
        Q_EMIT kapat();
    co_return sonuc;
}

} // namespace zuvek::admin
