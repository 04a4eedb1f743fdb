import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Zuvek.Ui

// The account screens' form field: filled white, corners 14, brand-blue icon and text,
// a white outline while focused; optionally hidden text with an eye button.
TextField {
    id: field
    property string ikon            // Material icon name
    property bool gizli: false
    property var onToggle: null     // a function; when set, the eye button is shown
    property alias hint: field.placeholderText

    implicitHeight: 54
    leftPadding: 48
    topPadding: 0
    bottomPadding: 0
    rightPadding: onToggle ? 48 : 16
    font.pixelSize: 15
    color: "#2B3480"
    placeholderTextColor: "#BDBDBD"
    selectionColor: "#5B6FD4"
    selectedTextColor: "white"
    echoMode: gizli ? TextInput.Password : TextInput.Normal
    Accessible.name: hint
    passwordCharacter: "•"
    verticalAlignment: TextInput.AlignVCenter

    background: Rectangle {
        radius: 14
        color: "white"
        border.width: field.activeFocus ? 1.5 : 0
        border.color: "white"
    }

    Text {
        textFormat: Text.PlainText
        anchors.left: parent.left
        anchors.leftMargin: 14
        anchors.verticalCenter: parent.verticalCenter
        text: field.ikon
        font.family: "Material Icons"
        font.pixelSize: 22
        color: "#2B3480"
    }

    // Shows or hides the password. Tab reaches it right after its field; a click on it
    // leaves the keyboard in the field. Made only for a field that has it.
    Loader {
        active: field.onToggle !== null
        anchors.right: parent.right
        anchors.rightMargin: 2
        anchors.verticalCenter: parent.verticalCenter
        sourceComponent: IkonButon {
            objectName: field.objectName + "Goz"
            focusPolicy: Qt.TabFocus
            ikon: field.gizli ? "visibility" : "visibility_off"
            renk: "#9E9E9E"
            boyut: 22
            aciklama: field.gizli ? AppAyarlari.metin.sifreyi_goster : AppAyarlari.metin.sifreyi_gizle
            onClicked: if (field.onToggle) field.onToggle()
        }
    }
}
