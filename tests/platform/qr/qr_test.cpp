// Code images end to end: real images made by the encoder (and by ZXing for other
// formats), read by the real decoder, judged by the scan screen's rule; the command line
// as child processes; the scanner fed with frames under a hand-driven clock.

#include "support/testsupport.h"

#include "data/qrrule.h"
#include "qr/camerascanner.h"
#include "qr/qrcodec.h"

#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTransform>
#include <gtest/gtest.h>

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

// Readable failure messages.
void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

namespace {

using zuvek::data::QrKarari;
using namespace zuvek;

// A one-dimensional barcode drawn by ZXing's own writer, with room around it.
QImage barcode(ZXing::BarcodeFormat format, const QString &text)
{
    const ZXing::BitMatrix m = ZXing::MultiFormatWriter(format).setMargin(30).encode(text.toStdWString(), 400, 150);
    QImage image(m.width(), m.height(), QImage::Format_Grayscale8);
    for (int y = 0; y < m.height(); ++y)
        for (int x = 0; x < m.width(); ++x)
            image.setPixel(x, y, m.get(x, y) ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    return image;
}

QImage blank(int side = 300)
{
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter(&image).fillRect(40, 40, 120, 60, Qt::darkGray); // something, but no code
    return image;
}

QString show(const QStringList &l) { return QLatin1Char('[') + l.join(QLatin1String("|")) + QLatin1Char(']'); }

TEST(QrCodec, DecodesTheEncodedTextInTheImagesCamerasAndFilesGive)
{
    const QString text = QStringLiteral("ZUVEK-4711");
    const QImage code = qr::encode(text, 256);
    ASSERT_FALSE(code.isNull());
    EXPECT_EQ(code.size(), QSize(256, 256));
    // The quiet zone: the outer four modules (at least) of every side are white.
    for (int i = 0; i < 256; ++i)
        ASSERT_TRUE(qGray(code.pixel(i, 0)) == 255 && qGray(code.pixel(0, i)) == 255 && qGray(code.pixel(255, i)) == 255);

    auto coloured = [&] {
        QImage c = code.convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < c.height(); ++y)
            for (int x = 0; x < c.width(); ++x)
                c.setPixel(x, y, qGray(c.pixel(x, y)) < 128 ? qRgb(20, 30, 120) : qRgb(250, 230, 90));
        return c;
    };
    auto transparent = [&] { // black modules on a fully transparent background
        QImage c(code.size(), QImage::Format_ARGB32);
        for (int y = 0; y < c.height(); ++y)
            for (int x = 0; x < c.width(); ++x)
                c.setPixel(x, y, qGray(code.pixel(x, y)) < 128 ? qRgba(0, 0, 0, 255) : qRgba(0, 0, 0, 0));
        return c;
    };
    auto inLargePhoto = [&] { // a 4000 x 3000 frame with the code somewhere off-centre
        QImage c(4000, 3000, QImage::Format_RGB32);
        c.fill(QColor(200, 200, 190));
        QPainter(&c).drawImage(2900, 400, qr::encode(text, 700).convertToFormat(QImage::Format_RGB32));
        return c;
    };
    const struct { const char *name; QImage image; } cases[] = {
        {"grey", code},
        {"colour", coloured()},
        {"transparent background", transparent()},
        {"one pixel per module", qr::encode(text, 10)},
        {"large photo", inLargePhoto()},
        {"turned a quarter", code.transformed(QTransform().rotate(90))},
        {"YUV-like format", code.convertToFormat(QImage::Format_RGB888)},
    };
    for (const auto &c : cases)
        EXPECT_EQ(qr::decode(c.image), QStringList{text}) << c.name << " " << c.image.width() << "x" << c.image.height();
    EXPECT_TRUE(qr::decode(QImage()).isEmpty());
}

TEST(QrCodec, FindsEveryCodeInTheImage)
{
    QImage both(600, 300, QImage::Format_RGB32);
    both.fill(Qt::white);
    {
        QPainter p(&both);
        p.drawImage(0, 0, qr::encode(QStringLiteral("ZUVEK-1"), 300));
        p.drawImage(300, 0, qr::encode(QStringLiteral("https://example.com/x"), 300));
    }
    QStringList found = qr::decode(both);
    found.sort();
    EXPECT_EQ(found, (QStringList{"ZUVEK-1", "https://example.com/x"})) << show(found).toStdString();
}

TEST(QrCodec, EncodingFailuresAreReported)
{
    QString error;
    EXPECT_TRUE(qr::encode(QString(8000, QLatin1Char('x')), 256, &error).isNull());
    EXPECT_FALSE(error.isEmpty());

    QTemporaryDir dir;
    error.clear();
    EXPECT_FALSE(qr::encodeToFile(QStringLiteral("ZUVEK-1"), dir.filePath("missing/dir/a.png"), 256, &error));
    EXPECT_TRUE(error.contains("missing/dir/a.png")) << error.toStdString();
}

// The rule as the scan screen applies it, on what the decoder really returns.
TEST(QrRule, ScannedContentIsJudgedOnItsRawText)
{
    const struct { const char *what; QImage image; QrKarari::Kind kind; const char *code; } cases[] = {
        {"device code", qr::encode("ZUVEK-1001"), QrKarari::Accept, "ZUVEK-1001"},
        {"small letters", qr::encode("zuvek-ab12"), QrKarari::Accept, "ZUVEK-AB12"},
        {"mixed, trailing space kept", qr::encode("Zuvek-x1 "), QrKarari::Accept, "ZUVEK-X1 "},
        {"beyond Latin-1", qr::encode("zuvek-ığdır"), QrKarari::Accept, "ZUVEK-IĞDIR"},
        {"space before the prefix", qr::encode(" ZUVEK-1001"), QrKarari::Refuse, ""},
        {"web address", qr::encode("https://zuvek.example/ZUVEK-1001"), QrKarari::Refuse, ""},
        {"prefix without dash", qr::encode("ZUVEK1001"), QrKarari::Refuse, ""},
        {"EAN-13", barcode(ZXing::BarcodeFormat::EAN13, "5901234123457"), QrKarari::Refuse, ""},
        {"Code 128", barcode(ZXing::BarcodeFormat::Code128, "ZUVEK-1001"), QrKarari::Accept, "ZUVEK-1001"},
        {"no code", blank(), QrKarari::Ignore, ""},
    };
    for (const auto &c : cases) {
        ASSERT_FALSE(c.image.isNull()) << c.what;
        const QStringList codes = qr::decode(c.image);
        const QrKarari karar = data::judgeDetection(codes);
        EXPECT_EQ(karar.kind, c.kind) << c.what << " " << show(codes).toStdString();
        EXPECT_EQ(karar.code, QString::fromUtf8(c.code)) << c.what;
    }

    // Only the first code of a detection counts, and only when it has text.
    const struct { QStringList codes; QrKarari::Kind kind; } lists[] = {
        {{}, QrKarari::Ignore},
        {{""}, QrKarari::Ignore},
        {{"", "ZUVEK-1"}, QrKarari::Ignore},
        {{"hello", "ZUVEK-1"}, QrKarari::Refuse},
        {{"zuvek-1", "hello"}, QrKarari::Accept},
    };
    for (const auto &l : lists)
        EXPECT_EQ(data::judgeDetection(l.codes).kind, l.kind) << show(l.codes).toStdString();
}

struct CtlRun {
    int code = -1;
    QString out, err;
};

CtlRun zuvekctl(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral(ZUVEKCTL_PATH), args);
    EXPECT_TRUE(p.waitForFinished(60000)) << args.join(' ').toStdString();
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

TEST(QrCli, MakeThenReadAsTheScanScreenWould)
{
    QTemporaryDir dir;
    const QString png = dir.filePath("code.png");
    ASSERT_EQ(zuvekctl({"qr", "make", "zuvek-77ab", "--out", png, "--size", "400"}).code, 0);
    EXPECT_EQ(QImageReader(png).size(), QSize(400, 400));

    const QString refused = dir.filePath("refused.png");
    ASSERT_TRUE(qr::encodeToFile(" ZUVEK-77AB", refused));
    const QString empty = dir.filePath("empty.png");
    ASSERT_TRUE(blank().save(empty));
    const QString garbage = dir.filePath("garbage.png");
    {
        QFile f(garbage);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("\x89PNG\r\n\x1a\n this is not the rest of a PNG file");
    }

    const struct { QStringList args; int code; const char *out; const char *inErr; } cases[] = {
        {{"qr", "read", png}, 0, "ZUVEK-77AB\n", ""},
        {{"qr", "read", refused}, 1, "", "Geçersiz QR kod"},
        {{"qr", "read", empty}, 1, "", "no code"},
        {{"qr", "read", garbage}, 1, "", "cannot read"},
        {{"qr", "read", dir.filePath("absent.png")}, 1, "", "cannot read"},
        {{"qr", "make", "ZUVEK-1", "--out", dir.filePath("no/such/dir/x.png")}, 1, "", "cannot write"},
        {{"qr", "make", "ZUVEK-1"}, 2, "", "--out"},
        {{"qr", "make", "ZUVEK-1", "--out", png, "--size", "big"}, 2, "", "--size"},
        {{"qr", "make", "ZUVEK-1", "--out", png, "--size", "10"}, 2, "", "--size"},
        {{"qr", "read"}, 2, "", "missing argument"},
    };
    for (const auto &c : cases) {
        const CtlRun r = zuvekctl(c.args);
        const std::string what = c.args.join(' ').toStdString();
        EXPECT_EQ(r.code, c.code) << what << "\n" << r.err.toStdString();
        EXPECT_EQ(r.out, QString::fromUtf8(c.out)) << what;
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.inErr))) << what << ": " << r.err.toStdString();
        if (c.code == 1) {
            EXPECT_EQ(r.err.count('\n'), 1) << what << ": one line: " << r.err.toStdString();
        }
    }
}

// Looking for a camera must not start the media framework's audio service: it warns on
// every machine without a sound server (this one has none), and a scan needs no audio.
// Defined before the scanner tests, which would start that service first.
TEST(ScannerProbe, LookingForACameraLeavesAudioAlone)
{
    static QStringList said;
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &m) { said << m; });
    {
        qr::CameraScanner scanner;
        scanner.start();
        QCoreApplication::processEvents();
        scanner.stop();
    }
    qInstallMessageHandler(previous);
    EXPECT_TRUE(said.filter(QStringLiteral("audio"), Qt::CaseInsensitive).isEmpty()) << said.join('\n').toStdString();
    EXPECT_TRUE(said.filter(QStringLiteral("pa_context")).isEmpty()) << said.join('\n').toStdString();
}

class Scanner : public ::testing::Test {
protected:
    qint64 now = 1000;
    qr::CameraScanner scanner;
    QSignalSpy detected{&scanner, &qr::CameraScanner::detected};
    QSignalSpy errors{&scanner, &qr::CameraScanner::error};
    const QImage valid = qr::encode(QStringLiteral("ZUVEK-9"), 300);

    void SetUp() override { scanner.setClock([this] { return now; }); }

    // Feeds one frame at the given clock time and waits for its decode to end.
    void frameAt(qint64 at, const QImage &frame)
    {
        now = at;
        scanner.feedImage(frame);
        ASSERT_TRUE(test::waitUntil([&] { return !scanner.busy(); }));
    }
};

TEST_F(Scanner, ReportsAtMostOnceEvery250Milliseconds)
{
    const struct { qint64 at; bool withCode; int reports; } frames[] = {
        {1000, true, 1},
        {1100, true, 1},  // within 250 ms of the report
        {1249, true, 1},
        {1250, true, 2},  // 250 ms later
        {5000, false, 2}, // no code, no report, and the interval does not restart
        {5010, true, 3},
    };
    for (const auto &f : frames) {
        frameAt(f.at, f.withCode ? valid : blank());
        EXPECT_EQ(detected.size(), f.reports) << "frame at " << f.at;
    }
    EXPECT_EQ(detected.first().first().toStringList(), QStringList{"ZUVEK-9"});

    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(Scanner, ImageFilesGoThroughTheSameDecoder)
{
    QTemporaryDir dir;
    const QString png = dir.filePath("label.png");
    ASSERT_TRUE(qr::encodeToFile(QStringLiteral("zuvek-file-1"), png));
    const QString empty = dir.filePath("empty.png");
    ASSERT_TRUE(blank().save(empty));
    const QString garbage = dir.filePath("broken.jpg");
    {
        QFile f(garbage);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("\xff\xd8\xff garbage");
    }

    frameAt(1000, valid); // a frame report just before does not hold back a chosen file
    scanner.scanImageFile(png);
    scanner.scanImageFile(garbage); // asked while the first still decodes: it waits its turn
    scanner.scanImageFile(empty);
    ASSERT_TRUE(test::waitUntil([&] { return detected.size() == 2 && errors.size() == 2; }));
    EXPECT_EQ(detected.at(1).first().toStringList(), QStringList{"zuvek-file-1"}); // raw, as read
    EXPECT_TRUE(errors.at(0).first().toString().contains("cannot read")) << errors.at(0).first().toString().toStdString();
    EXPECT_TRUE(errors.at(1).first().toString().contains("no code")) << errors.at(1).first().toString().toStdString();
}

TEST_F(Scanner, WithoutACameraStartDoesNothingAndTheTorchStaysOff)
{
    if (scanner.available())
        GTEST_SKIP() << "this machine has a camera";
    QSignalSpy active{&scanner, &qr::CameraScanner::activeChanged};
    scanner.start();
    QCoreApplication::processEvents();
    EXPECT_FALSE(scanner.active());
    EXPECT_FALSE(scanner.torchAvailable());
    EXPECT_TRUE(active.isEmpty());
    EXPECT_TRUE(errors.isEmpty());
    scanner.setTorch(true);
    scanner.stop();
    EXPECT_FALSE(scanner.torch()); // off again for the next time the scanner is shown
}

} // namespace
