import QtQuick
import QtQuick.Controls

// An icon-only button of a bar or a row: the Material tool button with one icon, named
// for screen readers by what it does (`aciklama`, from the text table), with the kit's
// focus mark.
ToolButton {
    id: b
    Accessible.onPressAction: if (enabled) clicked()
    property string ikon
    property color renk: Renkler.ikon
    property real boyut: 24
    property string aciklama
    Accessible.name: aciklama
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()
    contentItem: Ikon { ad: b.ikon; color: b.renk; boyut: b.boyut }
    OdakHalkasi { goster: b.visualFocus; yaricap: width / 2; anchors.margins: 2 }
}
