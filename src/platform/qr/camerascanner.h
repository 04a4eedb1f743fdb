#pragma once
// A live code scanner on the machine's camera: preview into a video sink, decoding of
// the frames on a worker thread, at most one report every 250 ms, and the torch.
// The screen that shows it wraps it for QML. The camera itself (Qt Multimedia) is a module
// loaded when the scanner first opens one (cameradevice.h).

#include <QFileSystemWatcher>
#include <QFutureWatcher>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace zuvek::qr {

class CameraDevice;

class CameraScanner : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool available READ available NOTIFY availableChanged)
    Q_PROPERTY(bool active READ active NOTIFY activeChanged)
    Q_PROPERTY(bool torchAvailable READ torchAvailable NOTIFY torchAvailableChanged)
    Q_PROPERTY(bool torch READ torch WRITE setTorch NOTIFY torchChanged)
    // A QVideoSink (a QML VideoOutput's); typed as QObject so that this class needs no Qt Multimedia.
    Q_PROPERTY(QObject *videoSink READ videoSink WRITE setVideoSink NOTIFY videoSinkChanged)

public:
    // Milliseconds on a monotonic clock; tests put a hand-driven clock in its place.
    using Clock = std::function<qint64()>;
    static constexpr qint64 reportIntervalMs = 250;

    explicit CameraScanner(QObject *parent = nullptr);
    ~CameraScanner() override;

    // Whether the machine has a camera. Without one, start() does nothing and codes can
    // still be read from image files (scanImageFile).
    bool available() const { return available_; }
    // Whether the camera is running.
    bool active() const;
    // Known once the camera runs; false without a camera or when it has no torch.
    bool torchAvailable() const;
    // The torch state asked for; off at start and whenever the scanner stops.
    bool torch() const { return torch_; }

    QObject *videoSink() const { return externalSink_; }
    // Where the preview goes (the QVideoSink of a QML VideoOutput). Frames are read from it
    // for decoding; without one the scanner decodes from a sink of its own.
    void setVideoSink(QObject *sink);

    void setClock(Clock clock);
    // True while a decode is running; frames that arrive meanwhile are dropped.
    bool busy() const { return decoding_; }

public Q_SLOTS:
    // Opens the rear camera (else the default, else the first one) and starts scanning.
    void start();
    void stop();
    void setTorch(bool on);

    // One frame to decode. Dropped while a decode runs or within 250 ms of the last report;
    // a frame with at least one code is reported through detected().
    void feedImage(const QImage &image);
    // Reads a still image file and reports its codes through detected(), or error() when
    // the file cannot be read or holds no code. Not subject to dropping or the interval.
    void scanImageFile(const QString &path);

Q_SIGNALS:
    // The raw text of every code found in one frame, never empty.
    void detected(const QStringList &codes);
    void error(const QString &message);
    void availableChanged();
    void activeChanged();
    void torchAvailableChanged();
    void torchChanged();
    void videoSinkChanged();

private:
    struct Job {
        QStringList codes;
        QString error;  // a still image that could not be read
        bool fromFile = false;
    };

    void refreshAvailable();
    static bool capturePresent();
    bool throttled() const;
    void runJob(std::function<Job()> work);
    void onJobFinished();

    bool available_ = false;
    bool torch_ = false;
    bool wanted_ = false; // start() was called and stop() not since
    bool decoding_ = false;
    Clock clock_;
    std::optional<qint64> lastReport_;

    QFileSystemWatcher nodes_; // the device folder, for cameras plugged in or out
    std::unique_ptr<CameraDevice> camera_;
    QPointer<QObject> externalSink_;

    QFutureWatcher<Job> watcher_;
    QStringList pendingFiles_; // files asked for while a decode ran
};

} // namespace zuvek::qr
