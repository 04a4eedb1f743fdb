#pragma once
// Relay control of the device detail screen: one relay, or all at once (after the
// screen's warning). Nothing is writable while the device is offline.

#include "ui/controller.h"
#include "devices/cihazizleyici.h"
#include "devices/sonuclar.h"

namespace zuvek::devices {

class CihazDetayKontrol : public ui::Controller {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(zuvek::devices::CihazIzleyici *cihaz READ cihaz CONSTANT)
    Q_PROPERTY(QString kod READ kod WRITE setKod NOTIFY kodChanged)
    Q_PROPERTY(QString erisim MEMBER erisim_ NOTIFY erisimChanged)
    Q_PROPERTY(bool tamErisim READ tamErisim NOTIFY erisimChanged)
public:
    explicit CihazDetayKontrol(QObject *parent = nullptr);

    CihazIzleyici *cihaz() { return &cihaz_; }
    QString kod() const { return cihaz_.kod(); }
    void setKod(const QString &k);
    bool tamErisim() const { return erisim_ == QLatin1String("tam"); }

    // Sets one relay; false (nothing written) while the device is offline.
    Q_INVOKABLE bool roleDegistir(const QString &key, bool value);
    QCoro::Task<Sonuc::Role> roleDegistirAsync(QString key, bool value);
    // Sets every relay of the shown map to `value` in one write, after the screen's warning
    // was confirmed. Nothing is written while offline or without relays.
    Q_INVOKABLE void tumunuDegistir(bool value);
    QCoro::Task<Sonuc::Role> tumunuDegistirAsync(bool value);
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

protected:
    void servislerDegisti() override;

private:
    // Runs a relay write with its rows marked as on their way; reports a refusal.
    QCoro::Task<Sonuc::Role> yaz(QString code, QStringList keys, QCoro::Task<> write);

    CihazIzleyici cihaz_;
    QString sonHata_;
    QString erisim_ = QStringLiteral("tam");
};

} // namespace zuvek::devices
