#pragma once
// Accounts and demo data on the embedded backend (operator tools and the screenshot tour).

#include "auth/local/localauth.h"
#include "docstore/documentstore.h"

namespace zuvek::data {

// Creates an embedded account and its profile document as sign-up does; an administrator
// also gets `rol` "admin" and `isAdmin` true.
QCoro::Task<auth::User> createLocalUser(docstore::DocumentStore &store, auth::LocalAuth &accounts, QString email,
                                        QString password, QString name, bool admin, bool verified);

struct DemoAccount {
    QString email, password, name;
    bool admin = false;
};
struct DemoData {
    bool seeded = false; // false: it was already there and nothing changed
    QList<DemoAccount> accounts; // administrator first, then the user
    QStringList devices;         // registered codes; the first two linked to the user
};

// Seeds once: an administrator and a user with random passwords, three registered
// devices, two of them linked to the user.
QCoro::Task<DemoData> seedDemo(docstore::DocumentStore &store, auth::LocalAuth &accounts);

} // namespace zuvek::data
