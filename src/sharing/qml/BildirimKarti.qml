import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zuvek.Ui
import Zuvek.Ui.Views

// One notification: icon square, title over sentence, an unread dot; for a pending
// invitation the two answer buttons, for one that can no longer be accepted a line saying so
// and a dismiss button, for an answered one its label.
Rectangle {
    id: kart
    // The row of the notifications list (BildirimListesi).
    required property string docId
    required property bool davet
    required property string baslik
    required property string mesaj
    required property bool okundu
    required property bool bekliyor
    required property bool kabulEdildi
    required property string etiket
    required property bool gecersiz
    signal kabul()
    signal ret()
    readonly property color mavi: "#2196F3"
    readonly property color yesil: Renkler.basari
    readonly property color kirmizi: Renkler.hata
    implicitHeight: kolon.implicitHeight + 32
    radius: 16
    color: okundu ? Renkler.kart : Qt.rgba(Renkler.birincil.r, Renkler.birincil.g, Renkler.birincil.b, 0.08)
    border.width: okundu ? 0 : 1
    border.color: Qt.rgba(Renkler.birincil.r, Renkler.birincil.g, Renkler.birincil.b, 0.4)

    ColumnLayout {
        id: kolon
        x: 16; y: 16
        width: parent.width - 32
        spacing: 12
        RowLayout {
            spacing: 12
            Layout.fillWidth: true
            Rectangle {
                readonly property color c: kart.davet ? kart.mavi : Renkler.birincil
                Layout.alignment: Qt.AlignTop
                width: 44; height: 44; radius: 12
                color: Qt.rgba(c.r, c.g, c.b, 0.12)
                Ikon { anchors.centerIn: parent; ad: kart.davet ? "devices" : "notifications"; color: parent.c }
            }
            ColumnLayout {
                spacing: 3
                Layout.fillWidth: true
                Label { textFormat: Text.PlainText; text: kart.baslik; font.bold: true; font.pixelSize: 15; color: Renkler.metin; wrapMode: Text.WordWrap; Layout.fillWidth: true }
                Label { textFormat: Text.PlainText; text: kart.mesaj; font.pixelSize: 13; color: Renkler.altYazi; wrapMode: Text.WordWrap; Layout.fillWidth: true }
            }
            Rectangle {
                visible: !kart.okundu
                Layout.alignment: Qt.AlignTop
                width: 10; height: 10; radius: 5
                color: Renkler.birincil
                Accessible.role: Accessible.Graphic
                Accessible.name: AppAyarlari.metin.okunmadi
            }
        }
        RowLayout {
            visible: kart.davet && kart.bekliyor && !kart.gecersiz
            spacing: 12
            Layout.fillWidth: true
            Button {
                id: reddet
                Accessible.onPressAction: if (enabled) clicked()
                objectName: "reddetButon"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                implicitHeight: 50
                focusPolicy: Qt.StrongFocus
                text: AppAyarlari.metin.daveti_reddet
                Accessible.name: text
                font.capitalization: Font.MixedCase
                Keys.onReturnPressed: clicked()
                Keys.onEnterPressed: clicked()
                background: Rectangle {
                    radius: 12
                    color: reddet.down ? Qt.rgba(0.957, 0.263, 0.212, 0.12) : "transparent"
                    border.width: 1.5
                    border.color: kart.kirmizi
                }
                OdakHalkasi { goster: reddet.visualFocus; yaricap: 12 }
                contentItem: Label { textFormat: Text.PlainText; text: reddet.text; color: kart.kirmizi; font.bold: true; font.pixelSize: 15; horizontalAlignment: Text.AlignHCenter; verticalAlignment: Text.AlignVCenter }
                onClicked: kart.ret()
            }
            DolguButon {
                objectName: "kabulButon"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                implicitHeight: 50
                text: AppAyarlari.metin.daveti_kabul
                onClicked: kart.kabul()
            }
        }
        RowLayout {
            visible: kart.davet && kart.bekliyor && kart.gecersiz
            spacing: 12
            Layout.fillWidth: true
            Label {
                objectName: "gecersizMetni"
                textFormat: Text.PlainText
                text: AppAyarlari.metin.davet_gecersiz
                color: Renkler.metin
                font.pixelSize: 14
                wrapMode: Text.WordWrap
                Layout.fillWidth: true
            }
            Button {
                id: kapat
                Accessible.onPressAction: if (enabled) clicked()
                objectName: "kapatButon"
                implicitHeight: 44
                focusPolicy: Qt.StrongFocus
                text: AppAyarlari.metin.daveti_kapat
                Accessible.name: text
                font.capitalization: Font.MixedCase
                Keys.onReturnPressed: clicked()
                Keys.onEnterPressed: clicked()
                background: Rectangle {
                    radius: 12
                    color: kapat.down ? Qt.rgba(kart.kirmizi.r, kart.kirmizi.g, kart.kirmizi.b, 0.12) : "transparent"
                    border.width: 1.5
                    border.color: kart.kirmizi
                }
                OdakHalkasi { goster: kapat.visualFocus; yaricap: 12 }
                contentItem: Label { textFormat: Text.PlainText; text: kapat.text; color: kart.kirmizi; font.bold: true; font.pixelSize: 15; leftPadding: 16; rightPadding: 16; horizontalAlignment: Text.AlignHCenter; verticalAlignment: Text.AlignVCenter }
                onClicked: kart.ret()
            }
        }
        Rectangle {
            visible: kart.davet && !kart.bekliyor
            readonly property color c: kart.kabulEdildi ? kart.yesil : kart.kirmizi
            implicitWidth: durumEtiketi.implicitWidth + 20
            implicitHeight: durumEtiketi.implicitHeight + 10
            radius: 8
            color: Qt.rgba(c.r, c.g, c.b, 0.12)
            Label { id: durumEtiketi; objectName: "durumEtiketi"; textFormat: Text.PlainText; anchors.centerIn: parent; text: kart.etiket; color: parent.c; font.bold: true; font.pixelSize: 12 }
        }
    }
}
