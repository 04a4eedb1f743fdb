/*
 * Plays the controller of one device against the store. start subscribes to the device document,
 * and onSnapshot prints each relay change of kontrol against the previous map in relays_. When the
 * document is not online, onSnapshot writes durum online unless a report is already pending or a
 * stop began. stop sets stopping_, drops the subscription and, if the document existed, writes
 * durum offline. Writes that finish after the object is destroyed print nothing.
 */
#include "simulator.h"

#include "data/device.h"
#include "data/paths.h"

#include <QDateTime>
#include <QPointer>

namespace zuvek::cli {

using namespace docstore;

DeviceSimulator::DeviceSimulator(DocumentStore &store, QString code, QTextStream &out, QObject *parent)
    : QObject(parent), store_(store), code_(std::move(code)), out_(out)
{
}

void DeviceSimulator::print(const QString &text)
{
    // Each line holds a UTC timestamp with milliseconds, the device code and the text.
    out_ << QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs) << ' ' << code_ << ' ' << text << Qt::endl;
}

void DeviceSimulator::start()
{
    // The subscription lives in sub_. Resetting sub_ in stop ends the following. Listen errors are
    // printed, not thrown.
    sub_ = store_.listen(data::deviceDoc(code_), [this](const DocumentSnapshot &s) { onSnapshot(s); },
                         [this](const StoreError &e) { print(QStringLiteral("error: ") + e.message()); });
}

void DeviceSimulator::onSnapshot(const DocumentSnapshot &s)
{
    // exists_ records the latest snapshot for stop, which writes offline only when the document
    // exists.
    exists_ = s.exists;
    if (!s.exists) {
        // The waiting line is printed once per stretch of absence, not for every snapshot.
        if (!waitingReported_)
            print(QStringLiteral("no such device yet; waiting for its document"));
        waitingReported_ = true;
        // Clearing haveRelays_ makes every relay print again when the document comes back.
        haveRelays_ = false;
        return;
    }
    waitingReported_ = false;

    // A connected controller keeps reporting itself online (linking resets it to offline).
    if (!data::isOnline(s) && !stopping_ && !reporting_)
        reportOnline();

    const Map relays = s.get(data::f::kontrol).toMap();
    QStringList keys = relays.keys();
    // Keys that were known but are missing now are added, so their removal is printed.
    for (const QString &k : relays_.keys())
        if (!relays.contains(k))
            keys.append(k);
    // Keys are visited in the order given by data::sortedRelayKeys, so output order does not
    // depend on the map.
    for (const QString &key : data::sortedRelayKeys(keys)) {
        const bool had = relays_.contains(key);
        const bool has = relays.contains(key);
        const bool was = relays_.value(key).toBool();
        const bool now = relays.value(key).toBool();
        if (!has)
            print(key + QStringLiteral(" removed"));
        else if (!haveRelays_ || !had || was != now)
            print(key + (now ? QStringLiteral(" on") : QStringLiteral(" off")));
    }
    relays_ = relays;
    haveRelays_ = true;
}

QCoro::Task<> DeviceSimulator::reportOnline()
{
    // reporting_ stays set while the write is pending, so further snapshots do not start a second
    // write.
    reporting_ = true;
    // The simulator may be destroyed while the write is pending: it is not touched then.
    const QPointer<DeviceSimulator> self(this);
    QString outcome;
    try {
        const FieldUpdates online{{{data::f::durum}, data::val::online}};
        co_await store_.update(data::deviceDoc(code_), online);
        outcome = QStringLiteral("online");
    } catch (const StoreError &e) {
        outcome = QStringLiteral("could not report online: ") + e.message();
    }
    // After destruction nothing is touched, including reporting_.
    if (!self)
        co_return;
    print(outcome);
    // Cleared whether the write succeeded or failed. After a failure, the next snapshot that is
    // still not online tries again.
    reporting_ = false;
}

QCoro::Task<> DeviceSimulator::stop()
{
    // Set first, so a snapshot handled from here on no longer reports online.
    stopping_ = true;
    sub_.reset();
    // With no document there is nothing to mark offline.
    if (!exists_)
        co_return;
    const QPointer<DeviceSimulator> self(this);
    QString outcome;
    try {
        const FieldUpdates offline{{{data::f::durum}, data::val::offline}};
        co_await store_.update(data::deviceDoc(code_), offline);
        outcome = QStringLiteral("offline");
    } catch (const StoreError &e) {
        outcome = QStringLiteral("could not report offline: ") + e.message();
    }
    if (self)
        print(outcome);
}

} // namespace zuvek::cli
