#pragma once
// A relay controller as a peer of the app: it follows its device document, reports itself
// "online" in `durum`, prints every relay change of `kontrol`, and reports "offline" when stopped.

#include "docstore/documentstore.h"

#include <QObject>
#include <QTextStream>

namespace zuvek::cli {

class DeviceSimulator : public QObject {
    Q_OBJECT
public:
    DeviceSimulator(docstore::DocumentStore &store, QString code, QTextStream &out, QObject *parent = nullptr);

    void start();
    // Reports the device offline (when its document exists) and stops following it.
    QCoro::Task<> stop();
    const QString &code() const { return code_; }

private:
    void onSnapshot(const docstore::DocumentSnapshot &s);
    QCoro::Task<> reportOnline();
    void print(const QString &text);

    docstore::DocumentStore &store_;
    QString code_;
    QTextStream &out_;
    Subscription sub_;
    bool exists_ = false;
    bool waitingReported_ = false;
    bool reporting_ = false;
    bool stopping_ = false;
    bool haveRelays_ = false;
    docstore::Map relays_;
};

} // namespace zuvek::cli
