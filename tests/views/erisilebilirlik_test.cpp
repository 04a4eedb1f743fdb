// The walk that lists the controls a screen reader could not name, on a small window with
// one of each kind of control, named and nameless.

#include "erisilebilirlik.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

TEST(Erisilebilirlik, TheWalkListsEveryVisibleEnabledControlWithoutAName)
{
    zuvek::ui::erisilebilirligiAc();
    QQmlEngine engine;
    QQmlComponent component(&engine);
    // Each named control is either expected in the walk's result or not, so a listed name shows
    // why a control counts. Visible text alone does not name a control: yaziliAdsiz is listed and
    // yazili is not. A name without a role is still listed (rolsuz). Hidden, disabled,
    // zero-opacity, ignored, button-less and plain-text items are not listed. Popup content is
    // listed (acilirAdsiz); with `enter: null` the popup opens without a transition.
    component.setData(R"(
import QtQuick
import QtQuick.Controls
Window {
    width: 320; height: 640; visible: true
    Column {
        objectName: "kolon"
        Button { objectName: "yazili"; text: "Kaydet"; Accessible.name: text }
        Button { objectName: "yaziliAdsiz"; text: "Sil" }
        ToolButton { objectName: "ikonlu"; contentItem: Text { text: "arrow_back" } }
        ToolButton {
            objectName: "adli"
            Accessible.name: "Geri"
            contentItem: Text { text: "arrow_back" }
        }
        Switch { objectName: "salterAdsiz" }
        Rectangle {
            objectName: "karoAdsiz"; width: 40; height: 40
            MouseArea { objectName: "karoAlani"; anchors.fill: parent }
        }
        Rectangle {
            objectName: "karo"; width: 40; height: 40
            Accessible.role: Accessible.Button; Accessible.name: "Aç"
            MouseArea { anchors.fill: parent }
        }
        Rectangle {
            width: 40; height: 40
            TapHandler { }
            objectName: "dokunmaAdsiz"
        }
        Rectangle {
            width: 40; height: 40
            MouseArea { objectName: "haric"; anchors.fill: parent; Accessible.ignored: true }
        }
        Rectangle {
            width: 40; height: 40
            MouseArea { objectName: "tiklamasiz"; anchors.fill: parent; acceptedButtons: Qt.NoButton }
        }
        Rectangle { objectName: "odakAdsiz"; width: 10; height: 10; activeFocusOnTab: true }
        Rectangle { objectName: "rolsuz"; width: 10; height: 10; activeFocusOnTab: true; Accessible.name: "Salon" }
        TextField { objectName: "alanAdsiz" }
        TextField { objectName: "alan"; Accessible.name: "E-posta" }
        TextField { objectName: "parola"; Accessible.name: "Şifre"; echoMode: TextInput.Password }
        TextArea { objectName: "saltOkunur"; readOnly: true; activeFocusOnTab: false; text: "ayrıntı" }
        ToolButton { objectName: "gizli"; visible: false }
        ToolButton { objectName: "pasif"; enabled: false }
        Item { opacity: 0; ToolButton { objectName: "saydam" } }
        Text { objectName: "metin"; text: "etiket" }
    }
    Popup {
        id: acilir
        y: 560
        enter: null
        Component.onCompleted: open()
        contentItem: ToolButton { objectName: "acilirAdsiz"; contentItem: Text { text: "close" } }
    }
}
)", QUrl(QStringLiteral("qrc:/erisilebilirlik_test.qml")));
    // The unique_ptr owns the created window and deletes it when the test ends.
    std::unique_ptr<QObject> root(component.create());
    // A QML error leaves create() returning null, and errorString() then says which line failed.
    ASSERT_TRUE(root) << component.errorString().toStdString();
    auto *window = qobject_cast<QQuickWindow *>(root.get());
    ASSERT_TRUE(window);
    // The walk runs only once the window is exposed, so the popup is open and the layout is done.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));

    QStringList names;
    for (const zuvek::ui::AdsizKontrol &k : zuvek::ui::adsizKontroller(window))
        names.append(k.nesneAdi);
    // Sorting makes the check independent of the order in which the walk visits items.
    names.sort();
    // Nine names are expected, one per nameless visible, enabled control in the QML above.
    EXPECT_EQ(names.join(' ').toStdString(), "acilirAdsiz alanAdsiz dokunmaAdsiz ikonlu karoAlani odakAdsiz rolsuz salterAdsiz yaziliAdsiz");

    // A report names the type and where the item sits.
    const QList<zuvek::ui::AdsizKontrol> all = zuvek::ui::adsizKontroller(window);
    // The walk is run a second time to pick one entry by object name.
    const auto ikonlu = std::find_if(all.begin(), all.end(), [](const auto &k) { return k.nesneAdi == "ikonlu"; });
    ASSERT_NE(ikonlu, all.end());
    // The expected report reads "ToolButton 'ikonlu' in kolon": the type, the quoted object name,
    // and the parent Column's object name.
    EXPECT_EQ(zuvek::ui::tarif(*ikonlu).toStdString(), "ToolButton 'ikonlu' in kolon");
}
