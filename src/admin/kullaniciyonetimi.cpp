#include "admin/kullaniciyonetimi.h"

#include "admin/adminlogging.h"
#include "ui/operation.h"
#include "data/paths.h"
#include "data/sequences.h"

namespace zuvek::admin {

using S = KullaniciSonuc;

KullaniciYonetimi::KullaniciYonetimi(QObject *parent) : ui::Controller(parent) {}

void KullaniciYonetimi::adminYap(const QString &uid, bool yonetici) { adminYapAsync(uid, yonetici); }
void KullaniciYonetimi::epostaGuncelle(const QString &uid, const QString &yeniEposta) { epostaGuncelleAsync(uid, yeniEposta); }
void KullaniciYonetimi::kullaniciyiSil(const QString &uid) { kullaniciyiSilAsync(uid); }

// The operations may outlive the screen (no busy flag: each acts on one user). A failure
// says nothing; its text stays in `sonHata` while the controller exists.

namespace {
ui::OperationOptions secenekler(const char *name)
{
    return {.name = name, .category = &lcAdmin, .busy = false, .adminOnly = true};
}
} // namespace

QCoro::Task<S::Rol> KullaniciYonetimi::adminYapAsync(QString uid, bool yonetici)
{
    if (servisler() && !data::isDocumentId(uid))
        co_return S::Rol::Gecersiz;
    sonHata_.clear();
    QPointer<docstore::DocumentStore> store = this->store();
    auto islem = ui::runOperation<S::Rol>(
        this, secenekler("toggle administrator"),
        [store, uid, yonetici]() -> QCoro::Task<ui::Outcome<S::Rol>> {
            co_await data::toggleAdmin(*store, uid, yonetici);
            co_return ui::Outcome<S::Rol>(yonetici ? S::Rol::Alindi : S::Rol::Verildi);
        },
        [this](const ui::Outcome<S::Rol> &o) { sonHata_ = o.error; });
    // Awaited on its own: no temporaries of the call live across the await.
    const auto sonuc = co_await std::move(islem);
    co_return sonuc.value;
}

QCoro::Task<S::Eposta> KullaniciYonetimi::epostaGuncelleAsync(QString uid, QString yeniEposta)
{
    if (servisler() && !data::isDocumentId(uid))
        co_return S::Eposta::Gecersiz;
    sonHata_.clear();
    if (servisler() && yeniEposta.trimmed().isEmpty())
        co_return S::Eposta::Bos;
    QPointer<docstore::DocumentStore> store = this->store();
    QPointer<auth::AuthService> auth = this->auth();
    using O = ui::Outcome<S::Eposta>;
    auto islem = ui::runOperation<S::Eposta>(
        this, secenekler("change e-mail address"),
        [store, auth, uid, yeniEposta]() -> QCoro::Task<O> {
            try {
                co_await data::changeUserEmail(*store, *auth, uid, yeniEposta);
            } catch (const docstore::StoreError &e) {
                co_return O(S::Eposta::KayitHatasi, e.message()); // no mail without the record
            } catch (const auth::AuthError &e) {
                co_return O(S::Eposta::MailHatasi, e.message());
            }
            co_return O(S::Eposta::Guncellendi);
        },
        [this](const O &o) { sonHata_ = o.error; });
    // Awaited on its own: no temporaries of the call live across the await.
    const auto sonuc = co_await std::move(islem);
    co_return sonuc.value;
}

QCoro::Task<S::Silme> KullaniciYonetimi::kullaniciyiSilAsync(QString uid)
{
    if (servisler() && !data::isDocumentId(uid))
        co_return S::Silme::Gecersiz;
    sonHata_.clear();
    QPointer<docstore::DocumentStore> store = this->store();
    auto islem = ui::runOperation<S::Silme>(
        this, secenekler("delete user profile"),
        [store, uid]() -> QCoro::Task<ui::Outcome<S::Silme>> {
            co_await data::deleteUserProfile(*store, uid);
            co_return ui::Outcome<S::Silme>(S::Silme::Silindi);
        },
        [this](const ui::Outcome<S::Silme> &o) { sonHata_ = o.error; });
    // Awaited on its own: no temporaries of the call live across the await.
    const auto sonuc = co_await std::move(islem);
    co_return sonuc.value;
}

} // namespace zuvek::admin
