// zuvekctl qr ...: read a device code from an image as the scan screen does, and make code images.

#include "cli.h"

#include "data/qrrule.h"
#include "qr/qrcodec.h"

#include <fcntl.h>
#include <unistd.h>

namespace zuvek::cli {

// Image decoders print their own complaints straight to stderr (libpng's "libpng error: ...");
// the reader's error string says the same in the one line a failure prints.
static qr::FileCodes readQuietly(const QString &path)
{
    // A copy of stderr is kept so it can be restored after decoding. If either dup or the open of
    // /dev/null fails, decoding runs with stderr left as it is.
    const int saved = ::dup(STDERR_FILENO);
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved >= 0 && null >= 0)
        ::dup2(null, STDERR_FILENO);
    // During this call descriptor 2 points at /dev/null, so the decoder's own output is dropped.
    qr::FileCodes found = qr::decodeFile(path);
    if (saved >= 0 && null >= 0)
        ::dup2(saved, STDERR_FILENO);
    // Each descriptor that was opened is closed, whether or not the redirection took place.
    if (null >= 0)
        ::close(null);
    if (saved >= 0)
        ::close(saved);
    return found;
}

void addQrCommands(QList<Command> &commands)
{
    commands.append({{"qr", "read"}, "IMAGE",
        "Print the device code in an image, read as the scan screen reads it.\n"
        "Only the first code found counts: when it starts with ZUVEK- (in any case) it is printed\n"
        "upper-cased; any other content fails with the screen's message \"Geçersiz QR kod\".",
        {}, 1, 1,
        [](Context &ctx, const Args &a) {
            const QString path = a.positional[0];
            const qr::FileCodes found = readQuietly(path);
            // When the image cannot be opened, the reader's error string becomes the one failure
            // line.
            if (!found.opened)
                throw Failure{QStringLiteral("cannot read %1: %2").arg(path, found.error)};
            // The same judgement as the scan screen: Ignore when no code has text, Refuse for
            // content that is not a device code, Accept otherwise.
            const data::QrKarari karar = data::judgeDetection(found.codes);
            switch (karar.kind) {
            case data::QrKarari::Ignore:
                throw Failure{QStringLiteral("no code with text content found in %1").arg(path)};
            case data::QrKarari::Refuse:
                throw Failure{data::invalidQrMessage};
            case data::QrKarari::Accept:
                break;
            }
            // Only the accepted code is printed, already in the form judgeDetection gives it.
            ctx.out << karar.code << Qt::endl;
            return int(Ok);
        }});
    commands.append({{"qr", "make"}, "TEXT", "Write a QR code image holding TEXT (format from the file's suffix, PNG by default).",
        {{"out", "FILE", "the image file to write (required)"},
         {"size", "N", "side of the image in pixels, 64 to 4096 (default 256)"}},
        1, 1,
        [](Context &ctx, const Args &a) {
            if (!a.has("out"))
                throw UsageError{QStringLiteral("--out FILE is required")};
            // 256 pixels unless --size is given.
            int size = 256;
            if (a.has("size")) {
                bool ok = false;
                size = a.value("size").toInt(&ok);
                // toInt fails on text such as "12px". The bounds are inclusive: 64 and 4096 pass,
                // 63 and 4097 are refused.
                if (!ok || size < 64 || size > 4096)
                    throw UsageError{QStringLiteral("--size takes a whole number from 64 to 4096")};
            }
            QString error;
            // The encoder's error string becomes the failure line.
            if (!qr::encodeToFile(a.positional[0], a.value("out"), size, &error))
                throw Failure{error};
            return int(Ok);
        }});
}

} // namespace zuvek::cli
