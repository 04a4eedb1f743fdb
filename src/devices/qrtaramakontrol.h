#pragma once
// The QR scan screen: the camera scanner, the processing flag (one lookup per scan) and
// the torch flag.

#include "qr/camerascanner.h"

#include <QColor>
#include <QObject>
#include <QQmlEngine>

namespace zuvek::devices {

class QRTaramaKontrol : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool isleniyor READ isleniyor NOTIFY durumChanged)
    Q_PROPERTY(bool fener READ fener NOTIFY durumChanged)
    Q_PROPERTY(bool kameraVar READ kameraVar NOTIFY durumChanged)
    Q_PROPERTY(QVideoSink *videoSink READ videoSink WRITE setVideoSink NOTIFY durumChanged)
public:
    explicit QRTaramaKontrol(QObject *parent = nullptr);

    bool isleniyor() const { return isleniyor_; }
    bool fener() const { return fener_; }
    bool kameraVar() const { return scanner_.available(); }
    QVideoSink *videoSink() const { return scanner_.videoSink(); }
    void setVideoSink(QVideoSink *sink);
    qr::CameraScanner &tarayici() { return scanner_; }

    // Handles one detection (the raw texts of its codes; only the first counts).
    Q_INVOKABLE void qrOkundu(const QStringList &kodlar);
    Q_INVOKABLE void fenerDegistir();
    // Reads a code from an image file through the same rule (machines without a camera).
    Q_INVOKABLE void resimdenOku(const QUrl &dosya);

Q_SIGNALS:
    void durumChanged();
    // An accepted code: the screen puts the lookup screen in its place with it.
    void kabulEdildi(const QString &kod);
    void snack(const QString &metin, const QColor &renk, int stil);

private:
    qr::CameraScanner scanner_;
    bool isleniyor_ = false;
    bool fener_ = false;
};

} // namespace zuvek::devices
