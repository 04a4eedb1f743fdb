#pragma once
// The outcomes of the device screens' operations, and the one place their bottom messages
// are derived from. The command line decides its exit status from the same outcomes.

#include "ui/mesaj.h"

#include <QObject>
#include <QQmlEngine>

namespace zuvek::devices {

class CihazSonuc : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("outcomes")
    Q_CLASSINFO("RegisterEnumClassesUnscoped", "false")
public:
    // Looking a code up.
    enum class Arama {
        Bulundu,
        KodBos,          // nothing typed
        KodGecersiz,     // does not start with "ZUVEK-"
        Bulunamadi,
        ZatenKayitli,    // linked to someone already
        Hata,            // the read failed
        Mesgul,          // not now: a lookup runs or a device was found already
        Kurulmadi,       // no services
    };
    Q_ENUM(Arama)
    // Linking the found device.
    enum class Baglama { Baglandi, IsimBos, Hata, Mesgul, Kurulmadi };
    Q_ENUM(Baglama)
    // Removing a device from the user's list.
    enum class Silme { Silindi, Hata, Gecersiz, Kurulmadi };
    Q_ENUM(Silme)
    // Switching one relay or all of them.
    enum class Role {
        Yazildi,
        Cevrimdisi, // the device is offline: nothing written
        RoleYok,    // no such relay (or none at all): nothing written
        Erisimsiz,  // the signed-in user's link to the device is gone: nothing written
        Hata,
        Kurulmadi,
    };
    Q_ENUM(Role)
    // A scan: from the camera, or from a picture of the code.
    enum class Tarama { Kabul, Yoksay, GecersizKod, ResimAcilamadi, ResimdeKodYok, KameraHatasi };
    Q_ENUM(Tarama)
};

// `ek` is the failure's own text where the message shows it.
ui::Mesaj mesaj(CihazSonuc::Arama s, const QString &ek = {});
ui::Mesaj mesaj(CihazSonuc::Baglama s, const QString &ek = {});
ui::Mesaj mesaj(CihazSonuc::Silme s, const QString &ek = {});
ui::Mesaj mesaj(CihazSonuc::Role s, const QString &ek = {});
ui::Mesaj mesaj(CihazSonuc::Tarama s);

} // namespace zuvek::devices
