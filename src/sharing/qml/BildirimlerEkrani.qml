import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zuvek.Ui
import Zuvek.Ui.Views
import Zuvek.Sharing

// The signed-in user's notifications, newest first and live; invitations are answered here.
Page {
    id: ekran
    objectName: "BildirimlerEkrani"
    title: AppAyarlari.metin.bildirimlerim
    Accessible.name: title
    // The list and its answers, for the screen's drivers (tests, the screenshot tour).
    readonly property alias liste: liste
    readonly property alias kontrol: k
    background: Rectangle { color: Renkler.ekranArkaPlan }

    KullaniciBilgisi { id: kb; servisler: Services }
    BildirimListesi { id: liste; servisler: Services; uid: kb.uid }
    BildirimKontrol { id: k; servisler: Services; liste: liste }

    header: UstCubuk { baslik: AppAyarlari.metin.bildirimlerim }

    BusyIndicator { anchors.centerIn: parent; running: visible; visible: !liste.yuklendi && !liste.hata }
    ColumnLayout {
        anchors.centerIn: parent
        width: parent.width - 48
        visible: (liste.yuklendi || liste.hata) && liste.count === 0
        spacing: 12
        Ikon { ad: "notifications_off"; boyut: 80; color: Renkler.altYazi; opacity: 0.4; Layout.alignment: Qt.AlignHCenter }
        Label { textFormat: Text.PlainText; text: AppAyarlari.metin.bildirim_yok; font.pixelSize: 16; color: Renkler.altYazi; horizontalAlignment: Text.AlignHCenter; wrapMode: Text.WordWrap; Layout.fillWidth: true }
    }
    // The cards end where the scroll bar begins, so that it never covers their buttons.
    ListView {
        anchors.fill: parent
        anchors.margins: 16
        anchors.rightMargin: 0
        visible: liste.count > 0
        model: liste
        spacing: 12
        clip: true
        ScrollBar.vertical: ScrollBar { id: cubuk }
        delegate: BildirimKarti {
            objectName: "bildirim_" + docId
            width: ListView.view.width - cubuk.width
            onKabul: k.davetKabul(docId)
            onRet: k.davetReddet(docId)
        }
    }
}
