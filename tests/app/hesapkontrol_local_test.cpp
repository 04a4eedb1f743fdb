// The account controllers on the embedded accounts and store (a temporary data folder),
// and the password change that needs a recent sign-in, which only the embedded accounts'
// clock can bring about on demand.

#include "hesapkontrol_suite.h"
#include "storefixture.h"

#include "account/hesapayarlarikontrol.h"
#include "auth/local/localauth.h"
#include "docstore/local/localstore.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>

namespace zuvek::test {
namespace {

using auth::LocalAuth;

// This backend runs the shared suite over LocalAuth and LocalStore. Each makeServices call opens
// both on a new temporary folder, and mail is read back from LocalAuth's outbox to find action
// codes.
class LocalHesapBackend : public HesapBackend {
public:
    HesapServices makeServices() override
    {
        // Folders are kept in dirs_ for the backend's lifetime. A QTemporaryDir removes its folder
        // when destroyed, so dropping one early would delete data under live services.
        dirs_.push_back(std::make_unique<QTemporaryDir>());
        const QString path = dirs_.back()->path();
        auto auth = std::make_unique<LocalAuth>(path, QStringLiteral("app"));
        // auth_ points at the newest LocalAuth, which the returned services own.
        auth_ = auth.get();
        return {std::move(auth), docstore::LocalStore::open(path)};
    }
    QString uniqueEmail(const QString &tag) override
    {
        return QStringLiteral("%1.%2@Example.com").arg(tag).arg(++counter_);
    }
    void followVerificationLink(const QString &email) override
    {
        const QString code = newestCode(email, QStringLiteral("verify"));
        ASSERT_FALSE(code.isEmpty()) << "no verification mail to " << email.toStdString();
        run(auth_->applyActionCode(code));
    }
    void applyResetCode(const QString &email, const QString &newPassword) override
    {
        const QString code = newestCode(email, QStringLiteral("reset"));
        ASSERT_FALSE(code.isEmpty()) << "no reset mail to " << email.toStdString();
        run(auth_->applyActionCode(code, newPassword));
    }
    QStringList mailKinds(const QString &email) override
    {
        QStringList kinds;
        for (const auth::MailInfo &m : auth_->mail())
            if (m.to.compare(email, Qt::CaseInsensitive) == 0)
                kinds.append(kindOf(m));
        // The kinds are sorted so callers compare them without depending on send order, and
        // addresses are matched without letter case.
        std::sort(kinds.begin(), kinds.end());
        return kinds;
    }

private:
    static QString kindOf(const auth::MailInfo &m)
    {
        // Mail whose subject contains 'sıfırlama' counts as a reset mail, and anything else counts
        // as verification.
        return m.subject.contains(QStringLiteral("sıfırlama")) ? QStringLiteral("reset") : QStringLiteral("verify");
    }
    // The first match in mail() is taken as the newest, and its body is searched for the
    // apply-code command to capture the 32-character code. With no mail or no match the result is
    // empty, which the callers' ASSERT_FALSE reports.
    QString newestCode(const QString &email, const QString &kind)
    {
        static const QRegularExpression command(QStringLiteral("zuvekctl local apply-code ([A-Za-z0-9_-]{32})"));
        for (const auth::MailInfo &m : auth_->mail()) // newest first
            if (m.to.compare(email, Qt::CaseInsensitive) == 0 && kindOf(m) == kind)
                return command.match(QString::fromUtf8(auth_->mailMessage(m.id))).captured(1);
        return {};
    }

    std::vector<std::unique_ptr<QTemporaryDir>> dirs_;
    LocalAuth *auth_ = nullptr;
    int counter_ = 0;
};

// HesapKontrolSuite runs once on this backend, named by hesapBackendName.
INSTANTIATE_TEST_SUITE_P(Local, HesapKontrolSuite,
                         ::testing::Values(HesapBackendParam{"Local", [] { return std::make_unique<LocalHesapBackend>(); }}),
                         hesapBackendName);

// An injected clock is moved six minutes past account creation, and then a settings save with a
// new password ends as YenidenGirisGerekli. The icon and name were already saved, and the password
// stays the old one.
TEST(HesapAyarlariLocal, PasswordChangeLongAfterSignInAsksForAFreshSignIn)
{
    QTemporaryDir dir;
    QDateTime now = QDateTime(QDate(2024, 3, 1), QTime(9, 30), Qt::UTC);
    LocalAuth auth(dir.path());
    // The clock lambda reads now by reference, so later changes to now move the service's time.
    auth.setClock([&] { return now; });
    const QString email = QStringLiteral("ayse@example.com"), password = QStringLiteral("eski-şifre-1");
    run(auth.createAccount(email, password));
    run(auth.updateDisplayName(QStringLiteral("Ayşe Kaya")));
    now = now.addSecs(6 * 60);

    ui::AppAyarlari ayarlar(nullptr);
    ui::MesajYolu mesajlar(&ayarlar);
    QSignalSpy messages(&mesajlar, &ui::MesajYolu::goster);
    account::HesapAyarlariKontrol k;
    ui::Services services(nullptr, &auth, &ayarlar, &mesajlar);
    k.setServisler(&services);
    k.sec(QStringLiteral("🦊"));
    k.setProperty("ad", QStringLiteral("Ali Veli"));
    k.setProperty("sifre", QStringLiteral("yeni-şifre-2"));
    QSignalSpy saved(&k, &account::HesapAyarlariKontrol::kaydedildi);

    EXPECT_EQ(run(k.kaydetAsync()), account::HesapAyarlariKontrol::Sonuc::YenidenGirisGerekli);
    EXPECT_EQ(txt(snacks(messages)), txt(QStringList{"red: Çıkış yapıp tekrar giriş yapın"}));
    EXPECT_EQ(saved.count(), 0) << "the screen stays open";
    EXPECT_FALSE(k.yukleniyor());

    // Icon and name were saved before the password step failed; the password was not.
    run(auth.signOut());
    // The new password is refused, while the old one still signs in and shows the saved icon as
    // 'emoji:🦊'.
    EXPECT_THROW(run(auth.signIn(email, QStringLiteral("yeni-şifre-2"))), auth::AuthError);
    const auth::User again = run(auth.signIn(email, password));
    EXPECT_EQ(txt(again.photoUrl), "emoji:🦊");
    EXPECT_EQ(txt(again.displayName), "Ali Veli");
}

} // namespace
} // namespace zuvek::test
