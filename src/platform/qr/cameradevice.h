#pragma once
// The camera itself, on Qt Multimedia: a library of its own that the scanner loads when it
// first opens a camera (camerascanner.cpp), so that a start without a scan does not load Qt
// Multimedia and its audio and codec libraries.

#include <QImage>
#include <QString>
#include <functional>

class QObject;

namespace zuvek::qr {

class CameraDevice {
public:
    // What the camera tells the scanner, on the UI thread.
    struct Events {
        std::function<void()> activeChanged;            // started or stopped
        std::function<void(const QString &)> failed;    // the camera's own words
        std::function<bool()> wantsFrame;               // whether a frame now would be decoded
        std::function<void(const QImage &)> frame;      // one frame, only when wanted
    };

    virtual ~CameraDevice() = default;
    virtual bool active() const = 0;
    virtual bool torchSupported() const = 0;
    virtual void setTorch(bool on) = 0;
    // Where the preview goes: a QVideoSink (a QML VideoOutput's), or null for one of its own.
    virtual void setVideoSink(QObject *sink) = 0;
};

// The module's entry points, looked up by name: whether a camera is attached, and the rear
// camera (else the default, else the first one) opened and started, or null without one.
using CameraPresentFn = bool (*)();
using OpenCameraFn = CameraDevice *(*)(CameraDevice::Events events, QObject *sink, bool torch);
inline constexpr char kCameraPresentSymbol[] = "zuvek_camera_present";
inline constexpr char kOpenCameraSymbol[] = "zuvek_open_camera";

} // namespace zuvek::qr
