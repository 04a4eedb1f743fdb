/*
 * Handles the QR scan screen's inputs. Camera detections go through data::judgeDetection. Picture
 * files are decoded on a worker thread that watcher_ follows, and their codes go through the same
 * decision. An accepted code sets the busy flag and emits kabulEdildi; while that flag stays set,
 * further detections and picture reads are ignored.
 */
#include "devices/qrtaramakontrol.h"

#include "devices/deviceslogging.h"

#include "data/qrrule.h"

#include <QLoggingCategory>
#include <QtConcurrent>


namespace zuvek::devices {

QRTaramaKontrol::QRTaramaKontrol(QObject *parent) : ui::Controller(parent)
{
    connect(&watcher_, &QFutureWatcher<qr::FileCodes>::finished, this, &QRTaramaKontrol::resimBitti);
}

QRTaramaKontrol::~QRTaramaKontrol()
{
    // Blocks until a running decode ends, so the controller is not destroyed while the worker
    // still runs.
    watcher_.waitForFinished();
}

void QRTaramaKontrol::setKameraVar(bool var)
{
    if (kameraVar_ == var)
        return;
    kameraVar_ = var;
    Q_EMIT durumChanged();
}

CihazSonuc::Tarama QRTaramaKontrol::qrOkundu(const QStringList &kodlar)
{
    if (yukleniyor())
        return CihazSonuc::Tarama::Yoksay;
    const data::QrKarari karar = data::judgeDetection(kodlar);
    switch (karar.kind) {
    case data::QrKarari::Ignore:
        return CihazSonuc::Tarama::Yoksay;
    case data::QrKarari::Refuse:
        bildir(mesaj(CihazSonuc::Tarama::GecersizKod));
        return CihazSonuc::Tarama::GecersizKod;
    case data::QrKarari::Accept:
        break;
    }
    setYukleniyor(true);
    Q_EMIT durumChanged();
    Q_EMIT kabulEdildi(karar.code);
    return CihazSonuc::Tarama::Kabul;
}

void QRTaramaKontrol::fenerDegistir()
{
    fener_ = !fener_;
    Q_EMIT durumChanged();
}

void QRTaramaKontrol::kameraHatasi(const QString &ayrinti)
{
    // The details are for whoever reads the log; the user gets a plain sentence.
    qCWarning(lcDevices) << "camera failed:" << ayrinti;
    bildir(mesaj(CihazSonuc::Tarama::KameraHatasi));
}

void QRTaramaKontrol::resimdenOku(const QUrl &dosya)
{
    if (resimOkunuyor_ || yukleniyor())
        return;
    // Local file URLs become paths; any other URL is passed to the decoder as its text.
    const QString path = dosya.isLocalFile() ? dosya.toLocalFile() : dosya.toString();
    resimOkunuyor_ = true;
    watcher_.setFuture(QtConcurrent::run(&qr::decodeFile, path));
    Q_EMIT durumChanged();
}

void QRTaramaKontrol::resimBitti()
{
    // Cleared first, so qrOkundu and the emitted state already see the read as finished.
    resimOkunuyor_ = false;
    const qr::FileCodes okuma = watcher_.result();
    // qrOkundu or a message may lead to this controller being destroyed, so the signals after them
    // are guarded.
    QPointer<QRTaramaKontrol> self(this);
    if (!okuma.opened) {
        sonResimSonucu_ = CihazSonuc::Tarama::ResimAcilamadi;
        bildir(mesaj(sonResimSonucu_));
    } else if (okuma.codes.isEmpty()) {
        sonResimSonucu_ = CihazSonuc::Tarama::ResimdeKodYok;
        bildir(mesaj(sonResimSonucu_));
    } else {
        sonResimSonucu_ = qrOkundu(okuma.codes);
    }
    if (!self)
        return;
    Q_EMIT durumChanged();
    Q_EMIT resimOkundu();
}

} // namespace zuvek::devices
