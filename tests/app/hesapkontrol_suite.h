#pragma once
// The account controllers (sign-up, verification, password reset, account settings) on
// real account services and a real document store: each backend instantiates
// HesapKontrolSuite with its own HesapBackend.

#include "auth/authservice.h"
#include "docstore/documentstore.h"
#include "ui/appayarlari.h"
#include "ui/controller.h"
#include "ui/mesaj.h"

#include <QSignalSpy>
#include <QStringList>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <string>

namespace zuvek::test {

struct HesapServices {
    std::unique_ptr<auth::AuthService> auth;
    // Acts as the service's signed-in user.
    std::unique_ptr<docstore::DocumentStore> store;
};

class HesapBackend {
public:
    virtual ~HesapBackend() = default;
    // An account service and a document store on state of their own; nobody signed in.
    virtual HesapServices makeServices() = 0;
    // An address no other test uses, built from `tag`; mixed case as given.
    virtual QString uniqueEmail(const QString &tag) = 0;
    // Does what following the link of the verification mail sent to `email` does.
    virtual void followVerificationLink(const QString &email) = 0;
    // Sets `newPassword` with the code of the newest reset mail sent to `email`.
    virtual void applyResetCode(const QString &email, const QString &newPassword) = 0;
    // The mails sent to `email`, one entry per mail ("verify", "reset"), sorted.
    virtual QStringList mailKinds(const QString &email) = 0;
};

struct HesapBackendParam {
    std::string name;
    std::function<std::unique_ptr<HesapBackend>()> make;
};

inline void PrintTo(const HesapBackendParam &param, std::ostream *os)
{
    *os << param.name;
}

inline std::string hesapBackendName(const ::testing::TestParamInfo<HesapBackendParam> &info)
{
    return info.param.name;
}

class HesapKontrolSuite : public ::testing::TestWithParam<HesapBackendParam> {
protected:
    void SetUp() override;
    void TearDown() override;

    // Hands the services (the account service, the store, the message route) to a controller.
    void wire(ui::Controller &controller);
    // A new account with `password` (and a display name when given), signed in.
    QString signedInAccount(const QString &tag, const QString &password, const QString &name = {});
    // The bottom messages shown so far, as "<colour>: <text>".
    QStringList shown() const;

    std::unique_ptr<HesapBackend> backend;
    HesapServices services;
    auth::AuthService *auth = nullptr;
    docstore::DocumentStore *store = nullptr;
    ui::AppAyarlari ayarlar{nullptr};
    ui::MesajYolu mesajlar{&ayarlar};
    QSignalSpy messages{&mesajlar, &ui::MesajYolu::goster};
    std::unique_ptr<ui::Services> handle; // made by SetUp from the backend's services
};

} // namespace zuvek::test
