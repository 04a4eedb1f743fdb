#pragma once
// Pieces of the dashboard: the online counter.

#include "ui/services.h"
#include "ui/baglantilistesi.h"

#include <QObject>
#include <QQmlEngine>

namespace zuvek::app {

// The number of the given link documents whose device is online, read one after another.
QCoro::Task<int> onlineSay(docstore::DocumentStore &store, QList<docstore::DocumentSnapshot> links);

// The dashboard's online summary: its own subscription to the user's links, recounted on
// every update and on every redraw.
class OnlineCihazSayaci : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(zuvek::ui::Services *servisler READ servisler WRITE setServisler NOTIFY storeChanged)
    Q_PROPERTY(QString uid READ uid WRITE setUid NOTIFY uidChanged)
    Q_PROPERTY(int sayi READ sayi NOTIFY sayiChanged)
public:
    explicit OnlineCihazSayaci(QObject *parent = nullptr);

    docstore::DocumentStore *store() const { return links_.store(); }
    void setStore(docstore::DocumentStore *s) { links_.setStore(s); Q_EMIT storeChanged(); }
    // The store comes from the services handle.
    ui::Services *servisler() const { return servisler_; }
    void setServisler(ui::Services *s)
    {
        servisler_ = s;
        setStore(s ? s->store() : nullptr);
    }
    QString uid() const { return uid_; }
    void setUid(const QString &uid);
    int sayi() const { return sayi_; }

    // Starts a count over the current list (a redraw).
    Q_INVOKABLE void yenile();
    QCoro::Task<> sayAsync();

Q_SIGNALS:
    void storeChanged();
    void uidChanged();
    void sayiChanged();

private:
    QPointer<ui::Services> servisler_;
    void setSayi(int n);

    ui::BaglantiListesi links_;
    QString uid_;
    int sayi_ = 0;
    quint64 generation_ = 0; // only the latest count may set the number
};

} // namespace zuvek::app
