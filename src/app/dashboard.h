#pragma once
// Pieces of the dashboard: the avatar's letters and the online counter.

#include "ui/baglantilistesi.h"

#include <QObject>
#include <QQmlEngine>

namespace zuvek::app {

// One or two upper-case letters for an avatar: the first letters of the first two words,
// the first letter of a single word, "U" for no name.
QString initials(const QString &name);

// The number of the given link documents whose device is online, read one after another.
QCoro::Task<int> onlineSay(docstore::DocumentStore &store, QList<docstore::DocumentSnapshot> links);

// Helpers for the views: avatar text from the profile.
class Avatar : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;
    Q_INVOKABLE static QString initials(const QString &name) { return app::initials(name); }
    // The chosen emoji of a photo address "emoji:<x>", else the initials of the name.
    Q_INVOKABLE static QString metin(const QString &photoUrl, const QString &displayName);
    // The first word of a display name, for the greeting.
    Q_INVOKABLE static QString ilkKelime(const QString &displayName);
};

// The dashboard's online summary: its own subscription to the user's links, recounted on
// every update and on every redraw.
class OnlineCihazSayaci : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(zuvek::docstore::DocumentStore *store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(QString uid READ uid WRITE setUid NOTIFY uidChanged)
    Q_PROPERTY(int sayi READ sayi NOTIFY sayiChanged)
public:
    explicit OnlineCihazSayaci(QObject *parent = nullptr);

    docstore::DocumentStore *store() const { return links_.store(); }
    void setStore(docstore::DocumentStore *s) { links_.setStore(s); Q_EMIT storeChanged(); }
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
    void setSayi(int n);

    ui::BaglantiListesi links_;
    QString uid_;
    int sayi_ = 0;
    quint64 generation_ = 0; // only the latest count may set the number
};

} // namespace zuvek::app
