#pragma once
// Fixture of the controller suites: a real embedded store and real embedded accounts in a
// temporary folder. The controllers reach the store through a recorder that logs every
// read and write and can make chosen ones fail or wait, for the failures and timings the
// embedded store cannot be made to show on demand.

#include "auth/local/localauth.h"
#include "data/demo.h"
#include "data/paths.h"
#include "docstore/json.h"
#include "docstore/local/localstore.h"
#include "ui/appayarlari.h"
#include "ui/controller.h"
#include "ui/services.h"
#include "ui/mesaj.h"
#include "support/gatedstore.h"
#include "support/testsupport.h"

#include <QColor>
#include <QCoroTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace zuvek::docstore {
// Readable values in failure messages.
inline void PrintTo(const Value &v, std::ostream *os)
{
    *os << QJsonDocument(QJsonArray{json::toPlain(v)}).toJson(QJsonDocument::Compact).toStdString();
}
inline void PrintTo(const Map &m, std::ostream *os)
{
    *os << QJsonDocument(json::toPlain(m)).toJson(QJsonDocument::Compact).toStdString();
}
} // namespace zuvek::docstore

namespace zuvek::test {

// Texts for comparisons. gtest prints std::string readably; a printer for QString here would
// clash with the byte dump the program's other suites instantiate for it.
inline std::string txt(const QString &t) { return t.toStdString(); }
inline std::vector<std::string> txt(const QStringList &l)
{
    std::vector<std::string> out;
    for (const QString &t : l)
        out.push_back(t.toStdString());
    return out;
}
inline std::vector<std::vector<std::string>> txt(const QList<QStringList> &ls)
{
    std::vector<std::vector<std::string>> out;
    for (const QStringList &l : ls)
        out.push_back(txt(l));
    return out;
}

using docstore::CollectionPath;
using docstore::DocumentPath;
using docstore::DocumentSnapshot;
using docstore::FieldUpdates;
using docstore::Map;
using docstore::StoreError;
using docstore::Value;

// Forwards to a real store through the gates (hold() a kind of call to make operations
// overlap) and records what passes through.
class RecordingStore : public GatedStore {
public:
    using GatedStore::GatedStore;

    // The n-th write attempt from now on fails as the cloud database refuses a write its
    // rules forbid (1 = the next one).
    void failNthWrite(int n) { refuseNth(Writes, n); }
    static QString refusal() { return QStringLiteral("Missing or insufficient permissions."); }
    bool writesUnavailable = false; // refused writes fail as a service out of reach does ("unavailable")
    bool failReads = false; // every read of a document fails ("unavailable")

    // "begin <path>" when a read starts, "end <path>" / "fail <path>" when it answers.
    QStringList reads;
    // "<set|merge|update|add|remove> <path>" of every write that reached the store.
    QStringList writes;
    // The entries of every update that reached the store, as "field.path=<json>".
    QList<QStringList> updates;

    QCoro::Task<> update(DocumentPath path, FieldUpdates entries) override
    {
        QCoro::Task<> written = GatedStore::update(path, entries);
        co_await std::move(written);
        QStringList shown;
        for (const auto &[field, value] : entries) {
            const QByteArray json = QJsonDocument(QJsonArray{docstore::json::toPlain(value)}).toJson(QJsonDocument::Compact);
            shown.append(field.join(QLatin1Char('.')) + QLatin1Char('=') + QString::fromUtf8(json.mid(1, json.size() - 2)));
        }
        shown.sort();
        updates.append(shown);
    }
    using DocumentStore::update;

    // The documents read, in the order the reads started.
    QStringList readPaths() const
    {
        QStringList out;
        for (const QString &r : reads)
            if (r.startsWith(QLatin1String("begin ")))
                out.append(r.mid(6));
        return out;
    }

protected:
    void started(Call call, const QString &path) override
    {
        if (call == Get)
            reads.append(QStringLiteral("begin ") + path);
    }
    void finished(Call call, const QString &path) override
    {
        if (call == Get)
            reads.append(QStringLiteral("end ") + path);
        else if (call & Writes)
            writes.append(nameOf(call) + QLatin1Char(' ') + path);
    }
    void failed(Call call, const QString &path, const StoreError &) override
    {
        if (call == Get)
            reads.append(QStringLiteral("fail ") + path);
    }
    bool refuses(Call call, const QString &path) override
    {
        if (call == Get)
            return failReads;
        return GatedStore::refuses(call, path);
    }
    StoreError refusal(Call call, const QString &path) const override
    {
        if (call == Get || writesUnavailable)
            return StoreError(QStringLiteral("unavailable"), QStringLiteral("The service is currently unavailable."));
        return GatedStore::refusal(call, path);
    }
};

// The bottom messages shown through the route, as "<colour>: <text>", the colour named
// for the message's kind (red: error, green: success, orange: refusal, grey: notice).
inline QStringList snacks(const QSignalSpy &spy)
{
    QStringList out;
    for (const QList<QVariant> &args : spy) {
        const QString name = [&] {
            switch (args.at(1).value<ui::MesajTuru>()) {
            case ui::MesajTuru::Basari:
                return QStringLiteral("green");
            case ui::MesajTuru::Ret:
                return QStringLiteral("orange");
            case ui::MesajTuru::Bilgi:
                return QStringLiteral("grey");
            case ui::MesajTuru::Hata:
                break;
            }
            return QStringLiteral("red");
        }();
        out.append(name + QStringLiteral(": ") + args.at(0).toString());
    }
    return out;
}

class StoreFixture : public testing::Test {
protected:
    QTemporaryDir dir;
    std::unique_ptr<docstore::LocalStore> local = docstore::LocalStore::open(dir.path());
    RecordingStore store{*local};
    auth::LocalAuth auth{dir.path(), QStringLiteral("app")};
    auth::User me; // set by signIn()
    ui::AppAyarlari ayarlar{nullptr};
    ui::MesajYolu mesajlar{&ayarlar};
    QSignalSpy messages{&mesajlar, &ui::MesajYolu::goster};
    // What the controllers are given: the recorded store, the accounts, settings and route.
    ui::Services services{&store, &auth, &ayarlar, &mesajlar};

    // Creates an account with its profile document (as sign-up writes it) and signs it in.
    void signIn(const QString &name = QStringLiteral("Ayşe Kaya"))
    {
        const QString email = QStringLiteral("ayse@example.com"), password = QStringLiteral("secret123");
        me = run(data::createLocalUser(*local, auth, email, password, name, false, true));
        run(auth.signIn(email, password));
    }

    // Direct access to the store, not recorded (set-up and checks).
    void put(const DocumentPath &path, const Map &fields) { run(local->set(path, fields)); }
    DocumentSnapshot read(const DocumentPath &path) { return run(local->get(path)); }
    Map data(const DocumentPath &path) { return read(path).data; }
    bool exists(const DocumentPath &path) { return read(path).exists; }

    // Hands the services to a controller.
    template<typename T>
    void wire(T &controller)
    {
        controller.setServisler(&services);
    }
};

} // namespace zuvek::test
