/*
 * Wraps another DocumentStore so that a test can hold, release or refuse its calls. Each one-shot
 * call goes through through(): started() is reported, pass() parks the coroutine on a Gate while
 * its flag is in holding_ and then applies the refusal settings, and only after that is the inner
 * store called, followed by finished() or failed(). Waiting gates sit in a first-in, first-out
 * deque that releaseOne() and release() open from the front. Listeners skip all of this and go
 * straight to the inner store.
 */
#include "gatedstore.h"

namespace zuvek::test {

using namespace zuvek::docstore;

QString GatedStore::nameOf(Call call)
{
    switch (call) {
    case Get: return QStringLiteral("get");
    case Query: return QStringLiteral("query");
    case Set: return QStringLiteral("set");
    case Merge: return QStringLiteral("merge");
    case Update: return QStringLiteral("update");
    case Add: return QStringLiteral("add");
    case Remove: return QStringLiteral("remove");
    case Commit: return QStringLiteral("commit");
    // Combined flags and unknown values fall here and print as their number, for example Reads as
    // "3".
    default: return QString::number(call);
    }
}

// Only a reference is kept, so the inner store must outlive this object.
GatedStore::GatedStore(DocumentStore &inner) : inner_(inner) {}

// Calls still waiting stay suspended for good: letting them go on would reach a store that
// may be gone already.
GatedStore::~GatedStore() = default;

void GatedStore::hold(unsigned calls)
{
    // Adds to what is already held: hold(Reads) and then hold(Set) holds get, query and set.
    holding_ |= calls;
}

void GatedStore::releaseOne()
{
    if (waiting_.empty())
        return;
    // Its own reference is taken before popping, so the gate outlives its deque entry while it is
    // opened.
    const std::shared_ptr<Gate> gate = waiting_.front();
    waiting_.pop_front();
    gate->open();
}

void GatedStore::release()
{
    // Cleared first, so no new call joins the queue that the loop is emptying.
    holding_ = 0;
    while (!waiting_.empty())
        releaseOne();
}

bool GatedStore::waitForHeld(int n)
{
    return waitUntil([&] { return held() >= n; });
}

void GatedStore::refuseNth(unsigned calls, int nth)
{
    // Replaces any counted refusal set before; refuseAll's set is kept.
    countedCalls_ = calls;
    untilRefusal_ = nth;
}

void GatedStore::refuseAll(unsigned calls)
{
    refusedCalls_ = calls;
}

void GatedStore::refuseNone()
{
    refusedCalls_ = countedCalls_ = 0;
    untilRefusal_ = 0;
}

void GatedStore::started(Call, const QString &) {}
void GatedStore::finished(Call, const QString &) {}
void GatedStore::failed(Call, const QString &, const StoreError &) {}

StoreError GatedStore::refusal(Call, const QString &) const
{
    return StoreError(QStringLiteral("permission-denied"), QStringLiteral("Missing or insufficient permissions."));
}

bool GatedStore::refuses(Call call, const QString &)
{
    bool refused = refusedCalls_ & call;
    // Only counted calls count down: after refuseNth(Set, 2) the first set takes the count from 2
    // to 1 and passes, the second takes it to 0 and is refused, and later sets pass again.
    if ((countedCalls_ & call) && untilRefusal_ > 0 && --untilRefusal_ == 0)
        refused = true;
    return refused;
}

QCoro::Task<> GatedStore::pass(Call call, const QString &path)
{
    // Holding is decided when the call arrives and refusal only after the gate opens, so refuseNth
    // counts held calls in the order they are released.
    if (holding_ & call) {
        auto gate = std::make_shared<Gate>();
        waiting_.push_back(gate);
        co_await gate->wait();
    }
    if (refuses(call, path))
        throw refusal(call, path);
}

// Each call: announced, through the gate, then to the real store; a failure is told to the
// recorder and goes on to the caller.
template<typename T>
QCoro::Task<T> GatedStore::through(Call call, QString at, std::function<QCoro::Task<T>()> forward)
{
    started(call, at);
    try {
        QCoro::Task<> gate = pass(call, at);
        co_await std::move(gate);
        // The inner store is called only now, so it sees nothing of a held or refused call.
        QCoro::Task<T> answer = forward();
        if constexpr (std::is_void_v<T>) {
            co_await std::move(answer);
            finished(call, at);
        } else {
            T value = co_await std::move(answer);
            finished(call, at);
            co_return value;
        }
    } catch (const StoreError &e) {
        failed(call, at, e);
        throw;
    }
}

QCoro::Task<DocumentSnapshot> GatedStore::get(DocumentPath path)
{
    // The path is captured by value, since the call runs after the gate, once this function has
    // returned.
    return through<DocumentSnapshot>(Get, path.toString(), [this, path] { return inner_.get(path); });
}

QCoro::Task<QuerySnapshot> GatedStore::query(docstore::Query q)
{
    return through<QuerySnapshot>(Query, q.collection.toString(), [this, q] { return inner_.query(q); });
}

QCoro::Task<> GatedStore::set(DocumentPath path, Map data)
{
    return through<void>(Set, path.toString(), [this, path, data] { return inner_.set(path, data); });
}

QCoro::Task<> GatedStore::setMerge(DocumentPath path, Map data)
{
    return through<void>(Merge, path.toString(), [this, path, data] { return inner_.setMerge(path, data); });
}

QCoro::Task<> GatedStore::update(DocumentPath path, FieldUpdates updates)
{
    return through<void>(Update, path.toString(), [this, path, updates] { return inner_.update(path, updates); });
}

QCoro::Task<DocumentPath> GatedStore::add(CollectionPath collection, Map data)
{
    return through<DocumentPath>(Add, collection.toString(), [this, collection, data] { return inner_.add(collection, data); });
}

QCoro::Task<> GatedStore::remove(DocumentPath path)
{
    return through<void>(Remove, path.toString(), [this, path] { return inner_.remove(path); });
}

QCoro::Task<> GatedStore::commit(QList<docstore::Write> writes)
{
    // An empty batch is named with an empty path.
    const QString path = writes.isEmpty() ? QString() : writes.first().path.toString();
    return through<void>(Commit, path, [this, writes] { return inner_.commit(writes); });
}

Subscription GatedStore::listen(DocumentPath path, DocumentCallback onSnapshot, ErrorCallback onError)
{
    // Listeners are neither held nor refused.
    return inner_.listen(std::move(path), std::move(onSnapshot), std::move(onError));
}

Subscription GatedStore::listen(docstore::Query q, QueryCallback onSnapshot, ErrorCallback onError)
{
    return inner_.listen(std::move(q), std::move(onSnapshot), std::move(onError));
}

docstore::QuerySnapshot withSteps(docstore::QuerySnapshot snapshot, Steps steps)
{
    if (steps == Steps::None)
        snapshot.changes.reset();
    if (steps == Steps::Misplaced && snapshot.changes) {
        for (docstore::DocumentChange &c : *snapshot.changes) {
            // Adding the comparison moves each index that is zero or more one place on and leaves
            // -1 as it is: old 2 becomes 3, -1 stays -1.
            c.oldIndex += c.oldIndex >= 0;
            c.newIndex += c.newIndex >= 0;
        }
    }
    return snapshot;
}

} // namespace zuvek::test
