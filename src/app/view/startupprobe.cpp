#include "startupprobe.h"

#include <QCoreApplication>
#include <QFile>
#include <QQuickItem>
#include <QQuickWindow>
#include <cstdio>
#include <ctime>
#include <sys/resource.h>

namespace zuvek::app {

namespace {
struct Mark {
    const char *step;
    long long ns;
    long peakRssKb; // the peak resident memory so far
};
Mark marks[16];
int markCount = 0;

long long realtimeNs()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return (long long)now.tv_sec * 1000000000LL + now.tv_nsec;
}
} // namespace

void startupMark(const char *step)
{
    if (markCount < int(sizeof marks / sizeof *marks)) {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        marks[markCount++] = {step, realtimeNs(), usage.ru_maxrss};
    }
}

static long peakRssKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

static bool signInShown(QQuickWindow *window)
{
    QObject *nav = window->property("nav").value<QObject *>();
    QObject *stack = nav ? nav->property("stack").value<QObject *>() : nullptr;
    QObject *current = stack ? stack->property("currentItem").value<QObject *>() : nullptr;
    return current && current->objectName() == QLatin1String("GirisEkrani");
}

void probeStartup(QQuickWindow *window)
{
    if (!window)
        return;
    // frameSwapped comes from the render thread; check on the UI thread.
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [window] {
        if (!signInShown(window)) {
            static bool once = false;
            if (!once)
                startupMark("frame-before-sign-in");
            once = true;
            window->update();
            return;
        }
        const long long now = realtimeNs();
        std::printf("startup-trace");
        for (int i = 0; i < markCount; ++i)
            std::printf(" %s=%lld", marks[i].step, marks[i].ns);
        std::printf("\nfirst-frame-realtime-ns=%lld peak-rss-kb=%ld\n", now, peakRssKb());
        std::printf("startup-peak-rss-kb");
        for (int i = 0; i < markCount; ++i)
            std::printf(" %s=%ld", marks[i].step, marks[i].peakRssKb);
        std::printf("\n");
        std::fflush(stdout);
        QCoreApplication::exit(0);
    }, Qt::QueuedConnection);
}

} // namespace zuvek::app
