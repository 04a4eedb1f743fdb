#include "app/dashboard.h"

#include "data/device.h"
#include "data/link.h"
#include "data/paths.h"

namespace zuvek::app {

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

QString Avatar::metin(const QString &photoUrl, const QString &displayName)
{
    static const QString prefix = QStringLiteral("emoji:");
    if (photoUrl.startsWith(prefix))
        return photoUrl.mid(prefix.size());
    return app::initials(displayName.isEmpty() ? QStringLiteral("U") : displayName);
}

QString Avatar::ilkKelime(const QString &displayName)
{
    return displayName.section(QLatin1Char(' '), 0, 0);
}

QCoro::Task<int> onlineSay(docstore::DocumentStore &store, QList<docstore::DocumentSnapshot> links)
{
    int count = 0;
    for (const docstore::DocumentSnapshot &link : links) {
        const QString code = data::readLink(link).kod;
        if (!data::isDocumentId(code))
            continue;
        const docstore::DocumentSnapshot device = co_await store.get(data::deviceDoc(code));
        if (data::isOnline(device))
            ++count;
    }
    co_return count;
}

OnlineCihazSayaci::OnlineCihazSayaci(QObject *parent) : QObject(parent)
{
    connect(&links_, &ui::DocumentListModel::guncellendi, this, &OnlineCihazSayaci::yenile);
}

void OnlineCihazSayaci::setUid(const QString &uid)
{
    if (uid_ == uid)
        return;
    uid_ = uid;
    Q_EMIT uidChanged();
    links_.setUid(uid);
}

void OnlineCihazSayaci::setSayi(int n)
{
    if (sayi_ == n)
        return;
    sayi_ = n;
    Q_EMIT sayiChanged();
}

void OnlineCihazSayaci::yenile() { sayAsync(); }

QCoro::Task<> OnlineCihazSayaci::sayAsync()
{
    if (!links_.store())
        co_return;
    if (links_.hata()) {
        setSayi(0);
        co_return;
    }
    const quint64 mine = ++generation_;
    QPointer<OnlineCihazSayaci> self(this);
    int n = 0;
    try {
        n = co_await onlineSay(*links_.store(), links_.snapshots());
    } catch (const docstore::StoreError &) {
        n = 0; // a failed read ends the count
    }
    if (self && mine == generation_)
        self->setSayi(n);
}

} // namespace zuvek::app
