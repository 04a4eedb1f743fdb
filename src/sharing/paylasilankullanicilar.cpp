#include "sharing/paylasilankullanicilar.h"

#include "data/paths.h"
#include "data/sequences.h"
#include "data/share.h"
#include "ui/avatar.h"

#include "sharing/sharinglogging.h"
#include "ui/operation.h"

namespace zuvek::sharing {

PaylasilanKullaniciListesi::PaylasilanKullaniciListesi(QObject *parent) : ui::DocumentListModel(parent) {}

void PaylasilanKullaniciListesi::setKod(const QString &kod)
{
    if (kod_ == kod)
        return;
    kod_ = kod;
    Q_EMIT kodChanged();
    // A code that cannot name a document lists nothing.
    if (data::isDocumentId(kod))
        setQuery(docstore::Query(data::sharesCol(kod)));
    else
        setQuery(std::nullopt);
}

QVariant PaylasilanKullaniciListesi::data(const QModelIndex &index, int role) const
{
    if (role <= IdRole)
        return DocumentListModel::data(index, role);
    if (!index.isValid() || index.row() >= count())
        return {};
    const data::SharedUser user = data::readSharedUser(snapshot(index.row()));
    switch (role) {
    case UidRole: return user.uid;
    case AdRole: return user.ad;
    case EmailRole: return user.email;
    case ErisimRole: return user.erisim;
    case TamErisimRole: return user.tamErisim();
    case HarfRole: return ui::avatarLetter(user.ad);
    case BaslikRole: return user.title();
    default: return {};
    }
}

QHash<int, QByteArray> PaylasilanKullaniciListesi::roleNames() const
{
    QHash<int, QByteArray> roles = DocumentListModel::roleNames();
    roles.insert({{UidRole, "uid"}, {AdRole, "ad"}, {EmailRole, "email"}, {ErisimRole, "erisim"},
                  {TamErisimRole, "tamErisim"}, {HarfRole, "harf"}, {BaslikRole, "baslik"}});
    return roles;
}

PaylasilanKullanicilarKontrol::PaylasilanKullanicilarKontrol(QObject *parent) : ui::Controller(parent)
{
    connect(&liste_, &PaylasilanKullaniciListesi::kodChanged, this, &PaylasilanKullanicilarKontrol::kodChanged);
}

void PaylasilanKullanicilarKontrol::servislerDegisti() { liste_.setServisler(servisler()); }
void PaylasilanKullanicilarKontrol::setKod(const QString &k) { liste_.setKod(k); }

void PaylasilanKullanicilarKontrol::cikar(const QString &uid)
{
    cikarAsync(uid);
}

QCoro::Task<PaylasimSonuc::Cikarma> PaylasilanKullanicilarKontrol::cikarAsync(QString uid)
{
    const QString code = kod();
    if (servisler() && (!data::isDocumentId(code) || !data::isDocumentId(uid)))
        co_return PaylasimSonuc::Cikarma::Gecersiz;
    QPointer<docstore::DocumentStore> store = this->store();
    // Several rows may be taken off side by side: no busy flag. A failure skips the
    // remaining step.
    auto islem = ui::runOperation<PaylasimSonuc::Cikarma>(
        this, {.name = "remove shared user", .category = &lcSharing, .needsAuth = false, .busy = false},
        [store, code, uid]() -> QCoro::Task<ui::Outcome<PaylasimSonuc::Cikarma>> {
            co_await data::removeSharedUser(*store, code, uid);
            co_return ui::Outcome<PaylasimSonuc::Cikarma>(PaylasimSonuc::Cikarma::Cikarildi);
        });
    // Awaited on its own: no temporaries of the call live across the await.
    const auto sonuc = co_await std::move(islem);
    co_return sonuc.value;
}

} // namespace zuvek::sharing
