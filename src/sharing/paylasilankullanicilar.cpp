#include "sharing/paylasilankullanicilar.h"

#include "data/paths.h"
#include "data/sequences.h"
#include "data/share.h"
#include "ui/avatar.h"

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

PaylasilanKullanicilarKontrol::PaylasilanKullanicilarKontrol(QObject *parent) : ui::MesajVeren(parent)
{
    connect(&liste_, &PaylasilanKullaniciListesi::storeChanged, this, &PaylasilanKullanicilarKontrol::storeChanged);
    connect(&liste_, &PaylasilanKullaniciListesi::kodChanged, this, &PaylasilanKullanicilarKontrol::kodChanged);
}

void PaylasilanKullanicilarKontrol::setStore(docstore::DocumentStore *s) { liste_.setStore(s); }
void PaylasilanKullanicilarKontrol::setKod(const QString &k) { liste_.setKod(k); }

void PaylasilanKullanicilarKontrol::cikar(const QString &uid)
{
    cikarAsync(uid);
}

QCoro::Task<Sonuc::Cikarma> PaylasilanKullanicilarKontrol::cikarAsync(QString uid)
{
    const QString code = kod();
    if (!store() || !data::isDocumentId(code) || !data::isDocumentId(uid))
        co_return Sonuc::Cikarma::Gecersiz;
    const QPointer<ui::MesajYolu> yol = mesajlar_;
    docstore::DocumentStore &store = *this->store();
    Sonuc::Cikarma sonuc = Sonuc::Cikarma::Cikarildi;
    try {
        co_await data::removeSharedUser(store, code, uid);
    } catch (const docstore::StoreError &) {
        sonuc = Sonuc::Cikarma::Hata; // the remaining step is skipped
    }
    bildir(yol, mesaj(sonuc));
    co_return sonuc;
}

} // namespace zuvek::sharing
