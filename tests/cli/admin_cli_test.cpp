// zuvekctl admin device ... as an operator uses it: real processes on a temporary data
// folder, label sheets rendered by poppler's pdftoppm and read back by `zuvekctl qr read`.

#include "support/testsupport.h"

#include "admin/etiketler.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Exit status and captured output of one finished process; lines() drops empty pieces, so a
// trailing newline adds no empty entry and line counts can be compared directly.
struct Result {
    int code = -1;
    QString out, err;
    QStringList lines() const { return out.split(QLatin1Char('\n'), Qt::SkipEmptyParts); }
};

// An unparsable line gives a null document whose object() is empty, so later value() lookups give
// empty strings and zeros instead of failing here.
QJsonObject json(const QString &line)
{
    return QJsonDocument::fromJson(line.toUtf8()).object();
}

// Each test gets its own QTemporaryDir, so accounts, devices and rendered files never carry over
// between tests.
class AdminCli : public ::testing::Test {
protected:
    QTemporaryDir dir;

    Result run(const QString &program, const QStringList &args, const QByteArray &input = {})
    {
        // The three-minute limit covers the slowest calls, such as importing a thousand rows.
        const zuvek::test::ProcessResult r = zuvek::test::runProcess(program, args, input, 180000);
        return {r.code, r.out, r.err};
    }
    Result ctl(const QStringList &args, const QByteArray &input = {})
    {
        // Every call in a test points --data-dir at the same folder, so what one process writes
        // the next one sees.
        return run(QStringLiteral(ZUVEKCTL_PATH), QStringList{QStringLiteral("--data-dir"), dir.filePath("data")} + args, input);
    }
    // A verified account, signed in on the command line.
    void signIn(const QString &email, bool admin)
    {
        QStringList add{"local", "user", "add", email, "--name", "Ad Soyad", "--verified"};
        if (admin)
            add << "--admin";
        // The password goes in on standard input. A failed ASSERT here returns from signIn only,
        // not from the calling test.
        ASSERT_EQ(ctl(add, "secret123\n").code, 0);
        ASSERT_EQ(ctl({"login", email}, "secret123\n").code, 0);
    }
    // The QFile closes when it goes out of scope at the return, so the contents are on disk before
    // the path is used. Writing the same name again truncates and replaces the file.
    QString write(const QString &name, const QByteArray &content)
    {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        return f.fileName();
    }
    QStringList listedCodes()
    {
        QStringList codes;
        // The codes come back in the order list prints them, which the tests compare against
        // sorted lists.
        for (const QString &line : ctl({"admin", "device", "list"}).lines())
            codes.append(json(line).value("kod").toString());
        return codes;
    }
    // The code in every label of a label sheet, in sheet order: each page rendered by
    // pdftoppm, each label cut out where the sheet's grid puts it and read by `qr read`.
    QStringList readLabels(const QString &pdf, int labels)
    {
        const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
        // Without the renderer, the failure is recorded and an empty list comes back, so the
        // caller's comparison fails too rather than reading missing images.
        if (pdftoppm.isEmpty()) {
            ADD_FAILURE() << "pdftoppm is missing (Debian package poppler-utils; scripts/deps.sh installs it)";
            return {};
        }
        // pdftoppm writes one image per page as prefix-N.png, and both the page check and the loop
        // look the pages up by that name.
        const QString prefix = dir.filePath(QFileInfo(pdf).baseName());
        const int dpi = 150;
        const Result rendered = run(pdftoppm, {"-r", QString::number(dpi), "-png", pdf, prefix});
        EXPECT_EQ(rendered.code, 0) << rendered.err.toStdString();
        // Ceiling division, e.g. 23 labels at 21 per page gives (23 + 20) / 21 = 2 pages.
        const int pages = (labels + zuvek::admin::etiket::sayfaBasina - 1) / zuvek::admin::etiket::sayfaBasina;
        // If a page after the last needed one exists, the sheet was padded with a page holding no
        // labels.
        EXPECT_FALSE(QFile::exists(QStringLiteral("%1-%2.png").arg(prefix).arg(pages + 1))) << "no page beyond the labels";
        QStringList codes;
        for (int i = 0; i < labels; ++i) {
            // Pages are numbered from 1, e.g. label 22 at 21 per page lands on page 2.
            const int page = i / zuvek::admin::etiket::sayfaBasina + 1;
            const QImage image(QStringLiteral("%1-%2.png").arg(prefix).arg(page));
            EXPECT_FALSE(image.isNull()) << "page " << page;
            const QRectF mm = zuvek::admin::etiket::alan(i);
            // alan() and sayfa() share one unit, and k is pixels per unit. Taking k from the
            // rendered width keeps the crop right whatever resolution pdftoppm produced.
            const qreal k = image.width() / zuvek::admin::etiket::sayfa().width();
            const QString crop = dir.filePath(QStringLiteral("label-%1.png").arg(i));
            image.copy(QRectF(mm.topLeft() * k, mm.size() * k).toRect()).save(crop);
            const Result read = ctl({"qr", "read", crop});
            // An unreadable label becomes a marker carrying the error text. The list keeps one
            // entry per label, so a mismatch points at the failing position.
            codes.append(read.code == 0 ? read.out.trimmed() : QStringLiteral("(unreadable: %1)").arg(read.err.trimmed()));
        }
        return codes;
    }
};

TEST_F(AdminCli, AUserWhoIsNoAdministratorIsRefused)
{
    signIn(QStringLiteral("kullanici@example.com"), false);
    // Plain document commands still work for a non-administrator, and the listing taken next is
    // compared at the end to prove the refused commands wrote nothing.
    ASSERT_EQ(ctl({"doc", "set", "cihazlar/ZUVEK-1", R"({"cihaz_tipi":"NEP","kontrol":{"role_1":false}})"}).code, 0);
    const QString before = ctl({"doc", "list", "cihazlar"}).out;
    // The CSV exists, so the import is refused for lack of rights and not for a missing file.
    const QString csv = write("a.csv", "ZUVEK-2,NEP,2\n");
    const QList<QStringList> commands = {
        {"admin", "device", "add", "ZUVEK-3", "--type", "NEP"},
        {"admin", "device", "import", csv},
        {"admin", "device", "labels", "--out", dir.filePath("x.pdf"), "--all"},
        {"admin", "device", "list"},
        {"admin", "device", "delete", "ZUVEK-1", "--yes"},
        {"admin", "device", "relays", "ZUVEK-1", "--add"},
        {"device", "controller-account", "ZUVEK-1", "someone"},
        {"device", "controller-account", "ZUVEK-1", "--clear"},
    };
    // Each refused command must exit with 1, print exactly the rights message on standard error
    // and print nothing on standard output.
    for (const QStringList &c : commands) {
        const Result r = ctl(c);
        EXPECT_EQ(r.code, 1) << c.join(' ').toStdString();
        EXPECT_EQ(r.err.trimmed().toStdString(), "zuvekctl: Bu işlem için yönetici yetkisi gerekli") << c.join(' ').toStdString();
        EXPECT_TRUE(r.out.isEmpty());
    }
    EXPECT_FALSE(QFile::exists(dir.filePath("x.pdf")));
    EXPECT_EQ(ctl({"doc", "list", "cihazlar"}).out.toStdString(), before.toStdString()) << "nothing written";

    ASSERT_EQ(ctl({"logout"}).code, 0);
    // Once signed out, the refusal is a different one, about the missing session.
    const Result nobody = ctl({"admin", "device", "list"});
    EXPECT_EQ(nobody.code, 1);
    EXPECT_TRUE(nobody.err.contains("not signed in"));
}

TEST_F(AdminCli, ImportOfAThousandRowsRegistersTheGoodOnesAndReportsTheBadOnes)
{
    signIn(QStringLiteral("yonetici@example.com"), true);
    // These three are registered beforehand with type ESKI and one relay, so the rows naming them
    // must come back as already there and leave them unchanged.
    for (const char *code : {"ZUVEK-B0100", "ZUVEK-B0500", "ZUVEK-B0900"})
        ASSERT_EQ(ctl({"admin", "device", "add", code, "--type", "ESKI", "--relays", "1"}).code, 0);

    // Rows 0..999; every 37th is bad in one of five ways, three name devices already there.
    struct Bad {
        QByteArray row;
        const char *reason;
    };
    QByteArray csv = "kod,tip,role_sayisi\n";
    QStringList expected; // "<durum> <reason>" per row
    QStringList good;
    for (int i = 0; i < 1000; ++i) {
        // Codes are padded to four digits, e.g. row 13 is ZUVEK-B0013, so sorting by text matches
        // row order.
        const QByteArray code = QStringLiteral("ZUVEK-B%1").arg(i, 4, 10, QLatin1Char('0')).toUtf8();
        // Rows 5, 42, 79 … 967 are bad, 27 in all. Rows 100, 500 and 900 leave remainders 26, 19
        // and 12 by 37, so none of them is bad, and 970 rows are good.
        if (i % 37 == 5) {
            const Bad bads[] = {
                {"BAD-" + QByteArray::number(i) + ",NEP,2", "Kod ZUVEK- ile başlamalı"},
                {code + ",,2", "Cihaz tipi zorunlu"},
                {code + ",NEP,0", "En az 1 röle olmalı"},
                {code + ",NEP,65", "En fazla 64 röle olabilir"},
                {code, "Satır kod,tip,role_sayisi biçiminde değil"},
            };
            // The reason cycles with each bad row: row 5 gets the wrong prefix, row 42 an empty
            // type, row 79 zero relays, and so on.
            const Bad &b = bads[(i / 37) % 5];
            csv += b.row + "\n";
            expected.append(QStringLiteral("refused ") + QString::fromUtf8(b.reason));
        } else if (i == 100 || i == 500 || i == 900) {
            csv += code + ",NEP-4R,4\n";
            expected.append(QStringLiteral("exists Bu kod zaten sistemde mevcut"));
        } else {
            // Good rows get n = i % 8 + 1 relays and type NEP-nR, e.g. row 13 gives 6 relays and
            // NEP-6R, which is checked below.
            csv += code + ",NEP-" + QByteArray::number(i % 8 + 1) + "R," + QByteArray::number(i % 8 + 1) + "\n";
            expected.append(QStringLiteral("registered "));
            good.append(QString::fromUtf8(code));
        }
    }
    // This counts the refused rows, 27 here.
    const int refused = int(expected.filter(QStringLiteral("refused")).size());
    // A dry run first sums up what would be registered, and writes nothing.
    const Result dry = ctl({"admin", "device", "import", "--dry-run", write("fleet.csv", csv)});
    // Matching on the JSON text assumes the tool prints compact JSON with no spaces around the
    // colon.
    EXPECT_EQ(dry.lines().filter("\"durum\":\"to-register\"").size(), good.size());
    EXPECT_EQ(dry.err.trimmed().toStdString(),
              QStringLiteral("%1 to register, 3 already registered, %2 refused").arg(good.size()).arg(refused).toStdString());
    EXPECT_EQ(listedCodes(), (QStringList{"ZUVEK-B0100", "ZUVEK-B0500", "ZUVEK-B0900"}));

    const Result r = ctl({"admin", "device", "import", write("fleet.csv", csv)});
    // The exit code is 1 as soon as any row is refused, even though the good rows were registered.
    EXPECT_EQ(r.code, 1) << "some rows were refused";
    const QStringList lines = r.lines();
    ASSERT_EQ(lines.size(), 1000) << r.err.toStdString();
    QStringList got;
    for (int i = 0; i < lines.size(); ++i) {
        const QJsonObject row = json(lines[i]);
        EXPECT_EQ(row.value("satir").toInt(), i + 2);
        // Registered rows have an empty reason, which gives the trailing space in the expected
        // "registered " entries.
        got.append(row.value("durum").toString() + QLatin1Char(' ') + row.value("neden").toString());
    }
    EXPECT_EQ(got, expected);
    EXPECT_EQ(r.err.trimmed().toStdString(),
              QStringLiteral("%1 registered, 3 already registered, %2 refused").arg(good.size()).arg(refused).toStdString());

    // Exactly the good rows were registered, next to the three that were there.
    QStringList listed = listedCodes();
    // After sorting, the three earlier devices fall into place among the good codes.
    QStringList want = good + QStringList{"ZUVEK-B0100", "ZUVEK-B0500", "ZUVEK-B0900"};
    want.sort();
    EXPECT_EQ(listed, want);
    const QJsonObject one = json(ctl({"doc", "get", "cihazlar/ZUVEK-B0013"}).out).value("data").toObject();
    EXPECT_EQ(one.value("cihaz_tipi").toString(), "NEP-6R");
    // The relay map holds one entry per relay given in the row.
    EXPECT_EQ(one.value("kontrol").toObject().size(), 6);
    EXPECT_EQ(json(ctl({"doc", "get", "cihazlar/ZUVEK-B0100"}).out).value("data").toObject().value("cihaz_tipi").toString(),
              "ESKI") << "a device already there is left as it is";

    // A dry run of the same file: every good row is now present, nothing is written.
    const Result again = ctl({"admin", "device", "import", "--dry-run", write("fleet.csv", csv)});
    // A second run finds all 970 good rows plus the 3 earlier devices, 973 in total, while the bad
    // rows are still refused.
    EXPECT_EQ(again.lines().filter("\"durum\":\"exists\"").size(), good.size() + 3);
    EXPECT_EQ(again.err.trimmed().toStdString(),
              QStringLiteral("0 to register, %1 already registered, %2 refused").arg(good.size() + 3).arg(refused).toStdString());
    EXPECT_EQ(listedCodes(), want);
}

TEST_F(AdminCli, LabelSheetsDecodeBackToTheCodes)
{
    signIn(QStringLiteral("yonetici@example.com"), true);
    QByteArray csv;
    QStringList codes;
    // Two-digit padding keeps code order, L01 to L23, equal to creation order, which the --all
    // sheet below relies on.
    for (int i = 1; i <= 23; ++i) { // a full page and two labels on the second
        codes.append(QStringLiteral("ZUVEK-L%1").arg(i, 2, 10, QLatin1Char('0')));
        csv += codes.last().toUtf8() + ",NEP-" + QByteArray::number(i) + "R,1\n";
    }
    // The bad row makes the import exit with 1, yet the label sheet must still hold all 23
    // registered devices.
    csv += "BAD-1,NEP,1\n";
    const QString bulkPdf = dir.filePath("bulk.pdf");
    const Result imported = ctl({"admin", "device", "import", write("l.csv", csv), "--labels", bulkPdf});
    EXPECT_EQ(imported.code, 1) << imported.err.toStdString();
    EXPECT_TRUE(imported.err.contains(bulkPdf + ": 23 labels on 2 pages")) << imported.err.toStdString();
    EXPECT_EQ(readLabels(bulkPdf, 23), codes) << "the devices the run registered";

    // Chosen devices, in the order given (a code typed in lower case counts).
    const QString chosen = dir.filePath("chosen.pdf");
    // A lower-case code is accepted, and the sheet follows the order given, not code order.
    const Result r = ctl({"admin", "device", "labels", "--out", chosen, "zuvek-l07", "ZUVEK-L02"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(readLabels(chosen, 2), (QStringList{"ZUVEK-L07", "ZUVEK-L02"}));

    // An unknown code writes nothing.
    const Result missing = ctl({"admin", "device", "labels", "--out", dir.filePath("none.pdf"), "ZUVEK-L01", "ZUVEK-YOK"});
    EXPECT_EQ(missing.code, 1);
    EXPECT_TRUE(missing.err.contains("not registered: ZUVEK-YOK"));
    EXPECT_FALSE(QFile::exists(dir.filePath("none.pdf")));

    const QString all = dir.filePath("all.pdf");
    ASSERT_EQ(ctl({"admin", "device", "labels", "--out", all, "--all"}).code, 0);
    EXPECT_EQ(readLabels(all, 23), codes) << "every registered device, in code order";
}

TEST_F(AdminCli, AddListEditAndDeleteDevices)
{
    signIn(QStringLiteral("yonetici@example.com"), true);
    struct Case {
        QStringList args;
        int code;
        const char *line;
    };
    // The first add stores the lower-case code in upper case, which makes the second one a
    // duplicate. A non-numeric relay count does not stop an add.
    const Case adds[] = {
        {{"zuvek-d1", "--type", "NEP-2R", "--relays", "2"}, 0, "Cihaz sisteme eklendi!"},
        {{"ZUVEK-D1", "--type", "X"}, 1, "zuvekctl: Bu kod zaten sistemde mevcut"},
        {{"D2", "--type", "X"}, 1, "zuvekctl: Kod ZUVEK- ile başlamalı"},
        {{"ZUVEK-D2"}, 1, "zuvekctl: Cihaz tipi zorunlu"},
        {{"ZUVEK-D2", "--type", "X", "--relays", "65"}, 1, "zuvekctl: En fazla 64 röle olabilir"},
        {{"ZUVEK-D2", "--type", "X", "--relays", "çok"}, 0, "Cihaz sisteme eklendi!"},
    };
    for (const Case &c : adds) {
        const Result r = ctl(QStringList{"admin", "device", "add"} + c.args);
        EXPECT_EQ(r.code, c.code) << c.args.join(' ').toStdString();
        // Success text is read from standard output and failures from standard error, where they
        // carry the zuvekctl: prefix.
        EXPECT_EQ((r.code == 0 ? r.out : r.err).trimmed().toStdString(), c.line) << c.args.join(' ').toStdString();
    }
    // Only ZUVEK-D2 is put online, so the plain list shows both devices and --online shows one.
    ASSERT_EQ(ctl({"doc", "update", "cihazlar/ZUVEK-D2", "durum=\"online\""}).code, 0);
    EXPECT_EQ(ctl({"admin", "device", "list"}).lines(),
              (QStringList{R"({"isim":"İsimsiz Cihaz","kod":"ZUVEK-D1","online":false,"tip":"NEP-2R"})",
                           R"({"isim":"İsimsiz Cihaz","kod":"ZUVEK-D2","online":true,"tip":"X"})"}));
    EXPECT_EQ(ctl({"admin", "device", "list", "--online"}).lines().size(), 1);

    // The controller's account, named and cleared by an administrator.
    const Case accounts[] = {
        {{"ZUVEK-D2", "ctrl-uid"}, 0, "ZUVEK-D2: controller account ctrl-uid"},
        {{"ZUVEK-D2", "--clear"}, 0, "ZUVEK-D2: no controller account"},
        {{"ZUVEK-NOPE", "ctrl-uid"}, 1, "not-found"},
    };
    for (const Case &c : accounts) {
        const Result r = ctl(QStringList{"device", "controller-account"} + c.args);
        EXPECT_EQ(r.code, c.code) << c.args.join(' ').toStdString();
        // Only a substring is checked, since these lines may carry more text than the fragment.
        EXPECT_TRUE((r.code == 0 ? r.out : r.err).contains(QString::fromUtf8(c.line))) << (r.out + r.err).toStdString();
    }

    // The relay editor: relay 2 switched on beforehand keeps its state.
    ASSERT_EQ(ctl({"doc", "update", "cihazlar/ZUVEK-D1", "kontrol.role_2=true"}).code, 0);
    // ZUVEK-D1 starts with role_1 and role_2. Removing role_1 and adding twice leaves role_2,
    // role_3 and role_4. The name for role_3 is trimmed, and role_4 keeps its default name.
    const Result edited = ctl({"admin", "device", "relays", "ZUVEK-D1", "--remove", "role_1", "--add", "--add",
                               "--name", "role_3= Salon Lambası ", "--name", "role_2=Priz"});
    ASSERT_EQ(edited.code, 0) << edited.err.toStdString();
    EXPECT_EQ(edited.out.trimmed().toStdString(),
              R"({"kod":"ZUVEK-D1","roleler":[{"acik":true,"ad":"Priz","anahtar":"role_2"},)"
              R"({"acik":false,"ad":"Salon Lambası","anahtar":"role_3"},{"acik":false,"ad":"Röle 4","anahtar":"role_4"}]})");
    // Removing a key the device lacks fails and names the relay.
    const Result unknown = ctl({"admin", "device", "relays", "ZUVEK-D1", "--remove", "role_9"});
    EXPECT_EQ(unknown.code, 1);
    EXPECT_TRUE(unknown.err.contains("ZUVEK-D1 has no relay role_9"));

    // Deleting asks first; only yes deletes.
    const Result no = ctl({"admin", "device", "delete", "ZUVEK-D1"}, "h\n");
    EXPECT_EQ(no.code, 1);
    EXPECT_TRUE(no.err.contains("ZUVEK-D1 sistemden kalıcı olarak silinecek. Emin misiniz?\nContinue? [y/N]")) << no.err.toStdString();
    // The test accepts "e" as a yes.
    const Result yes = ctl({"admin", "device", "delete", "ZUVEK-D1"}, "e\n");
    EXPECT_EQ(yes.code, 0);
    EXPECT_EQ(yes.out.trimmed().toStdString(), "Cihaz sistemden silindi.");
    EXPECT_EQ(listedCodes(), QStringList{"ZUVEK-D2"});
    // --yes skips the question, but the device is already gone, so the command fails.
    EXPECT_EQ(ctl({"admin", "device", "delete", "ZUVEK-D1", "--yes"}).code, 1) << "no longer registered";
}

} // namespace
