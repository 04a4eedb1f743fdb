import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtTest
import Zuvek
import Zuvek.Ui
import Zuvek.Ui.Views
import Zuvek.Account.Views
import Zuvek.Devices.Views
import Zuvek.Sharing.Views
import Zuvek.Admin.Views
import ZuvekTest

// The views as a person drives them: keyboard and mouse on the real components.
Item {
    id: root
    width: 420
    height: 860

    StackView { id: stack; anchors.fill: parent }
    Component { id: sheetComponent; BottomSheet {} }
    Component { id: confirmComponent; OnayDialog {} }
    SnackHost { id: snacks }
    Component { id: pencereComponent; ZuvekApp {} }
    // The screens the tests open, and the app's route table for the screens it composes.
    Component { id: anaSayfa; AnaSayfa {} }
    Component { id: nepCihazlarim; NepCihazlarim {} }
    Component { id: placeholderEkrani; PlaceholderEkrani {} }
    Component { id: adminPaneli; AdminPaneli {} }
    Component { id: girisEkrani; GirisEkrani {} }
    Component { id: bildirimlerEkrani; BildirimlerEkrani {} }
    Rotalar { id: rotalar }
    Component { id: paylasilanlarComponent; PaylasilanKullanicilarKarti { z: 1000; width: 400 } }
    // The style's switch and the kit's, side by side on one plain background.
    Component {
        id: salterCiftiComponent
        Rectangle {
            property bool acik
            property bool etkin
            property bool karanlik
            readonly property Item stil: stil
            readonly property Item kit: kit
            z: 1000
            width: 200; height: 60
            color: karanlik ? "black" : "white"
            Material.theme: karanlik ? Material.Dark : Material.Light
            Row {
                Switch { id: stil; checked: acik; enabled: etkin; Material.accent: "#4CAF50" }
                Salter { id: kit; checked: acik; enabled: etkin; Material.accent: "#4CAF50" }
            }
        }
    }

    TestCase {
        name: "Views"
        when: windowShown

        // Before each test: the navigation works on this window (a test may have opened the
        // app's own window, which takes it over).
        function init() {
            Nav.stack = stack
            Nav.overlay = root
            Nav.sheetComponent = sheetComponent
            Nav.confirmComponent = confirmComponent
            Nav.rotalar = rotalar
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
            const shell = Nav.reset(anaSayfa)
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

        function bul(item, ad) { return findChild(item, function(i) { return i.objectName === ad }) }

        function test_relayRowKeepsItsDelegateAndFocus() {
            TestVerisi.durumYaz("ZUVEK-1001", "online")
            const ekran = Nav.reset(Nav.ekran(Nav.CihazDetay),
                                    { kod: "ZUVEK-1001", isim: "Salon", erisim: "tam" })
            let anahtar = null
            tryVerify(function() { anahtar = bul(ekran, "roleSwitch_role_1"); return anahtar !== null && anahtar.enabled })
            const satir = bul(ekran, "roleSatiri_role_1")
            verify(satir)
            verify(!TestVerisi.roleAcik("ZUVEK-1001", "role_1"))
            verify(!anahtar.checked)

            anahtar.forceActiveFocus(Qt.TabFocusReason)
            verify(anahtar.activeFocus)
            keyClick(Qt.Key_Space)
            tryVerify(function() { return TestVerisi.roleAcik("ZUVEK-1001", "role_1") }, 5000, "the relay is stored on")
            tryVerify(function() { const s = bul(ekran, "roleSwitch_role_1"); return s && s.checked }, 5000,
                      "the switch shows the stored relay")
            // The row was updated in place: the same delegate, and the switch kept the focus.
            verify(bul(ekran, "roleSatiri_role_1") === satir, "the relay's row was rebuilt")
            verify(bul(ekran, "roleSwitch_role_1") === anahtar)
            verify(anahtar.activeFocus, "the switch lost the keyboard focus")

            keyClick(Qt.Key_Space)
            tryVerify(function() { return !TestVerisi.roleAcik("ZUVEK-1001", "role_1") })
        }

        // The card asks, removes its device and is gone with it; the message still shows.
        function test_removedCardShowsItsMessage() {
            const sekme = Nav.reset(nepCihazlarim)
            let kart = null
            tryVerify(function() { return (kart = findChild(sekme, function(i) { return i.cihazKod === "ZUVEK-1002" })) !== null })
            mouseClick(bul(kart, "silDugmesi"))
            let d = null
            tryVerify(function() { d = Nav.openPopups[Nav.openPopups.length - 1]; return d && d.opened })
            mouseClick(findChild(d.footer, function(i) { return i.text === AppAyarlari.t("sil") }))

            tryVerify(function() { return findChild(sekme, function(i) { return i.cihazKod === "ZUVEK-1002" }) === null },
                      5000, "the card is gone")
            const etiket = findChild(snacks, function(i) { return i.hasOwnProperty("wrapMode") })
            // A message of an earlier test may still be showing; this one follows it.
            tryVerify(function() { return snacks.showing && etiket.text === "Cihaz silindi" }, 12000)
        }

        // Names from documents are shown as the characters they are, never as markup: the
        // list card, the dashboard row and the detail screen's title.
        function test_deviceNameIsPlainText() {
            const ad = '<b>x</b><img src="file:///etc/passwd">'
            TestVerisi.bagla("ZUVEK-1003", ad)
            const yerler = [
                { ad: "NepCihazlarim", ekran: nepCihazlarim, ozellikler: {} },
                { ad: "AnaSayfa", ekran: anaSayfa, ozellikler: {} },
                { ad: "CihazDetayEkrani", ekran: Nav.ekran(Nav.CihazDetay), ozellikler: { kod: "ZUVEK-1003", isim: ad, erisim: "tam" } },
            ]
            const olcu = createTemporaryQmlObject("import QtQuick; Text { textFormat: Text.PlainText }", root)
            for (const yer of yerler) {
                const ekran = Nav.reset(yer.ekran, yer.ozellikler)
                let etiket = null
                tryVerify(function() { return (etiket = findChild(ekran, function(i) { return i.text === ad && i.visible })) !== null },
                          5000, yer.ad)
                compare(etiket.textFormat, Text.PlainText, yer.ad)
                olcu.font = etiket.font
                olcu.text = ad
                compare(etiket.implicitWidth, olcu.implicitWidth, yer.ad + ": drawn as the plain characters")
            }
        }

        // Texts of the sharing screens that come from documents are plain text as well: a
        // notification's title and sentence, a shared user's name, the device's name.
        function test_sharingTextsArePlainText() {
            const ad = '<b>x</b><img src="file:///etc/passwd">'
            TestVerisi.bildirimEkle("duyuru", ad, ad + " 2")
            TestVerisi.paylas("ZUVEK-1002", "admin@zuvek.local", "tam", ad + " 3")
            TestVerisi.listede("ZUVEK-1002", "Bahçe")
            const yerler = [
                { ad: "BildirimlerEkrani", ekran: bildirimlerEkrani, ozellikler: {}, metinler: [ad, ad + " 2"] },
                { ad: "CihazDetayEkrani", ekran: Nav.ekran(Nav.CihazDetay), ozellikler: { kod: "ZUVEK-1002", isim: "Bahçe", erisim: "tam" }, metinler: [ad + " 3"] },
                { ad: "KullaniciEkleEkrani", ekran: Nav.ekran(Nav.KullaniciEkle), ozellikler: { kod: "ZUVEK-1002", isim: ad }, metinler: [ad] },
            ]
            const olcu = createTemporaryQmlObject("import QtQuick; Text { textFormat: Text.PlainText }", root)
            for (const yer of yerler) {
                const ekran = Nav.reset(yer.ekran, yer.ozellikler)
                for (const metin of yer.metinler) {
                    let etiket = null
                    tryVerify(function() { return (etiket = findChild(ekran, function(i) { return i.text === metin && i.visible })) !== null },
                              5000, yer.ad + ": " + metin)
                    compare(etiket.textFormat, Text.PlainText, yer.ad)
                    olcu.font = etiket.font
                    olcu.text = metin
                    // (a wrapping label rounds its width up)
                    fuzzyCompare(etiket.implicitWidth, olcu.implicitWidth, 1.5, yer.ad + ": drawn as the plain characters")
                }
            }
        }

        // How far `c` is on the way from `a` to `b` (0 at a, 1 at b), measured on the channel in
        // which they differ most; fails when `c` is not on the straight line between them.
        function konum(a, b, c, ad) {
            const x = [a.r, a.g, a.b, a.a], y = [b.r, b.g, b.b, b.a], z = [c.r, c.g, c.b, c.a]
            let k = 0
            for (let i = 1; i < 4; ++i)
                if (Math.abs(y[i] - x[i]) > Math.abs(y[k] - x[k])) k = i
            verify(Math.abs(y[k] - x[k]) > 0.05, ad + ": the two themes give the same colour " + a)
            const t = (z[k] - x[k]) / (y[k] - x[k])
            for (let i = 0; i < 4; ++i)
                verify(Math.abs(z[i] - (x[i] + t * (y[i] - x[i]))) < 0.02,
                       ad + ": " + c + " is not between " + a + " and " + b)
            return t
        }

        function test_themeChangeMovesMaterialColoursWithOurs() {
            const app = createTemporaryObject(pencereComponent, null)
            tryVerify(function() { return Nav.stack.currentItem && Nav.stack.currentItem.objectName === "AnaSayfa" })
            const ekle = Nav.git(Nav.CihazEkle, { ilkKod: "" })
            const detay = Nav.git(Nav.CihazDetay,
                                   { kod: "ZUVEK-1001", isim: "Salon", erisim: "tam" })
            let salter = null
            tryVerify(function() { return (salter = findChild(detay, function(i) { return i.objectName === "roleSwitch_role_1" })) !== null })
            const ray = findChild(salter, function(i) { return i.objectName === "salterRayi" })
            const tutamak = findChild(salter, function(i) { return i.objectName === "salterTutamagi" })
            const kodAlan = findChild(ekle, function(i) { return i.objectName === "kodAlan" })
            const isimAlan = findChild(ekle, function(i) { return i.objectName === "isimAlan" })
            verify(ray && tutamak && kodAlan && isimAlan)
            verify(!isimAlan.enabled)
            // Ours first: the window's colour is Renkler.ekranArkaPlan.
            const olculer = [
                { ad: "window colour", oku: function() { return app.color } },
                { ad: "Material.background", oku: function() { return app.Material.background } },
                { ad: "Material.foreground", oku: function() { return app.Material.foreground } },
                { ad: "Material.accent", oku: function() { return app.Material.accent } },
                { ad: "text field text", oku: function() { return kodAlan.color } },
                { ad: "text field hint", oku: function() { return kodAlan.placeholderTextColor } },
                { ad: "disabled text field text", oku: function() { return isimAlan.color } },
                { ad: "switch track", oku: function() { return ray.color } },
                { ad: "switch handle", oku: function() { return tutamak.color } },
            ]
            function oku() { return olculer.map(function(o) { const c = o.oku(); return Qt.rgba(c.r, c.g, c.b, c.a) }) }
            const acik = Tema.lightTheme().ekranArkaPlan, koyu = Tema.darkTheme().ekranArkaPlan
            tryVerify(function() { return String(app.color) === String(acik) })
            const basta = oku()

            // Sample once the window's colour is well into its change; an event loop that
            // stalls past the whole change misses it, so go back and try again.
            let arada = null
            for (let deneme = 0; deneme < 5 && arada === null; ++deneme) {
                AppAyarlari.temaDegistir(true)
                for (let i = 0; i < 1000; ++i) {
                    const t = konum(acik, koyu, app.color, "window colour")
                    if (t > 0.1 && t < 0.9) { arada = oku(); break }
                    if (t >= 0.9) break
                    wait(1)
                }
                tryVerify(function() { return String(app.color) === String(koyu) })
                if (arada === null) {
                    AppAyarlari.temaDegistir(false)
                    tryVerify(function() { return String(app.color) === String(acik) })
                }
            }
            verify(arada !== null, "the theme change was never seen in progress")
            const sonda = oku()
            AppAyarlari.temaDegistir(false)
            tryVerify(function() { return String(app.color) === String(acik) })

            const t0 = konum(basta[0], sonda[0], arada[0], olculer[0].ad)
            for (let i = 1; i < olculer.length; ++i) {
                const t = konum(basta[i], sonda[i], arada[i], olculer[i].ad)
                verify(Math.abs(t - t0) < 0.05, olculer[i].ad + " is at " + t.toFixed(2) + " of the change while the window colour is at " + t0.toFixed(2))
            }
        }

        // The kit's switch draws exactly what the style's switch draws, in both themes.
        function test_salterLooksLikeTheStyleSwitch() {
            const durumlar = [[false, true], [true, true], [false, false], [true, false]]
            for (const karanlik of [false, true]) {
                AppAyarlari.temaDegistir(karanlik)
                const ciftler = durumlar.map(function(d, i) {
                    return createTemporaryObject(salterCiftiComponent, root, { y: 60 * i, acik: d[0], etkin: d[1], karanlik: karanlik })
                })
                wait(400) // the theme change and the handles' moves
                for (let i = 0; i < ciftler.length; ++i)
                    verify(grabImage(ciftler[i].stil).equals(grabImage(ciftler[i].kit)),
                           "dark " + karanlik + ", on " + durumlar[i][0] + ", enabled " + durumlar[i][1])
            }
            AppAyarlari.temaDegistir(false)
            tryVerify(function() { return Renkler.oran === 0 })
        }

        function test_languageRelabelsTheTabsAtOnce() {
            const shell = Nav.reset(anaSayfa)
            AppAyarlari.dilDegistir("en")
            verify(findChild(shell, function(i) { return i.text === "NEP Devices" }))
            AppAyarlari.dilDegistir("tr")
            verify(findChild(shell, function(i) { return i.text === "NEP Cihazlarım" }))
        }

        function yaz(metin) {
            for (const c of metin)
                keyClick(c)
        }

        // The invite screen by mouse and keyboard: the tiles select, Tab walks the form,
        // Return sends, and the screen closes once the invitation went out.
        function test_inviteByMouseAndKeyboard() {
            Nav.reset(placeholderEkrani, { title: "" })
            const ekran = Nav.git(Nav.KullaniciEkle, { kod: "ZUVEK-1002", isim: "Bahçe" })
            tryVerify(function() { return !Nav.stack.busy })
            const tam = bul(ekran, "tamErisimKarti"), normal = bul(ekran, "normalErisimKarti")
            verify(!ekran.kontrol.tamSecili && normal.secili && !tam.secili, "normal access at first")
            mouseClick(tam)
            verify(ekran.kontrol.tamSecili && tam.secili && !normal.secili)
            mouseClick(normal)
            verify(!ekran.kontrol.tamSecili)

            const alan = bul(ekran, "emailAlan")
            alan.forceActiveFocus()
            yaz(" Admin@Zuvek.local ")
            keyClick(Qt.Key_Tab)
            verify(tam.activeFocus, "Tab goes from the address to the first tile")
            keyClick(Qt.Key_Space)
            verify(ekran.kontrol.tamSecili)
            keyClick(Qt.Key_Tab)
            verify(normal.activeFocus)
            keyClick(Qt.Key_Tab)
            verify(bul(ekran, "davetGonderButon").activeFocus, "then the send button")
            keyClick(Qt.Key_Return)
            tryVerify(function() { return Nav.stack.currentItem !== ekran && !Nav.stack.busy }, 5000, "the screen closes")
            const davet = TestVerisi.sonBildirim("admin@zuvek.local")
            compare(davet.erisim, "tam")
            compare(davet.cihaz_kod, "ZUVEK-1002")
            compare(davet.cihaz_ismi, "Bahçe")
            compare(davet.durum, "bekliyor")
        }

        // Only the red button of the question takes a shared user off the device.
        function test_sharedUserRemovalAsksFirst() {
            TestVerisi.paylas("ZUVEK-1001", "admin@zuvek.local", "normal", "")
            const kart = createTemporaryObject(paylasilanlarComponent, root, { kod: "ZUVEK-1001" })
            let buton = null
            tryVerify(function() { return (buton = findChild(kart, function(i) { return i.objectName.indexOf("cikarButon_") === 0 })) !== null })
            function sor() {
                mouseClick(buton)
                let d = null
                tryVerify(function() { d = Nav.openPopups[Nav.openPopups.length - 1]; return d && d.opened })
                compare(d.baslik, "Kullanıcıyı Çıkar")
                compare(d.soru, "admin@zuvek.local kullanıcısını bu cihazdan çıkarmak istiyor musunuz?")
                return d
            }
            sor()
            keyClick(Qt.Key_Escape)
            tryVerify(function() { return Nav.openPopups.length === 0 })
            compare(TestVerisi.paylasim("ZUVEK-1001", "admin@zuvek.local"), "ikisi", "dismissed: both entries stay")
            let d = sor()
            mouseClick(findChild(d.footer, function(i) { return i.text === AppAyarlari.t("iptal") }))
            tryVerify(function() { return Nav.openPopups.length === 0 })
            compare(TestVerisi.paylasim("ZUVEK-1001", "admin@zuvek.local"), "ikisi", "cancelled: both entries stay")
            d = sor()
            mouseClick(findChild(d.footer, function(i) { return i.text === "Çıkar" }))
            tryVerify(function() { return TestVerisi.paylasim("ZUVEK-1001", "admin@zuvek.local") === "hicbiri" })
            tryVerify(function() { return findChild(kart, function(i) { return i.objectName.indexOf("cikarButon_") === 0 }) === null },
                      5000, "the row leaves the card")
        }

        // The admin panel's three tabs: by tapping a tab, by swiping the pages and by the
        // keyboard on the tab bar (Tab and Space, the arrow keys); page and tab agree.
        function test_adminPanelTabsByTapSwipeAndKeys() {
            const panel = Nav.reset(adminPaneli)
            waitForRendering(panel)
            const sekmeler = bul(panel, "adminSekmeleri"), sayfalar = bul(panel, "adminSayfalari")
            verify(sekmeler && sayfalar)
            compare(sayfalar.currentIndex, 0)
            function yerinde(i) {
                tryCompare(sayfalar, "currentIndex", i)
                compare(sekmeler.currentIndex, i)
                tryVerify(function() { return !sayfalar.contentItem.moving && Math.abs(sayfalar.contentItem.contentX - i * sayfalar.width) < 1 })
            }

            mouseClick(bul(panel, "adminSekmesi2"))
            yerinde(2)
            verify(bul(panel, "AdminKullanicilarEkrani"), "the third page holds the user administration")
            // A swipe to the right brings the page before.
            const x0 = sayfalar.width * 0.1, y = sayfalar.height / 2, dx = sayfalar.width * 0.8
            mousePress(sayfalar, x0, y)
            for (let i = 1; i <= 10; ++i)
                mouseMove(sayfalar, x0 + dx * i / 10, y, 16)
            mouseRelease(sayfalar, x0 + dx, y, Qt.LeftButton, Qt.NoModifier, 16)
            yerinde(1)
            verify(bul(panel, "CihazEkleSekme"))

            bul(panel, "adminSekmesi1").forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Left)
            yerinde(0)
            verify(bul(panel, "adminSekmesi0").activeFocus, "the keyboard stays on the tab bar")
            keyClick(Qt.Key_Right)
            keyClick(Qt.Key_Right)
            keyClick(Qt.Key_Right) // past the last tab: stays there
            yerinde(2)
            bul(panel, "adminSekmesi0").forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Tab)
            verify(bul(panel, "adminSekmesi1").activeFocus)
            keyClick(Qt.Key_Space)
            yerinde(1)
            // Return and Enter choose the focused tab as Space does.
            for (const [tus, sekme] of [[Qt.Key_Return, 0], [Qt.Key_Enter, 2], [Qt.Key_Space, 1]]) {
                bul(panel, "adminSekmesi" + sekme).forceActiveFocus(Qt.TabFocusReason)
                keyClick(tus)
                yerinde(sekme)
            }

            // Tab walks the shown page's controls, never those of the pages beside it.
            const ikinci = bul(panel, "CihazEkleSekme")
            const yandakiler = [bul(panel, "TumCihazlarSekme"), bul(panel, "AdminKullanicilarEkrani")]
            function icinde(oge, kok) { for (let i = oge; i; i = i.parent) if (i === kok) return true; return false }
            let sayfada = 0
            for (let n = 0; n < 12; ++n) {
                keyClick(Qt.Key_Tab)
                const odak = root.Window.activeFocusItem
                for (const yan of yandakiler)
                    verify(!icinde(odak, yan), "Tab " + (n + 1) + " reached a page out of sight: " + odak)
                if (icinde(odak, ikinci))
                    ++sayfada
            }
            verify(sayfada >= 4, "the shown page's fields and buttons")
        }

        // The keyboard focus mark stands out (3:1 at least, as a control's outline must) on the
        // screens, cards and bars of both themes.
        function test_focusMarkStandsOutInBothThemes() {
            function kanal(c) { return c <= 0.04045 ? c / 12.92 : Math.pow((c + 0.055) / 1.055, 2.4) }
            function parlaklik(c) { return 0.2126 * kanal(c.r) + 0.7152 * kanal(c.g) + 0.0722 * kanal(c.b) }
            function karsitlik(a, b) {
                const x = parlaklik(a), y = parlaklik(b)
                return (Math.max(x, y) + 0.05) / (Math.min(x, y) + 0.05)
            }
            for (const karanlik of [true, false]) {
                AppAyarlari.temaDegistir(karanlik)
                tryCompare(Renkler, "oran", karanlik ? 1 : 0)
                for (const zemin of ["kart", "ekranArkaPlan", "appBarArkaPlan", "navArkaPlan"]) {
                    const k = karsitlik(Renkler.odak, Renkler[zemin])
                    verify(k >= 3, (karanlik ? "dark " : "light ") + zemin + ": " + k.toFixed(2))
                }
            }
        }

        function test_signInFormByKeyboard() {
            const screen = Nav.reset(girisEkrani)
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
