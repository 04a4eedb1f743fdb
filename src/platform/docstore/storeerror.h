#pragma once
#include <QString>
#include <exception>

namespace zuvek::docstore {

// A failed store operation. `code` uses the canonical status names the cloud database
// reports ("not-found", "permission-denied", "unavailable", "invalid-argument",
// "failed-precondition", "aborted", "internal", ...); `message` is the database's text.
class StoreError : public std::exception {
public:
    StoreError(QString code, QString message) : code_(std::move(code)), message_(std::move(message)),
        what_((code_ + QStringLiteral(": ") + message_).toStdString()) {}
    const QString &code() const { return code_; }
    const QString &message() const { return message_; }
    const char *what() const noexcept override { return what_.c_str(); }

private:
    QString code_, message_;
    std::string what_;
};

} // namespace zuvek::docstore
