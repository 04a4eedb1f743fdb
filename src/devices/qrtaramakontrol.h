#pragma once
// The QR scan screen's decisions: the processing flag (one lookup per scan), the torch
// flag, the codes the camera reports, a picture of a code read from a file, and the
// camera's failures. The camera itself belongs to the view.

#include "ui/controller.h"
#include "devices/sonuclar.h"
#include "qr/qrcodec.h"

#include <QFutureWatcher>
#include <QStringList>
#include <QUrl>

namespace zuvek::devices {

class QRTaramaKontrol : public ui::Controller {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool fener READ fener NOTIFY durumChanged)
    // Whether the machine has a camera (the view tells).
    Q_PROPERTY(bool kameraVar READ kameraVar WRITE setKameraVar NOTIFY durumChanged)
    // A picture is being read.
    Q_PROPERTY(bool resimOkunuyor READ resimOkunuyor NOTIFY durumChanged)
public:
    explicit QRTaramaKontrol(QObject *parent = nullptr);
    ~QRTaramaKontrol() override;

    bool fener() const { return fener_; }
    bool kameraVar() const { return kameraVar_; }
    void setKameraVar(bool var);
    // From the start of a picture's reading until its outcome is handled (not only while
    // the worker runs: its result waits in the event queue for a moment after that).
    bool resimOkunuyor() const { return resimOkunuyor_; }

    // One detection of the camera (the raw texts of its codes; only the first counts).
    Q_INVOKABLE zuvek::devices::CihazSonuc::Tarama qrOkundu(const QStringList &kodlar);
    Q_INVOKABLE void fenerDegistir();
    // The camera could not be opened or stopped working.
    Q_INVOKABLE void kameraHatasi(const QString &ayrinti);
    // Reads a code from a picture file, off the UI thread, through the same rule.
    Q_INVOKABLE void resimdenOku(const QUrl &dosya);
    // The outcome of the last picture read (for the command line and tests).
    CihazSonuc::Tarama sonResimSonucu() const { return sonResimSonucu_; }

Q_SIGNALS:
    void durumChanged();
    // An accepted code: the screen puts the lookup screen in its place with it.
    void kabulEdildi(const QString &kod);
    // A picture was read (whatever the outcome).
    void resimOkundu();

private:
    void resimBitti();

    bool resimOkunuyor_ = false;
    bool fener_ = false;
    bool kameraVar_ = false;
    CihazSonuc::Tarama sonResimSonucu_ = CihazSonuc::Tarama::Yoksay;
    QFutureWatcher<qr::FileCodes> watcher_;
};

} // namespace zuvek::devices
