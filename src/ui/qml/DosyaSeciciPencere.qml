import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Qt.labs.folderlistmodel
import Zuvek.Ui

// The file chooser's window (made by DosyaSecici): the folder's sub-folders and the files
// its filter lets through, the way up, and for saving a name field. Mouse: a click selects,
// a double click opens a folder or takes a file. Keyboard: arrows move, Return opens or
// takes, Backspace goes up, Escape cancels.
Dialog {
    id: d
    objectName: "DosyaSeciciPencere"
    property string baslik
    property var filtreler: []
    property bool kaydet: false
    property string varsayilanUzanti
    property url klasor
    signal secildi(url dosya)

    // "Resimler (*.png *.jpg)" -> ["*.png", "*.jpg"]; no filter shows every file.
    readonly property var desenler: {
        const f = filtreler.length > 0 ? String(filtreler[0]) : ""
        const m = f.match(/\(([^)]*)\)/)
        const list = m ? m[1].split(/\s+/).filter(function(p) { return p.length > 0 }) : []
        return list.length > 0 ? list : ["*"]
    }
    readonly property string dosyaAdi: adAlani.text.trim()
    // The file the list has chosen (opening), empty while a folder or nothing is chosen.
    property url seciliDosya
    readonly property bool secilebilir: kaydet ? dosyaAdi.length > 0 && dosyaAdi.indexOf("/") < 0
                                               : String(seciliDosya) !== ""

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - 32 : 600, 720)
    height: Math.min(parent ? parent.height - 32 : 480, 600)
    modal: true
    focus: true
    padding: 0
    closePolicy: Popup.CloseOnEscape
    background: Rectangle { radius: 16; color: Renkler.kart }
    Overlay.modal: Rectangle { color: Renkler.karartma }

    function yukari() {
        const ust = klasorModeli.parentFolder
        if (String(ust) !== "")
            klasor = ust
    }
    // Opens the row's folder or takes its file.
    function ac(i) {
        if (i < 0 || i >= klasorModeli.count)
            return
        if (klasorModeli.get(i, "fileIsDir")) {
            klasor = klasorModeli.get(i, "fileUrl")
            return
        }
        if (kaydet) {
            adAlani.text = klasorModeli.get(i, "fileName")
            return
        }
        liste.currentIndex = i
        seciliDosya = klasorModeli.get(i, "fileUrl")
        tamam()
    }
    function tamam() {
        if (!secilebilir)
            return
        if (!kaydet) {
            secildi(seciliDosya)
        } else {
            let ad = dosyaAdi
            if (varsayilanUzanti !== "" && ad.lastIndexOf(".") <= 0)
                ad += "." + varsayilanUzanti
            const k = String(klasor)
            secildi(k + (k.endsWith("/") ? "" : "/") + encodeURIComponent(ad))
        }
        close()
    }
    function boyutMetni(bayt) {
        if (bayt < 1024) return bayt + " B"
        if (bayt < 1024 * 1024) return Math.round(bayt / 1024) + " KB"
        return (bayt / (1024 * 1024)).toFixed(1) + " MB"
    }

    FolderListModel {
        id: klasorModeli
        folder: d.klasor
        nameFilters: d.desenler
        showDirsFirst: true
        showDotAndDotDot: false
        showHidden: false
        sortCaseSensitive: false
        caseSensitive: false
        onFolderChanged: { liste.currentIndex = -1; d.seciliDosya = "" }
    }

    header: ColumnLayout {
        spacing: 4
        Label {
            textFormat: Text.PlainText
            text: d.baslik
            font.bold: true
            font.pixelSize: 18
            color: Renkler.metin
            elide: Text.ElideRight
            Layout.fillWidth: true
            Layout.leftMargin: 20; Layout.rightMargin: 20; Layout.topMargin: 16
        }
        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 8; Layout.rightMargin: 20
            IkonButon {
                objectName: "ustKlasorButonu"
                ikon: "arrow_upward"
                aciklama: AppAyarlari.metin.ust_klasor
                enabled: String(klasorModeli.parentFolder) !== ""
                onClicked: d.yukari()
            }
            Label {
                objectName: "klasorYolu"
                textFormat: Text.PlainText
                text: decodeURIComponent(String(d.klasor).replace(/^file:\/\//, ""))
                color: Renkler.altYazi
                elide: Text.ElideMiddle
                Layout.fillWidth: true
            }
        }
    }

    contentItem: ListView {
        id: liste
        objectName: "dosyaListesi"
        clip: true
        focus: true
        model: klasorModeli
        currentIndex: -1
        keyNavigationEnabled: true
        highlightMoveDuration: 0
        boundsBehavior: Flickable.StopAtBounds
        Accessible.role: Accessible.List
        Accessible.name: d.baslik
        ScrollBar.vertical: ScrollBar { id: kaydirma; policy: ScrollBar.AsNeeded }
        // Follows the arrows; a click sets it itself, as the row may keep its index when
        // the folder changes.
        onCurrentIndexChanged: d.seciliDosya = currentIndex >= 0 && currentIndex < count && !klasorModeli.get(currentIndex, "fileIsDir")
                                              ? klasorModeli.get(currentIndex, "fileUrl") : ""
        Keys.onReturnPressed: d.ac(currentIndex)
        Keys.onEnterPressed: d.ac(currentIndex)
        Keys.onPressed: function(e) { if (e.key === Qt.Key_Backspace) { d.yukari(); e.accepted = true } }
        Label {
            anchors.centerIn: parent
            visible: klasorModeli.status === FolderListModel.Ready && liste.count === 0
            textFormat: Text.PlainText
            text: AppAyarlari.metin.klasorde_dosya_yok
            color: Renkler.altYazi
        }
        delegate: ItemDelegate {
            id: satir
            required property int index
            required property string fileName
            required property bool fileIsDir
            required property var fileSize
            // The scroll bar keeps a lane of its own: it never covers the sizes.
            width: ListView.view.width - (kaydirma.visible ? kaydirma.width : 0)
            highlighted: ListView.isCurrentItem
            focusPolicy: Qt.NoFocus
            Accessible.name: fileName
            Accessible.onPressAction: { liste.currentIndex = index; d.ac(index) }
            onClicked: {
                liste.currentIndex = index
                liste.forceActiveFocus()
                d.seciliDosya = fileIsDir ? "" : klasorModeli.get(index, "fileUrl")
                if (d.kaydet && !fileIsDir)
                    d.ac(index)
            }
            onDoubleClicked: d.ac(index)
            contentItem: RowLayout {
                spacing: 12
                Ikon { ad: satir.fileIsDir ? "folder" : "description"; color: satir.fileIsDir ? Renkler.baslik : Renkler.ikon; boyut: 22 }
                Label {
                    textFormat: Text.PlainText
                    text: satir.fileName
                    color: Renkler.metin
                    elide: Text.ElideMiddle
                    Layout.fillWidth: true
                }
                Label {
                    textFormat: Text.PlainText
                    visible: !satir.fileIsDir
                    text: d.boyutMetni(satir.fileSize)
                    color: Renkler.altYazi
                    horizontalAlignment: Text.AlignRight
                    Layout.minimumWidth: implicitWidth
                }
            }
        }
    }

    footer: ColumnLayout {
        spacing: 4
        TextField {
            id: adAlani
            objectName: "dosyaAdiAlani"
            visible: d.kaydet
            placeholderText: AppAyarlari.metin.dosya_adi
            Accessible.name: AppAyarlari.metin.dosya_adi
            selectByMouse: true
            Layout.fillWidth: true
            Layout.leftMargin: 20; Layout.rightMargin: 20
            onAccepted: d.tamam()
        }
        Label {
            objectName: "filtreMetni"
            textFormat: Text.PlainText
            visible: d.filtreler.length > 0
            text: d.filtreler.length > 0 ? String(d.filtreler[0]) : ""
            color: Renkler.altYazi
            wrapMode: Text.Wrap
            Layout.fillWidth: true
            Layout.leftMargin: 20; Layout.rightMargin: 20
        }
        RowLayout {
            Layout.fillWidth: true
            Layout.rightMargin: 16; Layout.bottomMargin: 12
            spacing: 8
            Item { Layout.fillWidth: true }
            Button {
                id: iptal
                objectName: "iptalButonu"
                flat: true
                text: AppAyarlari.metin.iptal
                Accessible.name: text
                Accessible.onPressAction: clicked()
                Keys.onReturnPressed: clicked()
                Keys.onEnterPressed: clicked()
                OdakHalkasi { goster: iptal.visualFocus; yaricap: 4; anchors.margins: 4 }
                font.capitalization: Font.MixedCase
                Material.foreground: Renkler.baslik
                onClicked: d.close()
            }
            DolguButon {
                objectName: "secButonu"
                text: d.kaydet ? AppAyarlari.metin.kaydet : AppAyarlari.metin.dosya_ac
                enabled: d.secilebilir
                implicitHeight: 40
                onClicked: d.tamam()
            }
        }
    }

    onOpened: (kaydet ? adAlani : liste).forceActiveFocus()
}
