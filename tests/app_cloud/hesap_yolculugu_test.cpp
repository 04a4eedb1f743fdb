// A new user's account journey in the real window on the emulators: the Authentication
// emulator's out-of-band codes stand for the mailed links.

#include "platform/cloud/cloudtesting.h"
#include "support/accountjourney.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace zuvek::test;

namespace {

// The newest out-of-band code of one kind ("VERIFY_EMAIL", "PASSWORD_RESET") for an address.
QString newestCode(const QString &kind, const QString &email)
{
    const QJsonArray codes =
        QJsonDocument::fromJson(AuthEmulator::instance().oobCodes(kProject)).object().value(QStringLiteral("oobCodes")).toArray();
    QString found;
    for (const QJsonValue &v : codes) {
        const QJsonObject c = v.toObject();
        if (c.value(QStringLiteral("requestType")).toString() == kind
            && c.value(QStringLiteral("email")).toString().compare(email, Qt::CaseInsensitive) == 0)
            found = c.value(QStringLiteral("oobCode")).toString(); // listed oldest first
    }
    return found;
}

} // namespace

TEST(CloudHesapYolculugu, SignUpVerifyResetAndSignInOnTheEmulators)
{
    CloudClient client = openClient({});
    ASSERT_FALSE(client.auth->currentUser());

    AccountJourneyBackend b;
    b.store = client.store.get();
    b.auth = client.auth.get();
    b.email = uniqueEmail(QStringLiteral("journey"));
    b.followVerificationLink = [](const QString &email) { AuthEmulator::instance().verifyEmail(kProject, email); };
    b.applyResetCode = [](const QString &email, const QString &password) {
        const QString code = newestCode(QStringLiteral("PASSWORD_RESET"), email);
        ASSERT_FALSE(code.isEmpty());
        const QJsonObject body{{QStringLiteral("oobCode"), code}, {QStringLiteral("newPassword"), password}};
        const int status = httpRequest(
            "POST",
            QStringLiteral("http://%1/identitytoolkit.googleapis.com/v1/accounts:resetPassword?key=test-api-key")
                .arg(AuthEmulator::instance().host()),
            QJsonDocument(body).toJson());
        ASSERT_EQ(status, 200);
    };
    accountJourney(b);
}
