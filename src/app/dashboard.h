#pragma once
// Pieces of the dashboard: the online counter.

#include "ui/baglantilistesi.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>

namespace zuvek::app {

// The dashboard's online summary: how many of the listed links' devices are online, derived
// from the live state the list's rows hold (the same state the device rows show), so it
// follows every change of a device or of the list at once and reads nothing itself.
class OnlineCihazSayaci : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The user's links; the counter has the list follow its devices' states.
    Q_PROPERTY(zuvek::ui::BaglantiListesi *baglantilar READ baglantilar WRITE setBaglantilar NOTIFY baglantilarChanged)
    // 0 while the list's subscription has failed.
    Q_PROPERTY(int sayi READ sayi NOTIFY sayiChanged)
public:
    explicit OnlineCihazSayaci(QObject *parent = nullptr);

    ui::BaglantiListesi *baglantilar() const { return baglantilar_; }
    void setBaglantilar(ui::BaglantiListesi *model);
    int sayi() const { return sayi_; }

Q_SIGNALS:
    void baglantilarChanged();
    void sayiChanged();

private:
    void say();

    QPointer<ui::BaglantiListesi> baglantilar_;
    QList<QMetaObject::Connection> baglar_;
    int sayi_ = 0;
};

} // namespace zuvek::app
