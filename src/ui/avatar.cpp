#include "ui/avatar.h"

namespace zuvek::ui {

// The first character of a text, whole: a letter outside the basic plane (an emoji) is two
// UTF-16 units, and half of it draws as a broken glyph.
static QString firstCharacter(const QString &text)
{
    return text.left(!text.isEmpty() && text.front().isHighSurrogate() ? 2 : 1);
}

QString initials(const QString &name)
{
    const QStringList pieces = name.trimmed().split(QLatin1Char(' '));
    const QString trimmed = name.trimmed();
    if (pieces.size() < 2)
        return trimmed.isEmpty() ? QStringLiteral("U") : firstCharacter(trimmed).toUpper();
    // A first word followed by several spaces leaves an empty second piece: take the next
    // word that has a letter, so the avatar still shows two letters.
    QString second;
    for (qsizetype i = 1; i < pieces.size() && second.isEmpty(); ++i)
        second = firstCharacter(pieces[i]);
    return (firstCharacter(pieces[0]) + second).toUpper();
}

static const QString emojiPrefix = QStringLiteral("emoji:");

std::optional<QString> photoEmoji(const QString &photoUrl)
{
    if (!photoUrl.startsWith(emojiPrefix))
        return std::nullopt;
    return photoUrl.mid(emojiPrefix.size());
}

QString emojiPhotoUrl(const QString &emoji)
{
    return emojiPrefix + emoji;
}

QString Avatar::metin(const QString &photoUrl, const QString &displayName)
{
    if (const auto emoji = photoEmoji(photoUrl))
        return *emoji;
    return ui::initials(displayName.isEmpty() ? QStringLiteral("U") : displayName);
}

QString Avatar::ilkKelime(const QString &displayName)
{
    return displayName.section(QLatin1Char(' '), 0, 0);
}

} // namespace zuvek::ui
