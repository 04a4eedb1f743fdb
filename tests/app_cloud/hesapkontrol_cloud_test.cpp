// The account controllers on the Authentication and Firestore emulators, with the
// deployment's access rules: the mails are the emulator's out-of-band codes.

#include "app/hesapkontrol_suite.h"
#include "platform/cloud/cloudtesting.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

namespace zuvek::test {
namespace {

// The emulator's codes for `email` of one kind ("VERIFY_EMAIL", "PASSWORD_RESET"), in the
// order it lists them; all kinds when `requestType` is empty.
QList<QJsonObject> oobCodesFor(const QString &email, const QString &requestType = {})
{
    // Reads the emulator's whole code list on every call, so codes sent earlier to the same
    // address stay in the result; the address match ignores case, so an address typed in capitals
    // still finds its codes.
    QList<QJsonObject> out;
    const QJsonArray codes =
        QJsonDocument::fromJson(AuthEmulator::instance().oobCodes(kProject)).object().value(QStringLiteral("oobCodes")).toArray();
    for (const QJsonValue &v : codes) {
        const QJsonObject c = v.toObject();
        if (c.value(QStringLiteral("email")).toString().compare(email, Qt::CaseInsensitive) != 0)
            continue;
        if (!requestType.isEmpty() && c.value(QStringLiteral("requestType")).toString() != requestType)
            continue;
        out.append(c);
    }
    return out;
}

// Backend for the shared account suite on the emulators: each call to makeServices opens a fresh
// client with nobody signed in, and the mails are read back from the emulator's out-of-band codes.
class CloudHesapBackend : public HesapBackend {
public:
    HesapServices makeServices() override
    {
        CloudClient client = openClient({});
        // The client's temporary directory is held in dirs_ until the backend is destroyed, while
        // the auth and store move into the returned services.
        dirs_.push_back(std::move(client.dir));
        return {std::move(client.auth), std::move(client.store)};
    }
    QString uniqueEmail(const QString &tag) override { return test::uniqueEmail(tag); }
    void followVerificationLink(const QString &email) override
    {
        // A verification mail must already be listed before the address is marked verified through
        // the emulator, so a flow that never sent one fails here.
        ASSERT_FALSE(oobCodesFor(email, QStringLiteral("VERIFY_EMAIL")).isEmpty())
            << "no verification mail to " << email.toStdString();
        AuthEmulator::instance().verifyEmail(kProject, email);
    }
    void applyResetCode(const QString &email, const QString &newPassword) override
    {
        const QList<QJsonObject> codes = oobCodesFor(email, QStringLiteral("PASSWORD_RESET"));
        ASSERT_FALSE(codes.isEmpty()) << "no reset mail to " << email.toStdString();
        // codes.last() is the last one the emulator lists, which the journey test's helper takes
        // as the newest; after two reset requests, the second request's code is the one applied.
        const QJsonObject body{{QStringLiteral("oobCode"), codes.last().value(QStringLiteral("oobCode"))},
                               {QStringLiteral("newPassword"), newPassword}};
        QByteArray answer;
        const int status = httpRequest(
            "POST",
            QStringLiteral("http://%1/identitytoolkit.googleapis.com/v1/accounts:resetPassword?key=test-api-key")
                .arg(AuthEmulator::instance().host()),
            QJsonDocument(body).toJson(), &answer);
        // On any status other than 200, the emulator's answer body is printed with the failure.
        ASSERT_EQ(status, 200) << answer.toStdString();
    }
    QStringList mailKinds(const QString &email) override
    {
        QStringList kinds;
        for (const QJsonObject &c : oobCodesFor(email)) {
            const QString type = c.value(QStringLiteral("requestType")).toString();
            // The two known kinds get short names; any other kind passes through unchanged.
            kinds.append(type == QLatin1String("VERIFY_EMAIL")     ? QStringLiteral("verify")
                         : type == QLatin1String("PASSWORD_RESET") ? QStringLiteral("reset")
                                                                   : type);
        }
        // Sorted so the result does not depend on send order: a reset mail followed by a
        // verification mail gives {"reset", "verify"}.
        std::sort(kinds.begin(), kinds.end());
        return kinds;
    }

private:
    std::vector<std::unique_ptr<QTemporaryDir>> dirs_;
};

// Runs every HesapKontrolSuite test once more with this backend, under the name "Cloud".
INSTANTIATE_TEST_SUITE_P(Cloud, HesapKontrolSuite,
                         ::testing::Values(HesapBackendParam{"Cloud", [] { return std::make_unique<CloudHesapBackend>(); }}),
                         hesapBackendName);

} // namespace
} // namespace zuvek::test
