// The camera on Qt Multimedia, loaded by the scanner when it first opens a camera.

#include "qr/cameradevice.h"

#include <QCamera>
#include <QCameraDevice>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QPointer>
#include <QVideoFrame>
#include <QVideoSink>

#include <algorithm>
#include <memory>

namespace zuvek::qr {

namespace {

// A CameraDevice on a QCamera and a QMediaCaptureSession. It keeps the torch state that was asked
// for until the camera runs, and forwards state changes, errors and decodable frames to the Events
// callbacks.
class MultimediaCamera final : public CameraDevice {
public:
    MultimediaCamera(const QCameraDevice &device, Events events, bool torch)
        : events_(std::move(events))
        , camera_(device)
        , torch_(torch)
    {
        session_.setCamera(&camera_);
        // These connections use context_ as receiver, so disconnecting context_ ends them. The
        // torch state asked for before start is applied here, because torchSupported() is false
        // until the camera is active.
        QObject::connect(&camera_, &QCamera::activeChanged, &context_, [this](bool on) {
            // The torch modes are known only once the camera runs.
            if (on && torchSupported())
                camera_.setTorchMode(torch_ ? QCamera::TorchOn : QCamera::TorchOff);
            events_.activeChanged();
        });
        QObject::connect(&camera_, &QCamera::errorOccurred, &context_, [this](QCamera::Error, const QString &message) {
            events_.failed(message);
        });
    }

    ~MultimediaCamera() override
    {
        if (torch_ && torchSupported())
            camera_.setTorchMode(QCamera::TorchOff);
        // Members are destroyed in reverse declaration order, so ownSink_ goes before session_.
        // Disconnecting and detaching the sink and camera first keeps the lambdas, which use
        // members, from running, and keeps the session from holding a deleted sink.
        QObject::disconnect(&camera_, nullptr, &context_, nullptr);
        QObject::disconnect(sinkConnection_);
        session_.setVideoSink(nullptr);
        session_.setCamera(nullptr);
    }

    void start() { camera_.start(); }

    bool active() const override { return camera_.isActive(); }
    bool torchSupported() const override { return camera_.isActive() && camera_.isTorchModeSupported(QCamera::TorchOn); }

    void setTorch(bool on) override
    {
        // Stored even when the torch is unsupported, so the activeChanged handler can apply it
        // once the camera runs.
        torch_ = on;
        if (torchSupported())
            camera_.setTorchMode(on ? QCamera::TorchOn : QCamera::TorchOff);
    }

    void setVideoSink(QObject *sink) override
    {
        QObject::disconnect(sinkConnection_);
        QVideoSink *target = qobject_cast<QVideoSink *>(sink);
        // A null or non-QVideoSink object falls back to an internal sink, created once and reused,
        // so frames still reach the decoder without a preview.
        if (!target) {
            if (!ownSink_)
                ownSink_ = std::make_unique<QVideoSink>();
            target = ownSink_.get();
        }
        session_.setVideoSink(target);
        sinkConnection_ = QObject::connect(target, &QVideoSink::videoFrameChanged, &context_, [this](const QVideoFrame &frame) {
            // Converting a frame costs time on this thread: only frames that will be decoded.
            if (frame.isValid() && events_.wantsFrame())
                events_.frame(frame.toImage());
        });
    }

private:
    Events events_;
    QObject context_; // the receiver of the camera's and the sink's signals
    QCamera camera_;
    QMediaCaptureSession session_;
    std::unique_ptr<QVideoSink> ownSink_;
    QMetaObject::Connection sinkConnection_;
    bool torch_ = false;
};

} // namespace

} // namespace zuvek::qr

using zuvek::qr::CameraDevice;

extern "C" __attribute__((visibility("default"))) bool zuvek_camera_present()
{
    return !QMediaDevices::videoInputs().isEmpty();
}

// Exported with C linkage so it can be looked up by name. The caller owns the returned camera and
// deletes it to close the camera; the result is null when there is no video input.
extern "C" __attribute__((visibility("default"))) CameraDevice *zuvek_open_camera(CameraDevice::Events events, QObject *sink,
                                                                                  bool torch)
{
    const QList<QCameraDevice> inputs = QMediaDevices::videoInputs();
    if (inputs.isEmpty())
        return nullptr;
    auto rear = std::find_if(inputs.cbegin(), inputs.cend(),
                             [](const QCameraDevice &d) { return d.position() == QCameraDevice::BackFace; });
    // The rear camera comes first. A laptop with only a front camera takes the default input, and
    // a null default falls back to the first input listed.
    QCameraDevice device = rear != inputs.cend() ? *rear : QMediaDevices::defaultVideoInput();
    if (device.isNull())
        device = inputs.constFirst();
    auto *camera = new zuvek::qr::MultimediaCamera(device, std::move(events), torch);
    camera->setVideoSink(sink);
    camera->start();
    return camera;
}
