// zuvekctl sync: sends the writes queued in the cloud store's local cache (by the app, an
// earlier --no-wait command or a run that ended before its write was confirmed).

#include "cli.h"

#include "util/sync.h"

namespace zuvek::cli {

void addSyncCommands(QList<Command> &commands)
{
    commands.append({{"sync"}, "",
        "Send the writes queued in the local cache of the cloud backend and report each\n"
        "(sent, or refused with the reason). Exit 1 when one was refused or could not be sent.",
        {{"timeout", "SECONDS", "give up on writes the service has not answered after this long (default 60)"}}, 0, 0,
        [](Context &ctx, const Args &a) {
            bool ok = true;
            // --timeout defaults to 60 seconds. Zero, negative or non-numeric values are refused.
            const int seconds = a.value("timeout", QStringLiteral("60")).toInt(&ok);
            if (!ok || seconds <= 0)
                throw UsageError{QStringLiteral("--timeout takes a positive number of seconds")};
            // Called only so that a signed-out run fails before the queue is touched.
            requireUser(ctx);
            // A null offline store means the embedded backend, which has no queue.
            docstore::OfflineStore *offline = ctx.offlineStore();
            if (!offline)
                throw Failure{QStringLiteral("nothing to send: the embedded backend writes at once")};
            // The wait given to runSync is 30 seconds longer than the send timeout. For example,
            // 60 seconds gives sendQueued 60000 ms and runSync 90000 ms.
            const QList<docstore::QueuedWriteReport> reports = runSync(offline->sendQueued(seconds * 1000), (seconds + 30) * 1000);
            int failed = 0;
            // Each report is taken by value, so its message can be simplified in place.
            for (docstore::QueuedWriteReport r : reports) {
                r.message = r.message.simplified(); // one line per write
                const QString what = r.kind + QLatin1Char(' ') + r.path.toString();
                switch (r.outcome) {
                case docstore::QueuedWriteReport::Sent:
                    ctx.out << "sent: " << what << Qt::endl;
                    break;
                case docstore::QueuedWriteReport::Refused:
                    // Refused and not-sent writes each count as failures. Sent writes do not.
                    ++failed;
                    ctx.out << "refused: " << what << ": " << r.code << ": " << r.message << Qt::endl;
                    break;
                case docstore::QueuedWriteReport::NotSent:
                    ++failed;
                    ctx.out << "not sent: " << what << ": the service could not be reached (" << r.code
                            << (r.message.isEmpty() ? QString() : QStringLiteral(": ") + r.message) << ")" << Qt::endl;
                    break;
                }
            }
            if (reports.isEmpty())
                ctx.out << "nothing queued" << Qt::endl;
            // Exits Failed if any write failed. An empty queue prints "nothing queued" and exits
            // Ok.
            return failed ? int(Failed) : int(Ok);
        }});
}

} // namespace zuvek::cli
