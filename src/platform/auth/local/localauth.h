#pragma once
// Embedded accounts: <data dir>/accounts.db holds the accounts (argon2id password hashes),
// the saved sessions and one-time action codes; verification and reset messages are
// written as real mail files to the Maildir <data dir>/mail. Addresses are reported in
// lower case and error codes match the cloud service's: a sign-in does not tell an
// unknown address from a wrong password, a reset mail for an unknown address is refused.

#include "auth/authservice.h"

#include <QDateTime>
#include <functional>
#include <memory>

namespace zuvek::auth {

struct MailInfo {
    QString id;       // the Maildir file name
    QString to;
    QString subject;
    QDateTime date;
};

class LocalAuth : public AuthService {
    Q_OBJECT
public:
    // `client` names whose saved session this is ("app", "cli"): each program keeps its own
    // signed-in user across restarts, as the cloud SDKs do per app. Throws AuthError
    // ("internal") when the accounts file cannot be opened or is not ours.
    LocalAuth(const QString &dataDir, const QString &client = QStringLiteral("app"), QObject *parent = nullptr);
    ~LocalAuth() override;

    // The clock for "recent sign-in" checks; tests move it.
    void setClock(std::function<QDateTime()> now);

    std::optional<User> currentUser() const override;
    QCoro::Task<User> signIn(QString email, QString password) override;
    QCoro::Task<User> createAccount(QString email, QString password) override;
    QCoro::Task<> signOut() override;
    QCoro::Task<> sendEmailVerification() override;
    QCoro::Task<> reload() override;
    QCoro::Task<> updateDisplayName(QString name) override;
    QCoro::Task<> updatePhotoUrl(QString url) override;
    QCoro::Task<> updatePassword(QString newPassword) override;
    QCoro::Task<> sendPasswordResetEmail(QString email) override;

    // Operator tools (zuvekctl local ...), no sign-in involved.
    // Creates an account without signing it in; returns its uid. Same checks as sign-up.
    QCoro::Task<User> addAccount(QString email, QString password, QString displayName, bool verified);
    QList<MailInfo> mail() const;            // newest first
    QByteArray mailMessage(const QString &id) const; // the raw message; empty when unknown
    // Applies a one-time code from a message: verifies the address, or sets the new password
    // (required for reset codes). Throws AuthError("invalid-action-code"/"expired-action-code"/
    // "weak-password").
    QCoro::Task<QString> applyActionCode(QString code, QString newPassword = {});
    // The same, saying what the code did.
    struct AppliedCode {
        QString email;
        bool passwordChanged = false; // a reset code (else the address was verified)
    };
    QCoro::Task<AppliedCode> applyCode(QString code, QString newPassword = {});

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace zuvek::auth
