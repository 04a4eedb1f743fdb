#include "app/dashboard.h"

#include "data/device.h"
#include "data/link.h"
#include "data/paths.h"

namespace zuvek::app {

QCoro::Task<int> onlineSay(docstore::DocumentStore &store, QList<docstore::DocumentSnapshot> links)
{
    int count = 0;
    for (const docstore::DocumentSnapshot &link : links) {
        const QString code = data::readLink(link).kod;
        if (!data::isDocumentId(code))
            continue;
        const docstore::DocumentSnapshot device = co_await store.get(data::deviceDoc(code));
        if (data::isOnline(device))
            ++count;
    }
    co_return count;
}

OnlineCihazSayaci::OnlineCihazSayaci(QObject *parent) : QObject(parent)
{
    connect(&links_, &ui::DocumentListModel::guncellendi, this, &OnlineCihazSayaci::yenile);
}

void OnlineCihazSayaci::setUid(const QString &uid)
{
    if (uid_ == uid)
        return;
    uid_ = uid;
    Q_EMIT uidChanged();
    links_.setUid(uid);
}

void OnlineCihazSayaci::setSayi(int n)
{
    if (sayi_ == n)
        return;
    sayi_ = n;
    Q_EMIT sayiChanged();
}

void OnlineCihazSayaci::yenile() { sayAsync(); }

QCoro::Task<> OnlineCihazSayaci::sayAsync()
{
    if (!links_.store())
        co_return;
    if (links_.hata()) {
        setSayi(0);
        co_return;
    }
    const quint64 mine = ++generation_;
    QPointer<OnlineCihazSayaci> self(this);
    int n = 0;
    try {
        n = co_await onlineSay(*links_.store(), links_.snapshots());
    } catch (const docstore::StoreError &) {
        n = 0; // a failed read ends the count
    }
    if (self && mine == generation_)
        self->setSayi(n);
}

} // namespace zuvek::app
