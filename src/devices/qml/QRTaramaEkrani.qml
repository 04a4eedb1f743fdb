import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtMultimedia
import Zuvek.Ui
import Zuvek.Ui.Views
import Zuvek.Devices
import Zuvek.Devices.Views // its C++ parts (KameraTarayici)

// Reads a device code from the camera (or, without a camera, from an image file) and
// puts the lookup screen in its place with it.
Page {
    id: ekran
    objectName: "QRTaramaEkrani"
    title: AppAyarlari.metin.qr_kod_tara
    Accessible.name: title
    readonly property color birincil: Renkler.birincil
    // The picture chooser, for the screen's drivers (the screenshot tour).
    readonly property alias resimSecici: dosyaSec
    background: Rectangle { color: "black" }

    QRTaramaKontrol {
        id: k
        servisler: Services
        kameraVar: tarayici.available
        onKabulEdildi: (kod) => Nav.yerineGit(Nav.CihazEkle, { ilkKod: kod })
        onDurumChanged: if (k.yukleniyor) tarayici.stop()
    }
    // The camera: its preview, its detections and its failures (scanning starts by itself).
    KameraTarayici {
        id: tarayici
        videoSink: onizleme.videoSink
        torch: k.fener
        onDetected: (kodlar) => k.qrOkundu(kodlar)
        onError: (ayrinti) => k.kameraHatasi(ayrinti)
        Component.onCompleted: start()
    }

    header: UstCubuk {
        baslik: AppAyarlari.metin.qr_kod_tara
        arkaPlan: "black"
        onPlan: "white"
        IkonButon {
            visible: k.kameraVar
            ikon: k.fener ? "flash_on" : "flash_off"
            renk: "white"
            aciklama: AppAyarlari.metin.fener_dugmesi
            Accessible.checkable: true
            Accessible.checked: k.fener
            onClicked: k.fenerDegistir()
        }
    }

    VideoOutput {
        id: onizleme
        anchors.fill: parent
        fillMode: VideoOutput.PreserveAspectCrop
        visible: k.kameraVar
    }

    // The scan frame and its corner marks only guide the eye.
    Rectangle {
        id: cerceve
        visible: k.kameraVar
        anchors.centerIn: parent
        width: 280; height: 280
        radius: 16
        color: "transparent"
        border.width: 3
        border.color: ekran.birincil
    }
    component Kose: Item {
        property bool ust: true
        property bool sol: true
        width: 30; height: 30
        x: sol ? cerceve.x - 2 : cerceve.x + cerceve.width - width + 2
        y: ust ? cerceve.y - 2 : cerceve.y + cerceve.height - height + 2
        visible: k.kameraVar
        Rectangle { width: parent.width; height: 5; color: ekran.birincil; y: parent.ust ? 0 : parent.height - 5 }
        Rectangle { width: 5; height: parent.height; color: ekran.birincil; x: parent.sol ? 0 : parent.width - 5 }
    }
    Kose { ust: true; sol: true }
    Kose { ust: true; sol: false }
    Kose { ust: false; sol: true }
    Kose { ust: false; sol: false }

    // Without a camera: say so, and offer reading a picture of the code (centred above the
    // manual entry button; scrolls in a small window).
    Flickable {
        id: kamerasiz
        visible: !k.kameraVar
        anchors.top: parent.top
        anchors.bottom: manuel.top
        width: parent.width
        contentHeight: Math.max(height, kamerasizKolon.implicitHeight + 32)
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}
        ColumnLayout {
            id: kamerasizKolon
            x: 32
            y: (kamerasiz.contentHeight - implicitHeight) / 2
            width: kamerasiz.width - 64
            spacing: 14
            Ikon { ad: "no_photography"; boyut: 64; color: Qt.rgba(1, 1, 1, 0.6); Layout.alignment: Qt.AlignHCenter }
            Label {
                textFormat: Text.PlainText
                text: AppAyarlari.metin.kamera_bulunamadi
                color: "white"
                font.bold: true
                font.pixelSize: 17
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                Layout.fillWidth: true
            }
            Label {
                textFormat: Text.PlainText
                text: AppAyarlari.metin.kamera_yok_aciklama
                color: Qt.rgba(1, 1, 1, 0.7)
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                Layout.fillWidth: true
            }
            DolguButon {
                objectName: "resimdenOkuButonu"
                text: AppAyarlari.metin.resimden_oku
                Layout.alignment: Qt.AlignHCenter
                onClicked: dosyaSec.open()
            }
        }
    }
    DosyaSecici {
        id: dosyaSec
        title: AppAyarlari.metin.qr_resmi_secin
        nameFilters: [AppAyarlari.metin.resim_dosyalari]
        onAccepted: k.resimdenOku(selectedFile)
    }

    Rectangle {
        visible: k.kameraVar
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: manuel.top
        anchors.bottomMargin: 16
        width: parent.width - 48
        height: ipucu.implicitHeight + 28
        radius: 16
        color: Qt.rgba(0, 0, 0, 0.7)
        RowLayout {
            id: ipucu
            anchors.centerIn: parent
            width: parent.width - 32
            spacing: 12
            Ikon { ad: "qr_code_scanner"; color: "white" }
            ColumnLayout {
                spacing: 2
                Layout.fillWidth: true
                Label { textFormat: Text.PlainText; text: AppAyarlari.metin.qr_cerceveye_getirin; color: "white"; font.bold: true; Layout.fillWidth: true; wrapMode: Text.WordWrap }
                Label { textFormat: Text.PlainText; text: AppAyarlari.metin.otomatik_okunacak; color: Qt.rgba(1, 1, 1, 0.7); font.pixelSize: 12; Layout.fillWidth: true }
            }
        }
    }

    Button {
        id: manuel
        Accessible.onPressAction: if (enabled) clicked()
        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottomMargin: 20
        objectName: "manuelButonu"
        flat: true
        focusPolicy: Qt.StrongFocus
        Accessible.name: AppAyarlari.metin.manuel_kod_gir
        Keys.onReturnPressed: clicked()
        Keys.onEnterPressed: clicked()
        OdakHalkasi { goster: manuel.visualFocus; renk: "white"; yaricap: 8 }
        contentItem: RowLayout {
            spacing: 8
            Ikon { ad: "keyboard"; color: "white" }
            Label { textFormat: Text.PlainText; text: AppAyarlari.metin.manuel_kod_gir; color: "white"; font.bold: true; font.pixelSize: 15 }
        }
        onClicked: Nav.yerineGit(Nav.CihazEkle, { ilkKod: "" })
    }
}
