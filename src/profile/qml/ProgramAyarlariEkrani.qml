import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zuvek.Ui
import Zuvek.Ui.Views

// The program's settings: dark mode, language, the notifications switch, and the about
// card. It keeps nothing of its own: every control shows the value AppAyarlari holds and
// writes through its change operations, so a change redraws the whole window (this
// screen and the home shell below it included) and the screen stays open.
Page {
    id: ekran
    objectName: "ProgramAyarlariEkrani"
    title: AppAyarlari.metin.program_ayarlari
    Accessible.name: title
    focus: true
    // Switches and radio buttons in the brand colour, in its light tone on the dark theme.
    Material.accent: Renkler.markaYazi
    background: Rectangle { color: Renkler.ekranArkaPlan }
    // The credits line is in the brand colour, in its light tone on the dark theme.
    readonly property color markaYazi: Renkler.markaYazi

    header: UstCubuk { baslik: AppAyarlari.metin.program_ayarlari }

    // A row's title over its subtitle.
    component Metinler: ColumnLayout {
        id: metinler
        property string baslik
        property string altBaslik
        spacing: 2
        Layout.fillWidth: true
        Label {
            textFormat: Text.PlainText
            text: metinler.baslik
            color: Renkler.baslik
            font.pixelSize: 15
            font.weight: 600
            elide: Text.ElideRight
            Layout.fillWidth: true
        }
        Label {
            textFormat: Text.PlainText
            text: metinler.altBaslik
            color: Renkler.altYazi
            font.pixelSize: 13
            elide: Text.ElideRight
            Layout.fillWidth: true
        }
    }

    // A setting that is on or off.
    component AnahtarSatiri: RowLayout {
        id: anahtarSatiri
        property string baslik
        property string altBaslik
        property alias acik: salter.checked
        signal degistirildi(bool acik)
        spacing: 12
        Layout.fillWidth: true
        Metinler { baslik: anahtarSatiri.baslik; altBaslik: anahtarSatiri.altBaslik }
        Salter {
            id: salter
            objectName: anahtarSatiri.objectName + "Salter"
            Accessible.name: anahtarSatiri.baslik
            onToggled: anahtarSatiri.degistirildi(checked)
        }
    }

    // One language: the whole row chooses it; the chosen one is not chosen again.
    component DilSatiri: Item {
        id: dilSatiri
        property string baslik
        property string altBaslik
        property string kod
        readonly property bool secili: AppAyarlari.dil === kod
        function sec() { if (!secili) AppAyarlari.dilDegistir(kod) }
        implicitHeight: Math.max(56, dilSatirMetni.implicitHeight + 16)
        Layout.fillWidth: true
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            // The row's radio button is the control for the keyboard and screen readers.
            Accessible.ignored: true
            onClicked: dilSatiri.sec()
        }
        RowLayout {
            id: dilSatirMetni
            anchors.fill: parent
            spacing: 12
            Metinler { baslik: dilSatiri.baslik; altBaslik: dilSatiri.altBaslik }
            RadioButton {
                id: dilSecimi
                Accessible.onPressAction: if (enabled) clicked()
                objectName: dilSatiri.objectName + "Secim"
                checked: dilSatiri.secili
                Accessible.name: dilSatiri.baslik
                OdakHalkasi { goster: dilSecimi.visualFocus; yaricap: height / 2; anchors.margins: 4 }
                Keys.onReturnPressed: clicked()
                Keys.onEnterPressed: clicked()
                // A click may have turned the button itself on or off; it shows the
                // language again, whichever it is now.
                onClicked: {
                    dilSatiri.sec()
                    checked = Qt.binding(function() { return dilSatiri.secili })
                }
            }
        }
    }

    // A line of the about card; it does nothing when tapped.
    component BilgiSatir: RowLayout {
        property alias baslik: bilgiMetni.baslik
        property alias altBaslik: bilgiMetni.altBaslik
        spacing: 12
        Layout.fillWidth: true
        Layout.topMargin: 4
        Layout.bottomMargin: 4
        Metinler { id: bilgiMetni }
        Ikon { ad: "arrow_forward_ios"; boyut: 14; color: Renkler.altYazi }
    }

    Flickable {
        anchors.fill: parent
        contentHeight: kolon.implicitHeight + 32
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}
        ColumnLayout {
            id: kolon
            x: 16; y: 16
            width: parent.width - 32
            spacing: 16

            AyarKart {
                Layout.fillWidth: true
                baslik: AppAyarlari.metin.gorsel_secim
                ikon: "palette"
                AnahtarSatiri {
                    objectName: "karanlikMod"
                    baslik: AppAyarlari.metin.karanlik_mod
                    altBaslik: AppAyarlari.metin.koyu_tema
                    acik: AppAyarlari.karanlikMod
                    onDegistirildi: function(acik) { AppAyarlari.temaDegistir(acik) }
                }
            }

            AyarKart {
                Layout.fillWidth: true
                baslik: AppAyarlari.metin.dil_secimi
                ikon: "language"
                DilSatiri {
                    objectName: "dil_tr"
                    baslik: AppAyarlari.metin.dil_turkce
                    altBaslik: AppAyarlari.metin.varsayilan_dil
                    kod: "tr"
                }
                DilSatiri {
                    objectName: "dil_en"
                    baslik: AppAyarlari.metin.dil_english
                    altBaslik: AppAyarlari.metin.default_language
                    kod: "en"
                }
            }

            AyarKart {
                Layout.fillWidth: true
                baslik: AppAyarlari.metin.bildirimler
                ikon: "notifications"
                AnahtarSatiri {
                    objectName: "bildirim"
                    baslik: AppAyarlari.metin.uygulama_bildirimleri
                    altBaslik: AppAyarlari.metin.cihaz_bildirimleri
                    acik: AppAyarlari.bildirimAcik
                    onDegistirildi: function(acik) { AppAyarlari.bildirimDegistir(acik) }
                }
            }

            AyarKart {
                Layout.fillWidth: true
                baslik: AppAyarlari.metin.hakkinda
                ikon: "info"
                BilgiSatir {
                    baslik: AppAyarlari.metin.versiyon
                    altBaslik: AppAyarlari.metin.surum_etiketi.arg(AppAyarlari.surum)
                }
                BilgiSatir {
                    baslik: AppAyarlari.metin.gizlilik
                    altBaslik: AppAyarlari.metin.kullanim_sartlari
                }
                Rectangle {
                    Layout.fillWidth: true
                    Layout.topMargin: 8
                    implicitHeight: yapan.implicitHeight + 28
                    radius: 12
                    color: Qt.rgba(Tema.marka.r, Tema.marka.g, Tema.marka.b, 0.07)
                    border.color: Qt.rgba(Tema.marka.r, Tema.marka.g, Tema.marka.b, 0.15)
                    RowLayout {
                        id: yapan
                        anchors.fill: parent
                        anchors.margins: 14
                        spacing: 10
                        Ikon { ad: "code"; boyut: 20; color: ekran.markaYazi }
                        Label {
                            textFormat: Text.PlainText
                            text: AppAyarlari.metin.gelistirici
                            color: ekran.markaYazi
                            font.pixelSize: 14
                            font.weight: 600
                            wrapMode: Text.WordWrap
                            Layout.fillWidth: true
                        }
                    }
                }
            }
        }
    }
}
