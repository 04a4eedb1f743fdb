import QtQuick
import Zuvek.Ui.Views
import Zuvek.Account.Views
import Zuvek.Devices.Views
import Zuvek.Sharing.Views
import Zuvek.Profile.Views

// The app's route table: the screen behind each route a view asks Nav for, composed here
// where a screen of one feature shows a part of another (the device detail holds the
// sharing card of the device).
QtObject {
    function ekran(rota: int): Component {
        switch (rota) {
        case Nav.CihazDetay: return cihazDetay
        case Nav.CihazEkle: return cihazEkle
        case Nav.QrTarama: return qrTarama()
        case Nav.KullaniciEkle: return kullaniciEkle
        case Nav.HesapAyarlari: return hesapAyarlari
        case Nav.ProgramAyarlari: return programAyarlari
        }
        console.warn("Nav: no screen for route", rota)
        return null
    }

    readonly property Component cihazDetay: Component {
        CihazDetayEkrani { paylasimKarti: Component { PaylasilanKullanicilarKarti {} } }
    }
    readonly property Component cihazEkle: Component { CihazEkleEkrani {} }
    // The scan screen brings Qt Multimedia (its preview) with it: read when the scanner is
    // first opened, not with this table.
    property Component qrTaramaBileseni: null
    function qrTarama(): Component {
        if (!qrTaramaBileseni) {
            qrTaramaBileseni = Qt.createComponent("Devices/Views/QRTaramaEkrani.qml") // loaded by address: not on the first frame, and it loads Qt Multimedia
            if (qrTaramaBileseni.status === Component.Error)
                console.warn(qrTaramaBileseni.errorString())
        }
        return qrTaramaBileseni
    }
    readonly property Component kullaniciEkle: Component { KullaniciEkleEkrani {} }
    readonly property Component hesapAyarlari: Component { HesapAyarlariEkrani {} }
    // Opened from the profile menu, a sheet that is gone once the screen shows: the screen's
    // component must outlive the sheet, so it lives here.
    readonly property Component programAyarlari: Component { ProgramAyarlariEkrani {} }
}
