import QtQuick
import QtQuick.Controls
import Zuvek

// The notification bell of the dashboard's top bar.
ToolButton {
    id: zil
    contentItem: Ikon { ad: "notifications_none"; color: Renkler.baslik }
    Accessible.name: AppAyarlari.metin.bildirimlerim
}
