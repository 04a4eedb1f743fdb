#pragma once
// Shared by the fuzzing harnesses: the Qt application they run in, strict value equality
// for round-trip checks, and the failure that libFuzzer (and the replay tests) report.

#include "docstore/value.h"

#include <QCoreApplication>
#include <QList>
#include <QString>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace zuvek::fuzz {

// A broken invariant: printed, then abort() (a crash for libFuzzer, a failure for ctest).
[[noreturn]] inline void fail(const QString &what)
{
    std::fprintf(stderr, "invariant broken: %s\n", what.toLocal8Bit().constData());
    std::fflush(stderr);
    std::abort();
}

#define FUZZ_CHECK(condition, message)                                                                             \
    do {                                                                                                           \
        if (!(condition))                                                                                          \
            ::zuvek::fuzz::fail(QStringLiteral("%1 (%2:%3): %4").arg(QLatin1String(#condition), QLatin1String(__FILE__)) \
                                    .arg(__LINE__).arg(message));                                                  \
    } while (false)

// One application object for the whole process (the stores and the file code want one);
// quiet, so that the warnings a bad input rightly causes do not flood the fuzzer's output.
inline void initApplication()
{
    static int argc = 1;
    static char name[] = "zuvek-fuzz";
    static char *argv[] = {name, nullptr};
    static QCoreApplication *app = nullptr;
    if (!app) {
        if (!std::getenv("ZUVEK_FUZZ_VERBOSE"))
            qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
        app = new QCoreApplication(argc, argv);
    }
}

// Equal and of the same type all the way down (Value's own == takes 1 and 1.0 as equal).
inline bool sameValue(const docstore::Value &a, const docstore::Value &b)
{
    if (a.type() != b.type())
        return false;
    if (const docstore::Map *m = a.asMap()) {
        const docstore::Map *n = b.asMap();
        if (m->size() != n->size())
            return false;
        for (auto it = m->cbegin(), jt = n->cbegin(); it != m->cend(); ++it, ++jt)
            if (it.key() != jt.key() || !sameValue(it.value(), jt.value()))
                return false;
        return true;
    }
    if (a.isArray()) {
        const docstore::Array x = a.toArray(), y = b.toArray();
        if (x.size() != y.size())
            return false;
        for (qsizetype i = 0; i < x.size(); ++i)
            if (!sameValue(x[i], y[i]))
                return false;
        return true;
    }
    return a == b;
}

inline bool sameFields(const docstore::Map &a, const docstore::Map &b)
{
    return sameValue(docstore::Value(a), docstore::Value(b));
}

inline QByteArray bytesOf(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

// The input as a list of messages, each preceded by its length as a base-128 varint (as
// protobuf frames repeated fields). A frame that runs past the end is cut short.
inline QList<QByteArray> frames(const QByteArray &input)
{
    QList<QByteArray> out;
    qsizetype at = 0;
    while (at < input.size()) {
        quint64 length = 0;
        int shift = 0;
        while (at < input.size() && shift < 64) {
            const auto byte = quint8(input[at++]);
            length |= quint64(byte & 0x7f) << shift;
            shift += 7;
            if (!(byte & 0x80))
                break;
        }
        const qsizetype n = qsizetype(std::min<quint64>(length, quint64(input.size() - at)));
        out.append(input.mid(at, n));
        at += n;
    }
    return out;
}

// The inverse of frames(), for writing seeds.
inline QByteArray frame(const std::string &message)
{
    QByteArray out;
    quint64 n = message.size();
    do {
        quint8 byte = n & 0x7f;
        n >>= 7;
        if (n)
            byte |= 0x80;
        out.append(char(byte));
    } while (n);
    out.append(message.data(), qsizetype(message.size()));
    return out;
}

} // namespace zuvek::fuzz
