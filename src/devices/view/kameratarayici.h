#pragma once
// The camera scanner as the scan screen's QML type `KameraTarayici`.

#include "qr/camerascanner.h"

#include <QQmlEngine>

namespace zuvek::devices {

struct KameraTarayiciForeign {
    Q_GADGET
    QML_FOREIGN(zuvek::qr::CameraScanner)
    QML_NAMED_ELEMENT(KameraTarayici)
};

} // namespace zuvek::devices
