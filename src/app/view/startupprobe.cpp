#include "startupprobe.h"

#include "ui/baglantilistesi.h"

#include <QCoreApplication>
#include <QFile>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>
#include <memory>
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

// The screen a start ends on, once it shows what it is for: the sign-in screen; or, with a
// saved session, the dashboard with its device list and every listed device's live state
// (the cards and the counts as the user sees them). Empty while neither is shown.
static const char *startShown(QQuickWindow *window)
{
    QObject *nav = window->property("nav").value<QObject *>();
    QObject *stack = nav ? nav->property("stack").value<QObject *>() : nullptr;
    QObject *current = stack ? stack->property("currentItem").value<QObject *>() : nullptr;
    if (!current)
        return nullptr;
    if (current->objectName() == QLatin1String("GirisEkrani"))
        return "sign-in";
    if (current->objectName() != QLatin1String("AnaSayfa"))
        return nullptr;
    auto *dashboard = current->findChild<QQuickItem *>(QStringLiteral("AnaDashboard"));
    auto *links = dashboard ? dashboard->findChild<ui::BaglantiListesi *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    return links && links->durumlarBilindi() ? "dashboard" : nullptr;
}

void probeStartup(QQuickWindow *window, const QString &until)
{
    if (!window)
        return;
    const auto target = [window, until]() -> const char * {
        const char *screen = startShown(window);
        return screen && (until.isEmpty() || until == QLatin1String(screen)) ? screen : nullptr;
    };
    // When the window last took a key or a mouse press: a benchmark that signs in through
    // the window times from the press.
    struct LastPress : QObject {
        long long ns = 0;
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::KeyPress || e->type() == QEvent::MouseButtonPress)
                ns = realtimeNs();
            return false;
        }
    };
    auto *lastPress = new LastPress;
    lastPress->setParent(window);
    window->installEventFilter(lastPress);
    // What a frame shows is decided as the window's thread prepares it (before the scene
    // graph takes the items' state).
    auto shown = std::make_shared<const char *>(nullptr);
    QObject::connect(window, &QQuickWindow::afterAnimating, window, [target, shown] { *shown = target(); },
                     Qt::DirectConnection);
    // A frame that does not show it yet: the window is looked at every millisecond and asked
    // for a frame once it does (the last state to come may change nothing drawn).
    auto *waiting = new QTimer(window);
    waiting->setInterval(1);
    QObject::connect(waiting, &QTimer::timeout, window, [window, waiting, target] {
        if (target()) {
            waiting->stop();
            window->update();
        }
    });
    auto done = std::make_shared<bool>(false); // frames presented before the quit takes effect
    const auto presented = [waiting, lastPress, done](const char *screen) {
        if (*done)
            return;
        if (!screen) {
            static bool once = false;
            if (!once)
                startupMark("frame-before-start-screen");
            once = true;
            waiting->start();
            return;
        }
        const long long now = realtimeNs();
        std::printf("startup-trace");
        for (int i = 0; i < markCount; ++i)
            std::printf(" %s=%lld", marks[i].step, marks[i].ns);
        std::printf("\nfirst-frame-realtime-ns=%lld peak-rss-kb=%ld screen=%s last-press-realtime-ns=%lld\n", now, peakRssKb(),
                    screen, lastPress->ns);
        std::printf("startup-peak-rss-kb");
        for (int i = 0; i < markCount; ++i)
            std::printf(" %s=%ld", marks[i].step, marks[i].peakRssKb);
        std::printf("\n");
        std::fflush(stdout);
        *done = true;
        QCoreApplication::exit(0);
    };
    // The frame's screen is taken as the frame is synchronized (the window's thread waits
    // then) and handed on with the frame once it is presented: by then the window's thread
    // may be preparing the next one. frameSwapped comes from the render thread; `presented`
    // runs on the window's thread.
    auto synced = std::make_shared<const char *>(nullptr);
    QObject::connect(window, &QQuickWindow::beforeSynchronizing, window, [shown, synced] { *synced = *shown; },
                     Qt::DirectConnection);
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [window, synced, presented] {
        QMetaObject::invokeMethod(window, [presented, screen = *synced] { presented(screen); }, Qt::QueuedConnection);
    }, Qt::DirectConnection);
}

} // namespace zuvek::app
