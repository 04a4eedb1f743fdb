import QtQuick
Item { objectName: "AdminKullanicilarEkrani" }
