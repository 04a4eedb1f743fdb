/*
 * Relay editor sheet: CihazDuzenleKontrol keeps a data::RelayEditor built from the device fields
 * and, after each set, rename, add or remove, refreshes DuzenlemeSatirlari from it. The rows model
 * diffs by relay key through updateInPlace, so rows are inserted, removed or re-announced one by
 * one instead of being reset. kaydetAsync sends the editor's edit for kod_ through an
 * administrator-only runOperation and raises kapat on success.
 */
#include "admin/cihazduzenlekontrol.h"

#include "admin/adminlogging.h"
#include "ui/operation.h"
#include "data/paths.h"
#include "data/sequences.h"

namespace zuvek::admin {

void DuzenlemeSatirlari::guncelle(const data::RelayEditor &editor)
{
    QList<Satir> next;
    for (const QString &key : editor.keys())
        next.append({key, editor.name(key)});
    // Read before and after, so countChanged fires only when a row was added or removed, never on
    // a rename alone.
    const int before = count();
    // A row's name follows its field, so a field made again (its row scrolled out of the
    // list and back) shows what was typed.
    updateInPlace(rows_, next, [](const Satir &s) { return s.anahtar; }, [](const Satir &was, const Satir &now) {
        // An unchanged name reports no roles; a changed one reports IsimRole only for that row.
        return was.isim == now.isim ? QList<int>() : QList<int>{IsimRole};
    });
    if (count() != before)
        Q_EMIT countChanged();
}

int DuzenlemeSatirlari::satir(const QString &anahtar) const
{
    // Scans in row order; the first matching key wins.
    for (int i = 0; i < rows_.size(); ++i)
        if (rows_[i].anahtar == anahtar)
            return i;
    return -1;
}

int DuzenlemeSatirlari::rowCount(const QModelIndex &parent) const
{
    // A flat list: a valid parent has no children.
    return parent.isValid() ? 0 : count();
}

QVariant DuzenlemeSatirlari::data(const QModelIndex &index, int role) const
{
    // A row past the end, such as a stale index after removals, yields an empty value.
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

CihazDuzenleKontrol::CihazDuzenleKontrol(QObject *parent) : ui::Controller(parent), satirlar_(new DuzenlemeSatirlari(this)) {}

void CihazDuzenleKontrol::setCihaz(const QVariant &v)
{
    // Starts the edit afresh: names typed and relays added or removed since the last set are
    // dropped.
    cihaz_ = v;
    // A QVariant that holds no docstore::Map yields an empty map, so the editor then starts with
    // no relays.
    editor_ = data::RelayEditor(v.value<docstore::Map>());
    satirlar_->guncelle(editor_);
    Q_EMIT cihazChanged();
}

void CihazDuzenleKontrol::setCihaz(const docstore::Map &fields)
{
    setCihaz(QVariant::fromValue(fields));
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
    // The editor chooses the key; the rows are refreshed after it so the new row exists before the
    // key is returned.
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

QCoro::Task<AdminSonuc::Duzenleme> CihazDuzenleKontrol::kaydetAsync()
{
    // An invalid code returns Gecersiz with no message and no operation.
    if (!data::isDocumentId(kod_))
        co_return AdminSonuc::Duzenleme::Gecersiz;
    QPointer<docstore::DocumentStore> store = this->store();
    auto islem = ui::runOperation<AdminSonuc::Duzenleme>(
        this, {.name = "save relay edit", .category = &lcAdmin, .adminOnly = true},
        [store, kod = kod_, edit = editor_.edit()]() -> QCoro::Task<ui::Outcome<AdminSonuc::Duzenleme>> {
            // A failure thrown by the write is left to runOperation; Kaydedildi is reached only
            // when the write returns.
            co_await data::saveRelayEdit(*store, kod, edit);
            co_return ui::Outcome<AdminSonuc::Duzenleme>(AdminSonuc::Duzenleme::Kaydedildi);
        },
        [this](const ui::Outcome<AdminSonuc::Duzenleme> &o) {
            if (o.value == AdminSonuc::Duzenleme::Kaydedildi)
                Q_EMIT kapat();
        });
    // Awaited on its own: no temporaries of the call live across the await.
    const auto sonuc = co_await std::move(islem);
    co_return sonuc.value;
}

} // namespace zuvek::admin
