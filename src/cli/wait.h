#pragma once
// Waiting on the command line for what arrives by signal: a restored session, a live list's
// first result, a document's first snapshot. Coroutines are run with runSync (util/sync.h).

#include "cli.h"

#include <QEventLoop>
#include <QTimer>
#include <functional>

namespace zuvek::cli {

// Runs the event loop until `done()` holds, asking again each time `sender` emits `signal`;
// returns whether it holds, false once `timeoutMs` passed without.
template<typename Sender, typename Signal>
bool waitFor(const Sender &sender, Signal signal, const std::function<bool()> &done, int timeoutMs = 10000)
{
    if (done())
        return true;
    QEventLoop loop;
    QObject::connect(&sender, signal, &loop, [&] {
        if (done())
            loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    return done();
}

// Waits for a live list's first result (a list with yuklendi, hata and durumChanged);
// Failure "<what> could not be read" when it failed or did not come within `timeoutMs`.
template<typename List>
void awaitFirstResult(const List &list, const QString &what, int timeoutMs = 10000)
{
    const bool came = waitFor(list, &List::durumChanged, [&] { return list.yuklendi() || list.hata(); }, timeoutMs);
    if (!came || list.hata())
        throw Failure{QStringLiteral("%1 could not be read").arg(what)};
}

} // namespace zuvek::cli
