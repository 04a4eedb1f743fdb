pragma Singleton
import QtQuick
import QtQuick.Controls

// Navigation in one place: the screen stack, bottom sheets and confirmation dialogs.
// ZuvekApp hands over its stack and overlay when it starts. Bottom messages go through
// the message route (MesajYolu).
//
// A screen opens a screen of its own feature by its component. A screen that belongs to
// another feature, or one that the app composes (the device detail with its sharing card),
// is asked for by its route: the app's route table (`rotalar`) gives the component.
QtObject {
    id: nav
    property StackView stack
    property Item overlay

    enum Rota {
        CihazDetay,     // { kod, isim, erisim }
        CihazEkle,      // { ilkKod }
        QrTarama,
        KullaniciEkle,  // { kod, isim }
        HesapAyarlari,
        ProgramAyarlari
    }
    // Set by the app: its route table, whose ekran(rota) gives the route's component (a
    // type of the app, which the kit cannot name).
    property var rotalar
    function ekran(rota) { return rotalar.ekran(rota) }
    function git(rota, properties) { return push(ekran(rota), properties) }
    function yerineGit(rota, properties) { return replace(ekran(rota), properties) }

    function push(component, properties) { return stack.push(component, properties || {}) }
    function replace(component, properties) { return stack.replace(stack.currentItem, component, properties || {}) }
    function pop() { if (stack.depth > 1) stack.pop() }
    function popToFirst() { stack.pop(null) }
    // Closes `screen` and every screen and dialog above it; nothing when it is not on
    // the stack (already left).
    function kapat(screen) {
        for (let i = 1; i < stack.depth; ++i) {
            if (stack.get(i, StackView.DontLoad) !== screen)
                continue
            closePopups()
            stack.pop(stack.get(i - 1))
            return
        }
    }
    // Replaces every screen by one (the gate's choice).
    function reset(component, properties) {
        stack.clear(StackView.Immediate)
        return stack.push(component, properties || {}, StackView.Immediate)
    }

    // Closes every open sheet and dialog (they destroy themselves when closed).
    property var openPopups: []
    function closePopups() {
        const popups = openPopups.slice()
        for (let i = popups.length - 1; i >= 0; --i) popups[i].close()
    }
    function track(popup) {
        openPopups.push(popup)
        popup.closed.connect(function() { const i = openPopups.indexOf(popup); if (i >= 0) openPopups.splice(i, 1) })
    }

    // A bottom sheet over the current screen with the component's content; returns the
    // sheet (closing it destroys it).
    function bottomSheet(component, properties) {
        if (!sheetComponent)
            sheetComponent = Qt.createComponent("BottomSheet.qml") // loaded by address: not on the first frame
        const sheet = sheetComponent.createObject(overlay, { content: component, contentProperties: properties || {} })
        track(sheet)
        sheet.open()
        return sheet
    }

    // Asks before a destructive action. `done` receives "confirm", "cancel" or "dismissed";
    // only the action button confirms.
    function confirm(options, done) {
        if (!confirmComponent)
            confirmComponent = Qt.createComponent("OnayDialog.qml") // loaded by address: not on the first frame
        const d = confirmComponent.createObject(overlay, options)
        d.answered.connect(function(result) { if (done) done(result) })
        track(d)
        d.open()
        return d
    }

    // Scrolls every view that holds `item` (a scrolling column or list between it and the
    // screen) just enough to show the item whole: the keyboard's focus never sits out of
    // sight. ZuvekApp calls it whenever the focus moves.
    function gorunurYap(item) {
        const pay = 8
        for (let p = item ? item.parent : null; p; p = p.parent) {
            if (!(p instanceof Flickable) || p.contentHeight <= p.height)
                continue
            const r = item.mapToItem(p.contentItem, 0, 0, item.width, item.height)
            const enAz = p.originY - p.topMargin
            const enCok = Math.max(enAz, p.originY + p.contentHeight + p.bottomMargin - p.height)
            let y = p.contentY
            if (r.y + r.height > y + p.height)
                y = r.y + r.height - p.height + pay
            if (r.y < y)
                y = r.y - pay
            p.contentY = Math.max(enAz, Math.min(enCok, y))
        }
    }

    // The sheet's and the dialog's components: read from the module when first opened (a
    // singleton cannot name the module's own types without a cycle, and the start need not
    // wait for them), unless set beforehand.
    property Component sheetComponent
    property Component confirmComponent
}
