#include "ui/avatar.h"

#include <QTextBoundaryFinder>

namespace zuvek::ui {

QString avatarLetter(const QString &name, const QString &fallback)
{
    const QString text = name.trimmed();
    if (text.isEmpty())
        return fallback;
    // A character as the reader sees it: an emoji outside the basic plane is two UTF-16
    // units and may carry a skin tone or a joiner, a letter may carry combining accents;
    // a part of one draws as a broken glyph.
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    const qsizetype end = graphemes.toNextBoundary();
    return text.left(end > 0 ? end : 1).toUpper();
}

QString initials(const QString &name)
{
    const QStringList pieces = name.trimmed().split(QLatin1Char(' '));
    if (pieces.size() < 2)
        return avatarLetter(name);
    // A first word followed by several spaces leaves an empty second piece: take the next
    // word that has a letter, so the avatar still shows two letters.
    QString second;
    for (qsizetype i = 1; i < pieces.size() && second.isEmpty(); ++i)
        second = avatarLetter(pieces[i], QString());
    return avatarLetter(pieces[0]) + second;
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
    return ui::initials(displayName);
}

QString Avatar::ilkKelime(const QString &displayName)
{
    return displayName.section(QLatin1Char(' '), 0, 0);
}

} // namespace zuvek::ui
