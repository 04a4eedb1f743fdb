import QtQuick
import QtQuick.Controls
import Zuvek.Ui
import Zuvek.Ui.Views
import Zuvek.Sharing

// The notification bell of the dashboard's top bar: a red badge with the number of unread
// notifications ("9+" from ten on), live; a tap opens the notifications.
ToolButton {
    id: zil
    Accessible.onPressAction: if (enabled) clicked()
    objectName: "BildirimIkonu"
    KullaniciBilgisi { id: kb; servisler: Services }
    BildirimSayaci { id: sayac; servisler: Services; uid: kb.uid }
    // The count, for the bell's drivers (tests, the screenshot tour).
    readonly property alias sayac: sayac

    contentItem: Item {
        implicitWidth: 28
        implicitHeight: 28
        Ikon { anchors.centerIn: parent; ad: "notifications_none"; color: Renkler.gecis(Renkler.birincil, "white") }
        Rectangle {
            objectName: "bildirimRozeti"
            visible: sayac.sayi > 0
            x: parent.width - width + 4
            y: -4
            width: Math.max(16, rozetMetni.implicitWidth + 6)
            height: 16
            radius: 8
            color: Renkler.hata
            Label {
                id: rozetMetni
                objectName: "bildirimRozetMetni"
                textFormat: Text.PlainText
                anchors.centerIn: parent
                text: sayac.rozet
                color: Renkler.hataUzeri
                font.pixelSize: 10
                font.bold: true
            }
        }
    }
    Accessible.name: AppAyarlari.metin.bildirimlerim
    // The badge in words: the exact number, also beyond the badge's "9+".
    Accessible.description: sayac.sayi === 0 ? "" : sayac.sayi === 1 ? AppAyarlari.metin.okunmamis_bildirim_bir
                                                                      : AppAyarlari.metin.okunmamis_bildirim_sayisi.arg(sayac.sayi)
    OdakHalkasi { goster: zil.visualFocus; yaricap: width / 2; anchors.margins: 2 }
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()
    onClicked: Nav.push(bildirimler)
    Component { id: bildirimler; BildirimlerEkrani {} }
}
