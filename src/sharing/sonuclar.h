#pragma once
// The outcomes of the sharing operations, and the one place their bottom messages are
// derived from. The command line decides its exit status from the same outcomes.

#include "ui/mesaj.h"

#include <QObject>
#include <QQmlEngine>

namespace zuvek::sharing {

class PaylasimSonuc : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("outcomes")
    Q_CLASSINFO("RegisterEnumClassesUnscoped", "false")
public:
    // Sending an invitation.
    enum class Davet {
        Gonderildi,
        EpostaBos,  // nothing typed (spaces only count as nothing); no database access
        Kendisi,    // the sender's own address; no database access
        Bulunamadi, // no profile has that address
        ZatenEkli,  // the user already shares the device; nothing written
        Hata,       // a database call failed
        Mesgul,     // not now: an invitation is being sent (or no device, nobody signed in)
        Kurulmadi,  // no services
    };
    Q_ENUM(Davet)
    // Answering an invitation.
    enum class Cevap {
        KabulEdildi,
        SahipKorundu, // accepted by the device's owner: the own link stays as it is
        Reddedildi,
        Yanitlanmis,  // answered before; nothing written
        DavetDegil,   // not an invitation, or it names no device; nothing written
        Gecersiz,     // can no longer be accepted (the device is gone, its sender lost full
                      // access, the database refused it); nothing written, only dismissing is left
        Bulunamadi,   // no such notification among the user's
        Hata,         // a database call failed; the steps before it stay done
        Kurulmadi,    // no services
    };
    Q_ENUM(Cevap)
    // Taking a shared user off a device.
    enum class Cikarma { Cikarildi, Hata, Gecersiz, Kurulmadi };
    Q_ENUM(Cikarma)
};

// `ek` is the failure's own text where the message shows it.
ui::Mesaj mesaj(PaylasimSonuc::Davet s, const QString &ek = {});
ui::Mesaj mesaj(PaylasimSonuc::Cevap s, const QString &ek = {});
ui::Mesaj mesaj(PaylasimSonuc::Cikarma s, const QString &ek = {});

} // namespace zuvek::sharing
