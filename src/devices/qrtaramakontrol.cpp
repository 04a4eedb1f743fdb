#include "qrtaramakontrol.h"

#include "app/snack.h"
#include "data/qrrule.h"

#include <QUrl>

namespace zuvek::devices {

QRTaramaKontrol::QRTaramaKontrol(QObject *parent) : QObject(parent)
{
    connect(&scanner_, &qr::CameraScanner::detected, this, &QRTaramaKontrol::qrOkundu);
    connect(&scanner_, &qr::CameraScanner::availableChanged, this, &QRTaramaKontrol::durumChanged);
    // Errors come only from reading an image file.
    connect(&scanner_, &qr::CameraScanner::error, this, [this](const QString &message) {
        const bool unreadable = message.startsWith(QLatin1String("cannot read"));
        Q_EMIT snack(unreadable ? QStringLiteral("Resim açılamadı") : QStringLiteral("Resimde QR kod bulunamadı"),
                     app::renk::kirmizi, app::SnackStil::Yuvarlak);
    });
    scanner_.start(); // scanning starts by itself when the screen is shown
}

void QRTaramaKontrol::setVideoSink(QVideoSink *sink)
{
    scanner_.setVideoSink(sink);
    Q_EMIT durumChanged();
}

void QRTaramaKontrol::qrOkundu(const QStringList &kodlar)
{
    if (isleniyor_)
        return;
    const data::QrKarari karar = data::judgeDetection(kodlar);
    switch (karar.kind) {
    case data::QrKarari::Ignore:
        return;
    case data::QrKarari::Refuse:
        Q_EMIT snack(data::invalidQrMessage, app::renk::kirmizi, app::SnackStil::Yuvarlak);
        return;
    case data::QrKarari::Accept:
        isleniyor_ = true;
        scanner_.stop();
        Q_EMIT durumChanged();
        Q_EMIT kabulEdildi(karar.code);
        return;
    }
}

void QRTaramaKontrol::fenerDegistir()
{
    fener_ = !fener_;
    scanner_.setTorch(fener_);
    Q_EMIT durumChanged();
}

void QRTaramaKontrol::resimdenOku(const QUrl &dosya)
{
    if (!isleniyor_)
        scanner_.scanImageFile(dosya.isLocalFile() ? dosya.toLocalFile() : dosya.toString());
}

} // namespace zuvek::devices
