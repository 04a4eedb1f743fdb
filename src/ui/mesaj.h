#pragma once
// Bottom messages. A controller's operation returns a typed outcome; the message for it
// (text key, kind, shape) is derived from the outcome in one place per feature; the
// message route shows it. The route lives as long as the program, so a message whose
// screen is gone by the time its operation ends (a card removed by its own action) is
// still shown.

#include "ui/singleinstance.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QStringList>

namespace zuvek::ui {

class AppAyarlari;

class SnackStil : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("an enumeration")
public:
    enum Stil {
        Yuvarlak, // floating, corners rounded to 10
        Kare,     // floating, the toolkit's default square shape
        Serit,    // plain strip along the bottom edge
    };
    Q_ENUM(Stil)
};

// The kind of a message: success, a refusal that is no error, a failure or validation
// message, a plain notice. The view shows each in its theme colour (`MesajTur.Basari` ...
// in QML; green, orange, red, dark grey).
class MesajTur : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("an enumeration")
public:
    enum class Tur { Basari, Ret, Hata, Bilgi };
    Q_ENUM(Tur)
};
using MesajTuru = MesajTur::Tur;

struct Mesaj {
    Mesaj() = default;
    Mesaj(QString anahtar_, MesajTuru tur_, QString ek_ = {}, SnackStil::Stil stil_ = SnackStil::Yuvarlak, int sureMs_ = 4000)
        : anahtar(std::move(anahtar_)), tur(tur_), ek(std::move(ek_)), stil(stil_), sureMs(sureMs_)
    {
    }

    QString anahtar;  // the text's key in the text table; empty: no message
    MesajTuru tur = MesajTuru::Hata;
    QString ek;       // appended as it is (an error's own text)
    QStringList argumanlar; // fill the text's %1, %2, ... in order (counts in a summary)
    SnackStil::Stil stil = SnackStil::Yuvarlak;
    int sureMs = 4000;

    bool bos() const { return anahtar.isEmpty(); }
    bool operator==(const Mesaj &) const = default;
};

class MesajYolu : public QObject, public SingleInstance<MesajYolu> {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    // Texts come from `ayarlar` in its current language.
    explicit MesajYolu(AppAyarlari *ayarlar, QObject *parent = nullptr);

    // The text as shown: the table's text for the key, then the appended part.
    QString metin(const Mesaj &m) const;
    // Shows the message (nothing for an empty one).
    void gonder(const Mesaj &m);
    // A failure the views meet themselves (a window that could not be made), by its text key.
    Q_INVOKABLE void hata(const QString &anahtar) { gonder(Mesaj{anahtar, MesajTuru::Hata}); }


Q_SIGNALS:
    void goster(const QString &metin, zuvek::ui::MesajTur::Tur tur, int stil, int sureMs);

private:
    QPointer<AppAyarlari> ayarlar_;
};

} // namespace zuvek::ui
