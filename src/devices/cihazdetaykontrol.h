#pragma once
// Relay control of the device detail screen: one relay, or all at once (after the
// screen's warning). Nothing is writable while the device is offline.

#include "ui/controller.h"
#include "devices/cihazizleyici.h"
#include "devices/sonuclar.h"

#include <functional>

namespace zuvek::devices {

class CihazDetayKontrol : public ui::Controller {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(zuvek::devices::CihazIzleyici *cihaz READ cihaz CONSTANT)
    Q_PROPERTY(QString kod READ kod WRITE setKod NOTIFY kodChanged)
    Q_PROPERTY(QString erisim MEMBER erisim_ NOTIFY erisimChanged)
    Q_PROPERTY(bool tamErisim READ tamErisim NOTIFY erisimChanged)
    // The signed-in user's link to the device still exists: true until a snapshot of the
    // link says it is gone (the owner took the user off the device, or the device left
    // the user's list in another window). From then on nothing is written.
    Q_PROPERTY(bool listede READ listede NOTIFY listedeChanged)
public:
    explicit CihazDetayKontrol(QObject *parent = nullptr);

    CihazIzleyici *cihaz() { return &cihaz_; }
    QString kod() const { return cihaz_.kod(); }
    void setKod(const QString &k);
    bool tamErisim() const { return listede_ && erisim_ == QLatin1String("tam"); }
    bool listede() const { return listede_; }

    // Sets one relay; false (nothing written) while the device is offline.
    Q_INVOKABLE bool roleDegistir(const QString &key, bool value);
    QCoro::Task<CihazSonuc::Role> roleDegistirAsync(QString key, bool value);
    // Sets every relay of the shown map to `value` in one write, after the screen's warning
    // was confirmed. Nothing is written while offline or without relays.
    Q_INVOKABLE void tumunuDegistir(bool value);
    QCoro::Task<CihazSonuc::Role> tumunuDegistirAsync(bool value);
    // The text keys of the all on / all off warning.
    Q_INVOKABLE static QString uyariBaslikAnahtari(bool value);
    Q_INVOKABLE static QString uyariMetinAnahtari(bool value);
    // The database's text of the last refused relay write.
    const QString &sonHata() const { return sonHata_; }
    // Puts a text on the system clipboard and says so.
    Q_INVOKABLE void kopyala(const QString &text);

Q_SIGNALS:
    void kodChanged();
    void erisimChanged();
    void listedeChanged();
    // The link disappeared while the screen was open: the screen closes (the message
    // was shown).
    void listedenCikti();

protected:
    void servislerDegisti() override;

private:
    // Runs a relay write of the shown device with its rows marked as on their way;
    // reports a refusal. Nothing is written while the device is offline or when a key is
    // not one of its relays.
    using Write = std::function<QCoro::Task<>(docstore::DocumentStore &, const QString &code)>;
    QCoro::Task<CihazSonuc::Role> yaz(QStringList keys, Write write);

    // Follows the signed-in user's link to the shown device.
    void baglantiyiIzle();

    CihazIzleyici cihaz_;
    Subscription baglanti_;
    bool listede_ = true;
    QString sonHata_;
    QString erisim_ = QStringLiteral("tam");
};

} // namespace zuvek::devices
