// Every text key a view names in its source exists in the text table: a mistyped key would
// otherwise show an empty label (or the key itself) without any error at build time.

#include "ui/appayarlari.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

using zuvek::ui::AppAyarlari;

namespace {

struct KeyUse {
    QString file;
    int line;
    QString key;
};

// `AppAyarlari.metin.key`, `AppAyarlari.metin["key"]` and `AppAyarlari.t("key")` in every
// .qml file under src/.
QList<KeyUse> keysNamedInViews(int *files)
{
    static const QRegularExpression patterns[] = {
        QRegularExpression(QStringLiteral(R"(AppAyarlari\s*\.\s*metin\s*\.\s*([A-Za-z_][A-Za-z0-9_]*))")),
        QRegularExpression(QStringLiteral(R"(AppAyarlari\s*\.\s*metin\s*\[\s*["']([^"']*)["']\s*\])")),
        QRegularExpression(QStringLiteral(R"(AppAyarlari\s*\.\s*t\s*\(\s*["']([^"']*)["']\s*\))")),
    };
    QList<KeyUse> uses;
    *files = 0;
    QDirIterator it(QStringLiteral(ZUVEK_SOURCE_DIR "/src"), {QStringLiteral("*.qml")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        ++*files;
        const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        for (int i = 0; i < lines.size(); ++i)
            for (const QRegularExpression &re : patterns)
                for (auto m = re.globalMatch(lines[i]); m.hasNext();)
                    uses.append({path.mid(int(qstrlen(ZUVEK_SOURCE_DIR)) + 1), i + 1, m.next().captured(1)});
    }
    return uses;
}

} // namespace

TEST(MetinAnahtarlari, EveryKeyAViewNamesIsInTheTable)
{
    AppAyarlari a(nullptr);
    const QHash<QString, QString> tr = a.tablo("tr"), sabit = a.tablo("sabit");
    int files = 0;
    const QList<KeyUse> uses = keysNamedInViews(&files);
    ASSERT_GT(files, 10) << "the views were not found under " ZUVEK_SOURCE_DIR "/src";
    ASSERT_GT(uses.size(), 50);
    for (const KeyUse &u : uses)
        EXPECT_TRUE(tr.contains(u.key) || sabit.contains(u.key))
            << u.file.toStdString() << ":" << u.line << ": no text for \"" << u.key.toStdString() << "\"";
}
