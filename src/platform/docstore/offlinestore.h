#pragma once
// What a document store with a local cache and a durable write queue (the cloud store)
// offers beyond DocumentStore: writes that return once queued, sending what is queued with
// a report, and whether a read was answered from the cache. Reached with dynamic_cast from
// code that only knows DocumentStore (the command line).

#include "docstore/path.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

namespace zuvek::docstore {

// What became of a queued write that `sendQueued` waited for.
struct QueuedWriteReport {
    DocumentPath path;
    QString kind; // "set", "merge", "update", "delete"
    enum Outcome { Sent, Refused, NotSent } outcome = NotSent;
    QString code; // of a refusal, or of the last attempt that did not reach the service
    QString message;
};

class OfflineStore {
public:
    virtual ~OfflineStore();

    // Writes made from now on finish once they are stored in the queue; this process does
    // not send them (`sendQueued`, or the next process that sends the queue, does).
    virtual void setWritesReturnWhenQueued(bool queuedOnly) = 0;
    // Sends every write queued (by this process or another) and waits until each was
    // answered or `timeoutMs` passed; reports each in order.
    virtual QCoro::Task<QList<QueuedWriteReport>> sendQueued(int timeoutMs) = 0;
    // Writes of this process still queued (not yet confirmed by the service).
    virtual int unsentWrites() const = 0;
    // Whether a one-time read since the store was opened was answered from the cache
    // because the service could not be reached.
    virtual bool answeredFromCache() const = 0;
    // The fields of the document at `path` that writes not yet confirmed by the service
    // change, as dotted paths ("kontrol.role_1"); a write of the whole document (set,
    // delete) gives the empty path. Also writes made before a restart or by another process
    // of the user, which no task of this process waits for.
    virtual QStringList pendingFields(const DocumentPath &path) const = 0;
};

} // namespace zuvek::docstore
