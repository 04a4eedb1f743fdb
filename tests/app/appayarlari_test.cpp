#include "ui/appayarlari.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <memory>

using zuvek::ui::AppAyarlari;

TEST(AppAyarlari, StartsWithDefaultsAndFullTables)
{
    AppAyarlari a(nullptr);
    EXPECT_FALSE(a.karanlikMod());
    EXPECT_EQ(a.dil(), "tr");
    EXPECT_TRUE(a.bildirimAcik());
}

// The tables as stored, without the lookup's fallbacks: English has exactly the Turkish
// keys, no text is empty, and the texts that stay Turkish are a section of their own whose
// keys no language table also has (the lookup would otherwise show the translated one).
TEST(AppAyarlari, TablesMatchKeyForKey)
{
    AppAyarlari a(nullptr);
    const QHash<QString, QString> tr = a.tablo("tr"), en = a.tablo("en"), sabit = a.tablo("sabit");
    ASSERT_FALSE(tr.isEmpty());
    ASSERT_FALSE(sabit.isEmpty());
    QStringList trKeys = tr.keys(), enKeys = en.keys();
    trKeys.sort();
    enKeys.sort();
    EXPECT_EQ(enKeys, trKeys);
    for (const auto *table : {&tr, &en, &sabit})
        for (auto it = table->cbegin(); it != table->cend(); ++it)
            EXPECT_FALSE(it.value().trimmed().isEmpty()) << it.key().toStdString();
    for (const QString &key : sabit.keys()) {
        EXPECT_FALSE(tr.contains(key)) << key.toStdString();
        EXPECT_FALSE(en.contains(key)) << key.toStdString();
    }
    // Every key a view binds to is known in both languages, fixed texts included.
    a.dilDegistir("en");
    for (const QString &key : sabit.keys())
        EXPECT_EQ(a.t(key), sabit.value(key)) << key.toStdString();
    EXPECT_EQ(a.metin()->size(), tr.size() + sabit.size());
}

TEST(AppAyarlari, LookupFollowsLanguageWithFallbacks)
{
    struct Case { const char *dil, *key, *expected; };
    const Case cases[] = {
        {"tr", "giris_yap", "Giriş Yap"},
        {"en", "giris_yap", "Sign In"},
        {"tr", "hosgeldiniz", "Hoş Geldiniz 👋"},
        {"en", "hesap_yok", "Don't have an account?"},
        {"de", "giris_yap", "Giriş Yap"},        // no table: Turkish
        {"", "kaydet", "Kaydet"},
        {"en", "no_such_key", "no_such_key"},     // neither table: the key itself
        {"tr", "Giris_Yap", "Giris_Yap"},          // keys are exact
    };
    for (const Case &c : cases) {
        AppAyarlari a(nullptr);
        a.dilDegistir(QString::fromUtf8(c.dil));
        EXPECT_EQ(a.t(QString::fromUtf8(c.key)), QString::fromUtf8(c.expected)) << c.dil << "/" << c.key;
        EXPECT_EQ(a.metin()->value(QString::fromUtf8(c.key)).toString(),
                  a.keys().contains(QString::fromUtf8(c.key)) ? QString::fromUtf8(c.expected) : QString());
    }
}

// A binding to one text follows the language, and only a change of that text re-evaluates it.
TEST(AppAyarlari, BindingsToATextFollowTheLanguage)
{
    AppAyarlari a(nullptr);
    QQmlEngine engine;
    engine.rootContext()->setContextProperty(QStringLiteral("ayarlar"), &a);
    QQmlComponent component(&engine);
    component.setData("import QtQml\nQtObject {\n"
                      "  property int evaluations: 0\n"
                      "  property string text: { ++evaluations; return ayarlar.metin.giris_yap }\n"
                      "  property string fixed: ayarlar.metin.hosgeldiniz\n"
                      "}\n",
                      QUrl());
    std::unique_ptr<QObject> o(component.create());
    ASSERT_TRUE(o) << component.errorString().toStdString();
    EXPECT_EQ(o->property("text").toString(), "Giriş Yap");
    a.temaDegistir(true);
    a.bildirimDegistir(false);
    EXPECT_EQ(o->property("evaluations").toInt(), 1) << "a change of theme leaves the texts alone";
    a.dilDegistir("en");
    EXPECT_EQ(o->property("text").toString(), "Sign In");
    EXPECT_EQ(o->property("fixed").toString(), "Welcome 👋");
    a.dilDegistir("tr");
    EXPECT_EQ(o->property("text").toString(), "Giriş Yap");
    EXPECT_EQ(o->property("evaluations").toInt(), 3);
}

TEST(AppAyarlari, EveryChangeAnnouncesOnceInSubscriptionOrder)
{
    AppAyarlari a(nullptr);
    QStringList calls;
    auto first = a.subscribe([&] { calls << "first"; });
    auto second = a.subscribe([&] { calls << "second"; });
    QSignalSpy spy(&a, &AppAyarlari::degisti);

    a.temaDegistir(false); // unchanged value still announces
    EXPECT_EQ(calls, (QStringList{"first", "second"}));
    a.dilDegistir("tr");
    a.bildirimDegistir(true);
    EXPECT_EQ(calls.size(), 6);
    EXPECT_EQ(spy.count(), 3);

    a.temaDegistir(true);
    EXPECT_TRUE(a.karanlikMod());
    a.bildirimDegistir(false);
    EXPECT_FALSE(a.bildirimAcik());
    EXPECT_EQ(a.dil(), "tr") << "no operation changes two fields";
}

TEST(AppAyarlari, SubscriptionsEndWithTheirOwner)
{
    AppAyarlari a(nullptr);
    int count = 0;
    {
        auto sub = a.subscribe([&] { ++count; });
        a.temaDegistir(true);
    }
    a.temaDegistir(false);
    EXPECT_EQ(count, 1);

    // A subscriber that drops another one (or itself) while announcing is safe.
    zuvek::Subscription later;
    auto dropper = a.subscribe([&] { later.reset(); });
    later = a.subscribe([&] { ++count; });
    a.temaDegistir(true);
    EXPECT_EQ(count, 1);
}
