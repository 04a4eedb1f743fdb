// Runs a fuzzing harness over files instead of generated inputs: every file of the folders
// (or the files) named on the command line, in name order. The normal test run replays each
// harness's seeds and the inputs that once broke it this way, with the normal compiler and
// no fuzzing engine.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int *argc, char ***argv);

int main(int argc, char **argv)
{
    if (LLVMFuzzerInitialize)
        LLVMFuzzerInitialize(&argc, &argv);
    int replayed = 0;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        QStringList files;
        if (QFileInfo(arg).isDir()) {
            for (const QFileInfo &fi : QDir(arg).entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name))
                if (!fi.fileName().startsWith(QLatin1Char('.')) && fi.fileName() != QLatin1String("README.md"))
                    files.append(fi.filePath());
        } else if (QFileInfo(arg).isFile()) {
            files.append(arg);
        } // a folder that does not exist (no regressions yet) holds nothing to replay
        for (const QString &path : files) {
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly)) {
                std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
                return 1;
            }
            const QByteArray input = f.readAll();
            std::fprintf(stderr, "replaying %s (%lld bytes)\n", qPrintable(path), static_cast<long long>(input.size()));
            LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(input.constData()), size_t(input.size()));
            ++replayed;
        }
    }
    std::fprintf(stderr, "%d inputs replayed\n", replayed);
    return replayed > 0 ? 0 : 1;
}
