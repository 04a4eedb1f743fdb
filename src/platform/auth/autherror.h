#pragma once
#include <QString>
#include <exception>
#include <string>

namespace zuvek::auth {

// A failed account operation, with the cloud service's code ("invalid-credential",
// "email-already-in-use", "weak-password", "invalid-email", "requires-recent-login",
// "too-many-requests", "network-request-failed", ...) and a message.
class AuthError : public std::exception {
public:
    AuthError(QString code, QString message) : code_(std::move(code)), message_(std::move(message)),
        what_((code_ + QStringLiteral(": ") + message_).toStdString()) {}
    const QString &code() const { return code_; }
    const QString &message() const { return message_; }
    const char *what() const noexcept override { return what_.c_str(); }

private:
    QString code_, message_;
    std::string what_;
};

} // namespace zuvek::auth
