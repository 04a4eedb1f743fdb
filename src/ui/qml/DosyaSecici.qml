import QtQuick
import QtQuick.Controls
import Zuvek.Ui

// Choosing a file to open or a file name to save to, in the app's language and theme.
// The chooser's window (DosyaSeciciPencere) is created when it opens: it needs the
// toolkit's folder model, and a machine without that module gets an error message
// instead of a chooser, never a crash. Its folder is remembered for the next chooser.
QtObject {
    id: secici
    property string title
    // "Name (*.a *.b)" entries; the first one filters the list.
    property var nameFilters: []
    // Save: a name field, the default suffix added to a name without one.
    property bool kaydet: false
    property string defaultSuffix
    property url selectedFile
    // The open window, for the app's drivers and tests.
    property var pencere: null
    signal accepted()

    // The chooser window's source (a test points it at a window that cannot load).
    property url pencereKaynagi: "DosyaSeciciPencere.qml"
    property Component _pencereBileseni: null

    function open() {
        if (pencere)
            return
        if (!_pencereBileseni)
            _pencereBileseni = Qt.createComponent(pencereKaynagi) // loaded by address: its module may be missing
        if (_pencereBileseni.status !== Component.Ready) {
            console.warn("file chooser unavailable:", _pencereBileseni.errorString())
            MesajYolu.hata("dosya_secici_acilamadi")
            _pencereBileseni = null
            return
        }
        const p = _pencereBileseni.createObject(Nav.overlay, {
            baslik: title, filtreler: nameFilters, kaydet: kaydet, varsayilanUzanti: defaultSuffix,
            klasor: AppAyarlari.sonKlasor
        })
        if (!p) {
            MesajYolu.hata("dosya_secici_acilamadi")
            return
        }
        pencere = p
        p.secildi.connect(function(dosya) {
            AppAyarlari.sonKlasor = p.klasor
            secici.selectedFile = dosya
            secici.accepted()
        })
        // Also called while the window goes away with the app (then nothing is left to clear).
        p.closed.connect(function() {
            if (!secici)
                return
            secici.pencere = null
            p.destroy()
        })
        Nav.track(p)
        p.open()
    }
    function close() { if (pencere) pencere.close() }
}
