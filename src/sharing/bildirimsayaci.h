#pragma once
// The bell's unread counter: a live query for the signed-in user's notifications whose
// `okundu` is false.

#include "ui/services.h"
#include "ui/documentlistmodel.h"

#include <QObject>
#include <QQmlEngine>

namespace zuvek::sharing {

class BildirimSayaci : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(zuvek::ui::Services *servisler READ servisler WRITE setServisler NOTIFY storeChanged)
    // The signed-in user; empty: nobody, nothing counted.
    Q_PROPERTY(QString uid READ uid WRITE setUid NOTIFY uidChanged)
    // The number of unread notifications in the latest result; 0 until the first arrives.
    Q_PROPERTY(int sayi READ sayi NOTIFY sayiChanged)
    // The badge: empty for none, "1" to "9", then "9+".
    Q_PROPERTY(QString rozet READ rozet NOTIFY sayiChanged)
public:
    explicit BildirimSayaci(QObject *parent = nullptr);

    docstore::DocumentStore *store() const { return okunmamis_.store(); }
    void setStore(docstore::DocumentStore *s);
    // The store comes from the services handle.
    ui::Services *servisler() const { return servisler_; }
    void setServisler(ui::Services *s)
    {
        servisler_ = s;
        setStore(s ? s->store() : nullptr);
    }
    QString uid() const { return uid_; }
    void setUid(const QString &uid);
    int sayi() const { return okunmamis_.hata() ? 0 : okunmamis_.count(); }
    QString rozet() const;
    static QString rozet(int sayi);

Q_SIGNALS:
    void storeChanged();
    void uidChanged();
    void sayiChanged();

private:
    QPointer<ui::Services> servisler_;
    ui::DocumentListModel okunmamis_;
    QString uid_;
};

} // namespace zuvek::sharing
