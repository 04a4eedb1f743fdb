import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zuvek.Ui
import Zuvek.Ui.Views
import Zuvek.Devices

// One device of the list: live online state, tap to open, bin to remove. The status pill
// and the bin keep their size at the card's right edge, so they line up down the list
// whatever the name, the code or the badges take; those give way (elided) instead.
Rectangle {
    id: kart
    objectName: "cihazKarti_" + cihazKod
    // The link's values (the list model applies the defaults).
    property string cihazKod
    property string cihazIsim
    property string cihazErisim
    property bool sahipMi: true
    readonly property color yesil: Renkler.basari
    readonly property color kirmizi: Renkler.hata
    implicitHeight: 84
    radius: 16
    color: Renkler.kart
    activeFocusOnTab: true
    Keys.onReturnPressed: ac()
    Keys.onEnterPressed: ac()
    Keys.onSpacePressed: ac()
    Accessible.role: Accessible.Button
    Accessible.name: cihazIsim
    // What the row shows beside the name: the code, the online state, a shared device's access.
    Accessible.description: [cihazKod, cihaz.online ? AppAyarlari.metin.online : AppAyarlari.metin.offline,
                             cihazErisim === "normal" ? AppAyarlari.metin.normal_erisim_var : ""].filter(Boolean).join(", ")
    Accessible.onPressAction: ac()
    OdakHalkasi { goster: kart.activeFocus; yaricap: kart.radius }

    function ac() {
        Nav.git(Nav.CihazDetay, { kod: kart.cihazKod, isim: kart.cihazIsim, erisim: kart.cihazErisim })
    }

    CihazIzleyici { id: cihaz; servisler: Services; kod: kart.cihazKod }
    CihazKartiKontrol {
        id: k
        servisler: Services
        // The route outlives this card, which the removal takes away.
    }

    MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: kart.ac() }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 14
        anchors.rightMargin: 6
        spacing: 12
        Rectangle {
            width: 50; height: 50; radius: 14
            color: cihaz.online ? Qt.rgba(0.298, 0.686, 0.314, 0.12) : Qt.rgba(Renkler.birincil.r, Renkler.birincil.g, Renkler.birincil.b, 0.12)
            Ikon { anchors.centerIn: parent; ad: "devices"; color: cihaz.online ? kart.yesil : Renkler.birincil; boyut: 26 }
        }
        ColumnLayout {
            spacing: 4
            Layout.fillWidth: true
            // Only the room the fixed parts leave, never more: a long name or a badge does
            // not push the pill and the bin aside.
            Layout.preferredWidth: 0
            Layout.minimumWidth: 0
            Label { textFormat: Text.PlainText; text: kart.cihazIsim; font.bold: true; font.pixelSize: 16; color: Renkler.metin; elide: Text.ElideRight; Layout.fillWidth: true }
            RowLayout {
                spacing: 6
                Layout.fillWidth: true
                // Up to its whole width (rounded up: the layout gives whole pixels).
                Label { objectName: "cihazKodu"; textFormat: Text.PlainText; text: kart.cihazKod; color: Renkler.altYazi; font.pixelSize: 13; elide: Text.ElideRight; Layout.fillWidth: true; Layout.maximumWidth: Math.min(130, Math.ceil(implicitWidth)) }
                Rectangle {
                    objectName: "normalErisimRozeti"
                    visible: kart.cihazErisim === "normal"
                    radius: 6
                    color: Qt.rgba(1, 0.596, 0, 0.15)
                    implicitWidth: badge.implicitWidth + 10
                    implicitHeight: badge.implicitHeight + 4
                    Layout.fillWidth: true
                    Layout.maximumWidth: Math.ceil(implicitWidth)
                    clip: true
                    Label { textFormat: Text.PlainText; id: badge; anchors.centerIn: parent; width: Math.min(implicitWidth, parent.width - 10); text: AppAyarlari.metin.normal_erisim_rozeti; color: Renkler.uyari; font.pixelSize: 10; font.bold: true; elide: Text.ElideRight }
                }
                Item { Layout.fillWidth: true }
            }
        }
        // The widest of the two states' texts, so that every card's pill has one width.
        TextMetrics { id: acikOlcu; font: pillYazi.font; text: AppAyarlari.metin.durum_online }
        TextMetrics { id: kapaliOlcu; font: pillYazi.font; text: AppAyarlari.metin.durum_offline }
        Rectangle {
            objectName: "durumHapi"
            radius: 12
            implicitWidth: 7 + pill.spacing + Math.ceil(Math.max(acikOlcu.advanceWidth, kapaliOlcu.advanceWidth)) + 16
            Layout.minimumWidth: implicitWidth
            implicitHeight: 26
            color: cihaz.online ? Qt.rgba(0.298, 0.686, 0.314, 0.12) : Qt.rgba(0.957, 0.263, 0.212, 0.12)
            Row {
                id: pill
                anchors.centerIn: parent
                spacing: 5
                Rectangle { width: 7; height: 7; radius: 3.5; anchors.verticalCenter: parent.verticalCenter; color: cihaz.online ? kart.yesil : kart.kirmizi }
                Label { id: pillYazi; textFormat: Text.PlainText; text: cihaz.online ? AppAyarlari.metin.durum_online : AppAyarlari.metin.durum_offline; color: cihaz.online ? kart.yesil : kart.kirmizi; font.pixelSize: 12; font.bold: true }
            }
        }
        IkonButon {
            objectName: "silDugmesi"
            Layout.minimumWidth: implicitWidth
            ikon: "delete_outline"
            renk: kart.kirmizi
            aciklama: AppAyarlari.metin.cihaz_sil
            onClicked: Nav.confirm({ baslik: AppAyarlari.t("cihaz_sil"), soru: AppAyarlari.t("cihaz_sil_onay"),
                                     aksiyonMetni: AppAyarlari.t("sil"), aksiyonRenk: kart.kirmizi },
                                   function(sonuc) { if (sonuc === "confirm") k.cihazSil(kart.cihazKod, kart.sahipMi) })
        }
    }
}
