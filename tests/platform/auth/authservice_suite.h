#pragma once
// The behaviour every account service shares (the embedded accounts and the cloud
// service give the same answers): each backend instantiates AuthServiceSuite with its
// own AuthBackend.

#include "auth/authservice.h"

#include <gtest/gtest.h>
#include <QString>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

namespace zuvek::test {

class AuthBackend {
public:
    virtual ~AuthBackend() = default;
    // A service on state of its own (a fresh data folder, a fresh emulator project, ...).
    virtual std::unique_ptr<auth::AuthService> makeService() = 0;
    // An address no other test uses, built from `tag` ("existing", "case"); mixed case
    // allowed, the service compares addresses without regard to case.
    virtual QString uniqueEmail(const QString &tag) = 0;
    // The cloud project's e-mail enumeration protection, on unless a test turns it off:
    // with it on, the service answers a reset mail for an unknown address as for a known
    // one. The embedded accounts have no such setting.
    virtual void setEnumerationProtection(bool) {}
};

struct AuthBackendParam {
    std::string name;
    std::function<std::unique_ptr<AuthBackend>()> make;
};

inline void PrintTo(const AuthBackendParam &param, std::ostream *os)
{
    *os << param.name;
}

inline std::string backendName(const ::testing::TestParamInfo<AuthBackendParam> &info)
{
    return info.param.name;
}

class AuthServiceSuite : public ::testing::TestWithParam<AuthBackendParam> {
protected:
    void SetUp() override;
    void TearDown() override;

    std::unique_ptr<AuthBackend> backend;
    std::unique_ptr<auth::AuthService> service;
};

} // namespace zuvek::test
