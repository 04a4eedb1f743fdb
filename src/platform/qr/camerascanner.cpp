#include "camerascanner.h"

#include "qr/cameradevice.h"
#include "qrcodec.h"
#include "util/module.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#ifdef Q_OS_LINUX
#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <unistd.h>
#endif
#include <chrono>

namespace zuvek::qr {

namespace {

Q_LOGGING_CATEGORY(lcCamera, "zuvek.platform.qr")

// The camera module, loaded the first time a scanner opens a camera; its entry points, or
// nulls when it cannot be loaded (said once in the log).
struct CameraModule {
    CameraPresentFn present = nullptr;
    OpenCameraFn open = nullptr;
};

const CameraModule &cameraModule()
{
    static const CameraModule loaded = [] {
        CameraModule m;
        QString error;
        m.open = reinterpret_cast<OpenCameraFn>(
            resolveModule(ZUVEK_CAMERA_MODULE_NAME, ZUVEK_CAMERA_MODULE_BUILD_PATH, kOpenCameraSymbol, &error));
        if (m.open)
            m.present = reinterpret_cast<CameraPresentFn>(
                resolveModule(ZUVEK_CAMERA_MODULE_NAME, ZUVEK_CAMERA_MODULE_BUILD_PATH, kCameraPresentSymbol, &error));
        if (!m.open || !m.present) {
            qCWarning(lcCamera).noquote() << "the camera cannot be used:" << error;
            m = {};
        }
        return m;
    }();
    return loaded;
}

} // namespace

// Whether a video capture device is attached. On Linux it is read from the kernel's
// device nodes: the media framework's device list would also start its audio service,
// which warns on every machine without a sound server, and a scan needs no audio. The
// framework is asked once a camera is there to be opened.
bool CameraScanner::capturePresent()
{
#ifdef Q_OS_LINUX
    const QDir dev(QStringLiteral("/dev"));
    const QStringList nodes = dev.entryList({QStringLiteral("video*")}, QDir::System);
    for (const QString &name : nodes) {
        const int fd = ::open(QFile::encodeName(dev.filePath(name)).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        v4l2_capability cap{};
        const bool ok = ::ioctl(fd, VIDIOC_QUERYCAP, &cap) == 0;
        ::close(fd);
        const quint32 caps = (cap.capabilities & V4L2_CAP_DEVICE_CAPS) ? cap.device_caps : cap.capabilities;
        if (ok && (caps & (V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_VIDEO_CAPTURE_MPLANE)))
            return true;
    }
    return false;
#else
    return cameraModule().present && cameraModule().present();
#endif
}

CameraScanner::CameraScanner(QObject *parent)
    : QObject(parent)
    , clock_([] {
        return qint64(std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::steady_clock::now().time_since_epoch()).count());
    })
{
    available_ = capturePresent();
#ifdef Q_OS_LINUX
    nodes_.addPath(QStringLiteral("/dev"));
    connect(&nodes_, &QFileSystemWatcher::directoryChanged, this, &CameraScanner::refreshAvailable);
#endif
    connect(&watcher_, &QFutureWatcherBase::finished, this, &CameraScanner::onJobFinished);
}

CameraScanner::~CameraScanner()
{
    // A decode still running works on its own copy of the frame; its result is dropped.
    watcher_.disconnect(this);
    stop();
}

bool CameraScanner::active() const
{
    return camera_ && camera_->active();
}

bool CameraScanner::torchAvailable() const
{
    return camera_ && camera_->torchSupported();
}

void CameraScanner::setClock(Clock clock)
{
    clock_ = std::move(clock);
}

void CameraScanner::refreshAvailable()
{
    const bool now = capturePresent();
    if (now == available_)
        return;
    available_ = now;
    Q_EMIT availableChanged();
    // A camera plugged in while the scanner is shown starts at once.
    if (available_ && wanted_ && !camera_)
        start();
}

void CameraScanner::start()
{
    wanted_ = true;
    if (camera_ || !available_ || !cameraModule().open)
        return;

    CameraDevice::Events events;
    events.activeChanged = [this] {
        Q_EMIT activeChanged();
        Q_EMIT torchAvailableChanged();
    };
    events.failed = [this](const QString &message) {
        Q_EMIT error(message.isEmpty() ? QStringLiteral("the camera failed") : message);
    };
    events.wantsFrame = [this] { return !busy() && !throttled(); };
    events.frame = [this](const QImage &image) { feedImage(image); };
    camera_.reset(cameraModule().open(std::move(events), externalSink_.data(), torch_));
}

void CameraScanner::stop()
{
    wanted_ = false;
    const bool wasActive = active();
    camera_.reset();
    if (torch_) {
        torch_ = false;
        Q_EMIT torchChanged();
    }
    if (wasActive) {
        Q_EMIT activeChanged();
        Q_EMIT torchAvailableChanged();
    }
}

void CameraScanner::setTorch(bool on)
{
    if (torch_ == on)
        return;
    torch_ = on;
    if (camera_)
        camera_->setTorch(on);
    Q_EMIT torchChanged();
}

void CameraScanner::setVideoSink(QObject *sink)
{
    if (externalSink_ == sink)
        return;
    externalSink_ = sink;
    if (camera_)
        camera_->setVideoSink(sink);
    Q_EMIT videoSinkChanged();
}

bool CameraScanner::throttled() const
{
    return lastReport_ && clock_() - *lastReport_ < reportIntervalMs;
}

void CameraScanner::feedImage(const QImage &image)
{
    if (image.isNull() || busy() || throttled())
        return;
    runJob([image] { return Job{decode(image), {}, false}; });
}

void CameraScanner::scanImageFile(const QString &path)
{
    if (busy()) {
        pendingFiles_.append(path);
        return;
    }
    runJob([path] {
        const FileCodes found = decodeFile(path);
        if (!found.opened)
            return Job{{}, QStringLiteral("cannot read %1: %2").arg(path, found.error), true};
        if (found.codes.isEmpty())
            return Job{{}, QStringLiteral("no code found in %1").arg(path), true};
        return Job{found.codes, {}, true};
    });
}

void CameraScanner::runJob(std::function<Job()> work)
{
    decoding_ = true;
    watcher_.setFuture(QtConcurrent::run(std::move(work)));
}

void CameraScanner::onJobFinished()
{
    decoding_ = false;
    const Job job = watcher_.result();
    const QPointer<CameraScanner> self(this); // a receiver may delete the scanner
    if (job.fromFile) {
        if (!job.error.isEmpty())
            Q_EMIT error(job.error);
        else
            Q_EMIT detected(job.codes);
    } else if (!job.codes.isEmpty() && !throttled()) {
        lastReport_ = clock_();
        Q_EMIT detected(job.codes);
    }
    if (self && !busy() && !pendingFiles_.isEmpty())
        scanImageFile(pendingFiles_.takeFirst());
}

} // namespace zuvek::qr
