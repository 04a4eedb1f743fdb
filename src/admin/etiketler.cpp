/*
 * Lays out device labels on A4 pages and writes them as a PDF. The geometry is in millimetres:
 * sayfa, alan and qrAlani give the page, the label box of index i and the square QR area at its
 * left, and sayfaCiz scales these by k dots per millimetre to draw one page. etiketSayfasiYaz
 * writes the pages through a QSaveFile, so the target changes only when commit succeeds.
 * etiketBilgileri and tumEtiketler gather the code and type pairs from the device documents.
 */
#include "admin/etiketler.h"

#include "data/device.h"
#include "data/paths.h"
#include "data/schema.h"
#include "qr/qrcodec.h"

#include <QFileInfo>
#include <QPageLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QSaveFile>

#include <algorithm>

namespace zuvek::admin::etiket {

namespace {
// Label size, page margins and column gap in millimetres.
constexpr qreal genislik = 63.5, yukseklik = 38.1;
constexpr qreal solKenar = 7.2, ustKenar = 15.1, sutunArasi = 2.5;
constexpr qreal icBosluk = 3.0;
} // namespace

QRectF sayfa()
{
    // A4 portrait in millimetres.
    return QRectF(0, 0, 210, 297);
}

QRectF alan(int i)
{
    // The index wraps per page and fills rows left to right: x = 7.2 + c × 66.0 and y = 15.1 + r ×
    // 38.1, so the second column starts at 73.2 mm.
    const int r = (i % sayfaBasina) / sutun, c = (i % sayfaBasina) % sutun;
    return QRectF(solKenar + c * (genislik + sutunArasi), ustKenar + r * yukseklik, genislik, yukseklik);
}

QRectF qrAlani(int i)
{
    const QRectF a = alan(i);
    // The side is the label height less both paddings, 38.1 − 6 = 32.1 mm, placed 3 mm in from the
    // label's top-left corner.
    const qreal kenar = a.height() - 2 * icBosluk;
    return QRectF(a.left() + icBosluk, a.top() + icBosluk, kenar, kenar);
}

namespace {

// The QR code as filled squares (vector shapes, sharp at any print resolution), the quiet
// zone included in `kare`. Runs of dark modules in a row are one rectangle each.
void qrCiz(QPainter &p, const QString &metin, const QRectF &kare)
{
    const QImage modul = qr::encode(metin, 1); // one pixel per module, quiet zone included
    // With no image nothing is drawn, not even the white square.
    if (modul.isNull())
        return;
    const QImage gri = modul.convertToFormat(QImage::Format_Grayscale8);
    // One module's side in device units: the square's width split evenly over the image's pixel
    // columns.
    const qreal olcu = kare.width() / gri.width();
    QPainterPath yol;
    for (int y = 0; y < gri.height(); ++y) {
        const uchar *line = gri.constScanLine(y);
        for (int x = 0; x < gri.width();) {
            // Grey 128 and above counts as light, below it as dark.
            if (line[x] >= 128) {
                ++x;
                continue;
            }
            int son = x;
            // Extends the run to the first light pixel or the row's end; x then jumps past it, so
            // each pixel is read once.
            while (son < gri.width() && line[son] < 128)
                ++son;
            yol.addRect(QRectF(kare.left() + x * olcu, kare.top() + y * olcu, (son - x) * olcu, olcu));
            x = son;
        }
    }
    // White first, so the quiet zone stays white whatever lies below, then the dark runs on top.
    p.fillRect(kare, Qt::white);
    p.fillPath(yol, Qt::black);
}

// `metin` on one line in the largest size up to `enBuyukMm` (the height of its letters'
// em) that fits the box, down to a third of it; longer texts wrap anywhere.
void sigdirarakYaz(QPainter &p, const QRectF &kutu, const QString &metin, qreal enBuyukMm, qreal k, bool kalin,
                   Qt::Alignment dikey)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(kalin);
    // The starting size in device pixels: 4.2 mm at about 11.81 dots per mm gives 50, with a floor
    // of 50 / 3 = 16.
    int piksel = qRound(enBuyukMm * k);
    const int enKucuk = std::max(1, piksel / 3);
    // Shrinks one pixel at a time until the single-line width fits; when nothing fits, the loop
    // ends at enKucuk and the text wraps.
    for (; piksel > enKucuk; --piksel) {
        font.setPixelSize(piksel);
        if (QFontMetricsF(font, p.device()).horizontalAdvance(metin) <= kutu.width())
            break;
    }
    font.setPixelSize(piksel);
    p.setFont(font);
    p.drawText(kutu, Qt::AlignLeft | dikey | Qt::TextWrapAnywhere, metin);
}

QRectF olcekle(const QRectF &mm, qreal k)
{
    return QRectF(mm.left() * k, mm.top() * k, mm.width() * k, mm.height() * k);
}

} // namespace

void sayfaCiz(QPainter &p, qreal k, const QList<EtiketBilgisi> &etiketler, int ilk)
{
    p.save();
    // Antialiasing is off for every shape and text of the page; restore at the end brings back the
    // caller's setting.
    p.setRenderHint(QPainter::Antialiasing, false);
    // At most sayfaBasina labels from ilk, stopping early at the list's end on the last page.
    for (int i = ilk; i < etiketler.size() && i < ilk + sayfaBasina; ++i) {
        const QRectF a = alan(i);
        const QRectF q = qrAlani(i);
        // A thin cutting outline.
        p.setPen(QPen(QColor(0xBD, 0xBD, 0xBD), 0.2 * k));
        p.setBrush(Qt::NoBrush);
        // The outline is inset 0.5 mm on each side, with 2 mm corners and a 0.2 mm line.
        p.drawRoundedRect(olcekle(a.adjusted(0.5, 0.5, -0.5, -0.5), k), 2 * k, 2 * k);
        qrCiz(p, etiketler[i].kod, olcekle(q, k));
        // The text column starts 3 mm right of the QR square and ends 3 mm short of the label's
        // edge: 63.5 − 35.1 − 3 = 25.4... less the left pad gives 22.4 mm of width.
        const QRectF yazi(q.right() + icBosluk, a.top() + icBosluk, a.right() - q.right() - 2 * icBosluk,
                          a.height() - 2 * icBosluk);
        p.setPen(Qt::black);
        // The code above the middle, the type just below it.
        sigdirarakYaz(p, olcekle(QRectF(yazi.left(), yazi.top(), yazi.width(), yazi.height() * 0.52), k),
                      etiketler[i].kod, 4.2, k, true, Qt::AlignBottom);
        p.setPen(QColor(0x42, 0x42, 0x42));
        // The type starts at 56% of the column height, leaving a gap of 4% below the code's 52%.
        sigdirarakYaz(p, olcekle(QRectF(yazi.left(), yazi.top() + yazi.height() * 0.56, yazi.width(), yazi.height() * 0.44), k),
                      etiketler[i].tip, 3.4, k, false, Qt::AlignTop);
    }
    p.restore();
}

} // namespace zuvek::admin::etiket

namespace zuvek::admin {

bool etiketSayfasiYaz(const QString &yol, const QList<EtiketBilgisi> &etiketler, QString *hata)
{
    auto hataVer = [&](const QString &metin) {
        if (hata)
            *hata = metin;
        return false;
    };
    // An empty list fails before any file is opened.
    if (etiketler.isEmpty())
        return hataVer(QStringLiteral("no labels to write"));
    // QSaveFile writes to a temporary file; an early return drops it and leaves any existing file
    // at the path untouched.
    QSaveFile dosya(yol);
    if (!dosya.open(QIODevice::WriteOnly))
        return hataVer(dosya.errorString());
    {
        // The inner scope ends the painter and destroys the PDF writer, finishing the output into
        // dosya before commit runs.
        QPdfWriter pdf(&dosya);
        pdf.setTitle(QStringLiteral("Zuvek device labels"));
        pdf.setCreator(QStringLiteral("Zuvek Smart Home"));
        pdf.setResolution(300);
        // Zero margins put painter coordinates at the paper's edge, matching the millimetre
        // layout.
        pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
        QPainter p;
        if (!p.begin(&pdf))
            return hataVer(QStringLiteral("the PDF writer could not start"));
        // 300 / 25.4 gives about 11.81.
        const qreal k = pdf.resolution() / 25.4; // dots per millimetre
        for (int ilk = 0; ilk < etiketler.size(); ilk += etiket::sayfaBasina) {
            // A new page is started only before the second and later pages.
            if (ilk > 0 && !pdf.newPage())
                return hataVer(QStringLiteral("the PDF writer could not add a page"));
            etiket::sayfaCiz(p, k, etiketler, ilk);
        }
        p.end();
    }
    if (!dosya.commit())
        return hataVer(dosya.errorString());
    return true;
}

// Fetches each code's document one by one in the given order; a missing document is skipped in the
// result and, when eksik is given, its code is appended there.
QCoro::Task<QList<EtiketBilgisi>> etiketBilgileri(docstore::DocumentStore &store, QStringList kodlar, QStringList *eksik)
{
    QList<EtiketBilgisi> out;
    for (const QString &kod : std::as_const(kodlar)) {
        const docstore::DocumentSnapshot cihaz = co_await store.get(data::deviceDoc(kod));
        if (!cihaz.exists) {
            if (eksik)
                eksik->append(kod);
            continue;
        }
        out.append({kod, data::deviceType(cihaz)});
    }
    co_return out;
}

QCoro::Task<QList<EtiketBilgisi>> tumEtiketler(docstore::DocumentStore &store)
{
    // One query over the whole device collection; each document's id serves as the label code.
    const docstore::QuerySnapshot hepsi = co_await store.query(docstore::Query(data::devicesCol()));
    QList<EtiketBilgisi> out;
    for (const docstore::DocumentSnapshot &cihaz : hepsi.documents) {
        out.append({cihaz.id(), data::deviceType(cihaz)});
    }
    co_return out;
}

} // namespace zuvek::admin
