#pragma once
// The outcomes of the administrators' operations, and the one place their bottom messages
// are derived from. The command line decides its exit status from the same outcomes.
// Every operation's outcome has Kurulmadi (the controller has no services), Yetkisiz (the
// signed-in user is no administrator; nothing written) and Hata (a database call failed,
// the role check's read included; the error's text goes with it).

#include "ui/mesaj.h"

#include <QObject>
#include <QQmlEngine>

namespace zuvek::admin {

class AdminSonuc : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("outcomes")
    Q_CLASSINFO("RegisterEnumClassesUnscoped", "false")
public:
    // Registering one device (the form, or one row of a bulk file).
    enum class Kayit {
        Eklendi,
        KodBos,       // no code typed
        KodOnekYok,   // the code does not start with "ZUVEK-"
        KodGecersiz,  // the code cannot name a document ("/" in it, "." or "..")
        TipBos,
        RoleAz,       // a relay count of 0 or below
        RoleFazla,    // more relays than a controller can have
        SatirBicimi,  // a bulk file's row without the columns kod,tip[,role_sayisi]
        ZatenVar,     // a device document with the code exists; nothing written
        Hata,
        Yetkisiz,
        Mesgul,       // an operation of the same screen runs
        Kurulmadi,
    };
    Q_ENUM(Kayit)
    // Reading a bulk registration file as a whole. OnizlemeYok: a confirmation with no
    // checked file waiting for it.
    enum class TopluKayit { Bitti, DosyaOkunamadi, OnizlemeYok, Yetkisiz, Hata, Mesgul, Kurulmadi };
    Q_ENUM(TopluKayit)
    // Deleting a device from the system.
    enum class Silme { Silindi, Hata, Yetkisiz, Gecersiz, Kurulmadi };
    Q_ENUM(Silme)
    // Saving a relay edit.
    enum class Duzenleme { Kaydedildi, Hata, Yetkisiz, Mesgul, Gecersiz, Kurulmadi };
    Q_ENUM(Duzenleme)
    // Writing a sheet of code labels.
    enum class Etiket { Yazildi, CihazYok, DosyaYazilamadi };
    Q_ENUM(Etiket)
};

// `ek` is the failure's own text where the message shows it.
ui::Mesaj mesaj(AdminSonuc::Kayit s, const QString &ek = {});
ui::Mesaj mesaj(AdminSonuc::TopluKayit s, const QString &ek = {});
ui::Mesaj mesaj(AdminSonuc::Silme s, const QString &ek = {});
ui::Mesaj mesaj(AdminSonuc::Duzenleme s, const QString &ek = {});
ui::Mesaj mesaj(AdminSonuc::Etiket s, const QString &ek = {});
// What a bulk registration that wrote did: how many rows were registered, were there
// already, were refused; a warning when any row was not registered, a success otherwise.
ui::Mesaj topluKayitOzeti(int kaydedilen, int zatenVar, int reddedilen);

} // namespace zuvek::admin
