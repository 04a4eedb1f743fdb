import QtQuick
import QtQuick.Controls
import QtTest
import Zuvek

// The views as a person drives them: keyboard and mouse on the real components.
Item {
    id: root
    width: 420
    height: 860

    StackView { id: stack; anchors.fill: parent }
    Component { id: sheetComponent; BottomSheet {} }
    Component { id: confirmComponent; OnayDialog {} }
    SnackHost { id: snacks }

    TestCase {
        name: "Views"
        when: windowShown

        function initTestCase() {
            Nav.stack = stack
            Nav.overlay = root
            Nav.sheetComponent = sheetComponent
            Nav.confirmComponent = confirmComponent
        }

        function answer(action) {
            let result = "none"
            const d = Nav.confirm({ baslik: "Cihazı Sil", soru: "Emin misiniz?", aksiyonMetni: "Sil" },
                                  function(r) { result = r })
            tryVerify(function() { return d.opened })
            action(d)
            tryVerify(function() { return result !== "none" })
            return result
        }

        function findChild(item, pred) {
            if (!item) return null
            if (pred(item)) return item
            for (let i = 0; i < item.children.length; ++i) {
                const found = findChild(item.children[i], pred)
                if (found) return found
            }
            return null
        }

        function test_confirmDialogAnswers() {
            compare(answer(function(d) { d._result = "confirm"; d.close() }), "confirm")
            compare(answer(function(d) { keyClick(Qt.Key_Escape) }), "dismissed")
            // The buttons themselves, by mouse.
            compare(answer(function(d) {
                const cancel = findChild(d.footer, function(i) { return i.text === AppAyarlari.t("iptal") })
                mouseClick(cancel)
            }), "cancel")
            compare(answer(function(d) {
                const action = findChild(d.footer, function(i) { return i.text === "Sil" })
                mouseClick(action)
            }), "confirm")
        }

        function test_tabSwitchRecreatesTheTab() {
            const shell = Nav.reset(Qt.resolvedUrl("qrc:/qt/qml/Zuvek/AnaSayfa.qml"))
            tryVerify(function() { return shell.seciliSekme === 0 })
            const loader = findChild(shell, function(i) { return i.objectName === "" && i.hasOwnProperty("sourceComponent") && i.item })
            verify(loader)
            const first = loader.item
            compare(first.objectName, "AnaDashboard")
            shell.seciliSekme = 1
            tryVerify(function() { return loader.item && loader.item.objectName === "NepCihazlarim" })
            shell.seciliSekme = 0
            tryVerify(function() { return loader.item && loader.item.objectName === "AnaDashboard" })
            verify(loader.item !== first, "returning to a tab starts it afresh")
        }

        function test_languageRelabelsTheTabsAtOnce() {
            const shell = Nav.reset(Qt.resolvedUrl("qrc:/qt/qml/Zuvek/AnaSayfa.qml"))
            AppAyarlari.dilDegistir("en")
            verify(findChild(shell, function(i) { return i.text === "NEP Devices" }))
            AppAyarlari.dilDegistir("tr")
            verify(findChild(shell, function(i) { return i.text === "NEP Cihazlarım" }))
        }

        function test_signInFormByKeyboard() {
            const screen = Nav.reset(Qt.resolvedUrl("qrc:/qt/qml/Zuvek/GirisEkrani.qml"))
            waitForRendering(screen)
            // Empty fields: Enter in the password field asks for both.
            const password = findChild(screen, function(i) { return i.echoMode === TextInput.Password })
            verify(password)
            password.forceActiveFocus()
            keyClick(Qt.Key_Return)
            tryVerify(function() { return snacks.showing })
        }
    }
}
