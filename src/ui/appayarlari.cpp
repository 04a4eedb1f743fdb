#include "ui/appayarlari.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>

namespace zuvek::ui {

AppAyarlari::AppAyarlari(QObject *parent)
    : QObject(parent), sonKlasor_(QUrl::fromLocalFile(QDir::homePath())), metin_(new QQmlPropertyMap(this))
{
    QFile file(QStringLiteral(":/qt/qml/Zuvek/Ui/metinler.json"));
    if (file.open(QIODevice::ReadOnly)) {
        const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
        for (auto lang = root.begin(); lang != root.end(); ++lang) {
            QHash<QString, QString> &table = ceviriler_[lang.key()];
            const QJsonObject texts = lang.value().toObject();
            for (auto it = texts.begin(); it != texts.end(); ++it)
                table.insert(it.key(), it.value().toString());
        }
    }
    Q_ASSERT_X(!ceviriler_.isEmpty(), "AppAyarlari", "translation table missing from the resources");
    refreshMetin();
}

QString AppAyarlari::surum()
{
    return QStringLiteral(ZUVEK_SURUM);
}

QString AppAyarlari::t(const QString &key) const
{
    // The section "sabit" holds the texts that stay Turkish in both languages.
    for (const QString &lang : {dil_, QStringLiteral("tr"), QStringLiteral("sabit")}) {
        auto table = ceviriler_.constFind(lang);
        if (table != ceviriler_.cend()) {
            auto text = table->constFind(key);
            if (text != table->cend())
                return *text;
        }
    }
    return key;
}

QStringList AppAyarlari::keys() const
{
    return ceviriler_.value(QStringLiteral("tr")).keys();
}

void AppAyarlari::dilDegistir(const QString &code)
{
    dil_ = code;
    refreshMetin();
    announce();
}

void AppAyarlari::temaDegistir(bool karanlik)
{
    karanlikMod_ = karanlik;
    announce();
}

void AppAyarlari::bildirimDegistir(bool acik)
{
    bildirimAcik_ = acik;
    announce();
}

Subscription AppAyarlari::subscribe(std::function<void()> action)
{
    const quint64 id = nextId_++;
    subscribers_.emplace(id, std::move(action));
    QPointer<AppAyarlari> self(this);
    return Subscription([self, id] {
        if (self)
            self->subscribers_.erase(id);
    });
}

void AppAyarlari::announce()
{
    // A subscriber may unsubscribe itself (or others) while running: walk a snapshot of
    // the ids and skip the ones that are gone.
    std::vector<quint64> ids;
    ids.reserve(subscribers_.size());
    for (const auto &entry : subscribers_)
        ids.push_back(entry.first);
    for (quint64 id : ids) {
        auto it = subscribers_.find(id);
        if (it != subscribers_.end())
            it->second();
    }
    Q_EMIT degisti();
}

QHash<QString, QString> AppAyarlari::tablo(const QString &section) const
{
    return ceviriler_.value(section);
}

void AppAyarlari::refreshMetin()
{
    // Every key has a text in every language (else the Turkish one, see t()), so the keys
    // stay the same and only the values change: the bindings of the entries that differ are
    // told at once.
    QVariantHash texts;
    for (const QString &section : {QStringLiteral("tr"), QStringLiteral("sabit")})
        for (const QString &key : ceviriler_.value(section).keys())
            texts.insert(key, t(key));
    metin_->insert(texts);
}

} // namespace zuvek::ui
