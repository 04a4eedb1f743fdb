#pragma once
// The letters or emoji an avatar shows for a profile.

#include <QObject>
#include <QQmlEngine>
#include <optional>

namespace zuvek::ui {

// The letter of an avatar: the first character of the name without its surrounding white
// space, whole (an emoji with its modifiers, a letter with its accents), upper-cased by the
// Unicode default mapping whatever the language ("ı" and "i" both give "I"); `fallback`
// when the name has no character. Every avatar of the app takes its letters here.
QString avatarLetter(const QString &name, const QString &fallback = QStringLiteral("U"));

// One or two upper-case letters for an avatar: the avatar letters of the first two words,
// the letter of a single word, "U" for no name.
QString initials(const QString &name);

// A profile icon is kept in the photo address as "emoji:<icon>": the icon of such an
// address (none for any other address), and the address of an icon.
std::optional<QString> photoEmoji(const QString &photoUrl);
QString emojiPhotoUrl(const QString &emoji);

// Helpers for the views: avatar text from the profile.
class Avatar : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;
    Q_INVOKABLE static QString initials(const QString &name) { return ui::initials(name); }
    // The chosen emoji of a photo address "emoji:<x>", else the initials of the name.
    Q_INVOKABLE static QString metin(const QString &photoUrl, const QString &displayName);
    // The first word of a display name, for the greeting.
    Q_INVOKABLE static QString ilkKelime(const QString &displayName);
};

} // namespace zuvek::ui
