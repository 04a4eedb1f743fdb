// The scan screen's decisions: detections from the camera, pictures of a code, and a camera
// that fails, each with its own message.

#include "storefixture.h"

#include "devices/qrtaramakontrol.h"
#include "qr/qrcodec.h"

#include <QImage>

using namespace zuvek;
using namespace zuvek::test;
using devices::QRTaramaKontrol;
using devices::CihazSonuc;

namespace {

class QrScan : public StoreFixture {
protected:
    // Every test uses this one controller, with the store fixture's services.
    QRTaramaKontrol k;
    // Records each code the controller accepts, as the first argument of kabulEdildi.
    QSignalSpy accepted{&k, &QRTaramaKontrol::kabulEdildi};

    void SetUp() override { wire(k); }

    // Reads a picture file through the controller and waits for the outcome.
    CihazSonuc::Tarama readPicture(const QString &path)
    {
        // The spy is created before the read starts. The read is asynchronous: resimOkunuyor is
        // true until resimOkundu fires once, and then sonResimSonucu holds the outcome.
        QSignalSpy done(&k, &QRTaramaKontrol::resimOkundu);
        k.resimdenOku(QUrl::fromLocalFile(path));
        EXPECT_TRUE(k.resimOkunuyor());
        EXPECT_TRUE(waitUntil([&] { return done.size() == 1; }));
        EXPECT_FALSE(k.resimOkunuyor());
        return k.sonResimSonucu();
    }
};

TEST_F(QrScan, EachFailureHasItsOwnMessage)
{
    // An all-white picture can be opened but holds no code, so the expected outcome is
    // ResimdeKodYok.
    const QString blank = dir.filePath(QStringLiteral("blank.png"));
    QImage white(200, 200, QImage::Format_RGB32);
    white.fill(Qt::white);
    ASSERT_TRUE(white.save(blank));
    // A .png file that is not a valid image gives ResimAcilamadi, and so does a file that does not
    // exist.
    const QString broken = dir.filePath(QStringLiteral("broken.png"));
    QFile f(broken);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("\x89PNG not really");
    f.close();
    // A readable QR code whose text is not a device code gives GecersizKod.
    const QString wrong = dir.filePath(QStringLiteral("wrong.png"));
    ASSERT_TRUE(qr::encodeToFile(QStringLiteral("https://example.com"), wrong));

    EXPECT_EQ(readPicture(blank), CihazSonuc::Tarama::ResimdeKodYok);
    EXPECT_EQ(readPicture(broken), CihazSonuc::Tarama::ResimAcilamadi);
    EXPECT_EQ(readPicture(dir.filePath(QStringLiteral("missing.png"))), CihazSonuc::Tarama::ResimAcilamadi);
    EXPECT_EQ(readPicture(wrong), CihazSonuc::Tarama::GecersizKod);
    k.kameraHatasi(QStringLiteral("Camera is in use by another process"));

    // One red message per failure, in the order the failures happened; the missing file repeats
    // the broken file's message.
    EXPECT_EQ(txt(snacks(messages)),
              txt(QStringList{"red: Resimde QR kod bulunamadı", "red: Resim açılamadı", "red: Resim açılamadı",
                              "red: Geçersiz QR kod",
                              "red: Kamera açılamadı. Başka bir program kullanıyor olabilir; kodu resimden okuyabilir veya elle girebilirsiniz."}));
    EXPECT_TRUE(accepted.isEmpty());
    EXPECT_FALSE(k.yukleniyor());
}

TEST_F(QrScan, APictureOfADeviceCodeOpensTheLookupOnce)
{
    const QString code = dir.filePath(QStringLiteral("code.png"));
    // The code is written in lower case, and the accepted code is emitted in upper case.
    ASSERT_TRUE(qr::encodeToFile(QStringLiteral("zuvek-1001"), code));
    EXPECT_EQ(readPicture(code), CihazSonuc::Tarama::Kabul);
    ASSERT_EQ(accepted.size(), 1);
    EXPECT_EQ(accepted.first().first().toString(), QStringLiteral("ZUVEK-1001"));
    // After acceptance the controller is busy with the lookup.
    EXPECT_TRUE(k.yukleniyor());
    // Once a code is taken, further detections and pictures are ignored.
    EXPECT_EQ(k.qrOkundu({QStringLiteral("ZUVEK-2002")}), CihazSonuc::Tarama::Yoksay);
    // A picture read is not even started, and neither call adds an acceptance or a message.
    k.resimdenOku(QUrl::fromLocalFile(code));
    EXPECT_FALSE(k.resimOkunuyor());
    EXPECT_EQ(accepted.size(), 1);
    EXPECT_TRUE(messages.isEmpty());
}

} // namespace
