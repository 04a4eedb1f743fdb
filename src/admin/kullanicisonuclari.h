#pragma once
// The outcomes of the user administration's operations, and the one place their bottom
// messages are derived from. The command line decides its exit status from the same
// outcomes.

#include "ui/mesaj.h"

#include <QObject>
#include <QQmlEngine>

namespace zuvek::admin {

class KullaniciSonuc : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("outcomes")
    Q_CLASSINFO("RegisterEnumClassesUnscoped", "false")
public:
    // Granting or withdrawing the administrator role.
    enum class Rol {
        Verildi,
        Alindi,
        Yetkisiz, // the signed-in user is no administrator; nothing written
        Hata,     // the write failed (the profile is gone, the service refused it), or the role
                  // could not be read
        Gecersiz, // an id that names no document
        Kurulmadi, // no services
    };
    Q_ENUM(Rol)
    // Recording a new e-mail address, then sending the password-reset mail there.
    enum class Eposta {
        Guncellendi,
        Bos,         // nothing typed (or the dialog cancelled); no change
        Yetkisiz,
        KayitHatasi, // the profile was not updated; no mail was sent
        MailHatasi,  // the address is recorded, the reset mail was refused
        Hata,        // the role could not be read; nothing written
        Gecersiz,
        Kurulmadi,
    };
    Q_ENUM(Eposta)
    // Deleting a profile document.
    enum class Silme { Silindi, Yetkisiz, Hata, Gecersiz, Kurulmadi };
    Q_ENUM(Silme)
};

// Failures of the database or the account service show no message: the list shows the
// profile as it stays. A refusal for a non-administrator is said.
ui::Mesaj mesaj(KullaniciSonuc::Rol s, const QString &ek = {});
ui::Mesaj mesaj(KullaniciSonuc::Eposta s, const QString &ek = {});
ui::Mesaj mesaj(KullaniciSonuc::Silme s, const QString &ek = {});

} // namespace zuvek::admin
