#pragma once
// Sheets of device labels for printing: A4 pages in a grid of labels, each with the QR code
// of the device code, the code in text and the device type.

#include "docstore/documentstore.h"

#include <QList>
#include <QRectF>
#include <QString>

class QPainter;

namespace zuvek::admin {

struct EtiketBilgisi {
    QString kod;
    QString tip;
    bool operator==(const EtiketBilgisi &) const = default;
};

namespace etiket {
// The grid of a common label sheet: 3 columns of 7 labels, 63.5 × 38.1 mm each.
inline constexpr int sutun = 3;
inline constexpr int satir = 7;
inline constexpr int sayfaBasina = sutun * satir;
// The page (A4) and, for the label at `i` of a page (row by row), its rectangle and the
// square of its QR code, in millimetres from the page's top left corner.
QRectF sayfa();
QRectF alan(int i);
QRectF qrAlani(int i);
// Draws the page that holds labels [ilk, ilk + sayfaBasina) of `etiketler`; the painter's
// device has `k` units to the millimetre. Text needs a GUI application (its fonts).
void sayfaCiz(QPainter &p, qreal k, const QList<EtiketBilgisi> &etiketler, int ilk);
} // namespace etiket

// Writes the labels to a PDF file at `yol` (replaced as a whole, never left half-written).
// False with the reason in `hata` when there is nothing to write or the file cannot be written.
bool etiketSayfasiYaz(const QString &yol, const QList<EtiketBilgisi> &etiketler, QString *hata);

// The labels of the devices `kodlar` as their documents give them (the type "NEP" when a
// document has none); `eksik` gets the codes that have no device document.
QCoro::Task<QList<EtiketBilgisi>> etiketBilgileri(docstore::DocumentStore &store, QStringList kodlar, QStringList *eksik);
// The labels of every registered device, in code order.
QCoro::Task<QList<EtiketBilgisi>> tumEtiketler(docstore::DocumentStore &store);

} // namespace zuvek::admin
