#pragma once
// The program's settings for one run (language, dark mode, notifications switch) and the
// Turkish/English translation table. Nothing is stored: every start begins with defaults.
// Every change is announced to the subscribers, in the order they subscribed, also when
// the value did not change.

#include "util/subscription.h"
#include "ui/singleinstance.h"

#include <QHash>
#include <QObject>
#include <QQmlEngine>
#include <QQmlPropertyMap>
#include <functional>
#include <QUrl>
#include <map>

namespace zuvek::ui {

class AppAyarlari : public QObject, public SingleInstance<AppAyarlari> {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool karanlikMod READ karanlikMod NOTIFY degisti)
    Q_PROPERTY(QString dil READ dil NOTIFY degisti)
    Q_PROPERTY(bool bildirimAcik READ bildirimAcik NOTIFY degisti)
    // The current language's texts by key, for bindings that must follow language changes
    // (`AppAyarlari.metin.giris_yap`). One object for the whole run whose entries change with
    // the language: a binding reads its one entry and is told when that entry changes, and
    // no read copies the table.
    Q_PROPERTY(QQmlPropertyMap *metin READ metin CONSTANT)
    // The program's version, as the build gives it (the project version in CMake).
    Q_PROPERTY(QString surum READ surum CONSTANT)
    // The folder the file choosers open in: the user's home folder, then the folder of the
    // last chosen file (for this run of the program).
    Q_PROPERTY(QUrl sonKlasor MEMBER sonKlasor_ NOTIFY sonKlasorChanged)
public:
    // No default constructor: QML must take the one instance from create().
    explicit AppAyarlari(QObject *parent);

    bool karanlikMod() const { return karanlikMod_; }
    QString dil() const { return dil_; }
    bool bildirimAcik() const { return bildirimAcik_; }
    QQmlPropertyMap *metin() const { return metin_; }
    static QString surum();

    // The text for `key` in the current language, else in Turkish, else the key itself.
    Q_INVOKABLE QString t(const QString &key) const;
    Q_INVOKABLE void dilDegistir(const QString &code);
    Q_INVOKABLE void temaDegistir(bool karanlik);
    Q_INVOKABLE void bildirimDegistir(bool acik);

    // Runs `action` on every announcement until the handle is dropped.
    Subscription subscribe(std::function<void()> action);

    QStringList keys() const; // the translated keys, for tests and tools
    // One section of the text table as it is stored ("tr", "en", or "sabit" for the texts
    // that stay Turkish in both languages), with no fallback.
    QHash<QString, QString> tablo(const QString &section) const;


Q_SIGNALS:
    // Raised after the subscribers ran, for QML bindings.
    void degisti();
    void sonKlasorChanged();

private:
    void announce();
    void refreshMetin();

    bool karanlikMod_ = false;
    QString dil_ = QStringLiteral("tr");
    bool bildirimAcik_ = true;
    QUrl sonKlasor_;
    QHash<QString, QHash<QString, QString>> ceviriler_;
    QQmlPropertyMap *metin_; // a child of this object
    std::map<quint64, std::function<void()>> subscribers_; // ordered by subscription
    quint64 nextId_ = 0;
};

} // namespace zuvek::ui
