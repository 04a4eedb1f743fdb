// Writes the protobuf seeds of the cloud store's harnesses (firestore_read, firestore_listen)
// from the embedded store's row seeds (seeds/stored_row/, rows of a data file the app
// wrote): the same documents as the service sends them, in the message sequences it sends
// (a BatchGetDocuments answer, RunQuery answers, a Listen stream's registration, initial
// state, changes, an existence filter and a refusal).
//   fuzz_make_seeds <fuzz folder>

#include "fuzzsupport.h"

#include "docstore/firestore/wire.h"
#include "docstore/local/storedform.h"

#include <QDir>
#include <QFile>

using namespace zuvek;
using namespace zuvek::docstore;
using namespace zuvek::docstore::firestore;

namespace {

const Names names(QStringLiteral("demo-fuzz"), QStringLiteral("(default)"));
QString fuzzDir;

// Reads seeds/stored_row/<name>.json under the fuzz folder and parses it with the embedded store's
// row reader; a file that cannot be opened ends the run through fuzz::fail.
Map row(const QString &name)
{
    QFile f(fuzzDir + QStringLiteral("/seeds/stored_row/") + name + QStringLiteral(".json"));
    if (!f.open(QIODevice::ReadOnly))
        fuzz::fail(f.fileName() + QStringLiteral(": ") + f.errorString());
    return local::parseStored(name, f.readAll());
}

// Builds the wire document of a row: each field is converted by toProto into the fields map under
// the same key. Every seed document shares one create time, so only updatedSeconds tells documents
// apart.
v1::Document document(const QString &path, const Map &fields, qint64 updatedSeconds)
{
    v1::Document d;
    d.set_name(names.document(DocumentPath(path)));
    for (auto it = fields.cbegin(); it != fields.cend(); ++it)
        toProto(it.value(), &(*d.mutable_fields())[it.key().toStdString()]);
    d.mutable_create_time()->set_seconds(1797350000);
    d.mutable_update_time()->set_seconds(updatedSeconds);
    return d;
}

// A seed file is the byte `first` followed by each message, framed by fuzz::frame, in the given
// order. The folder is created first, and truncation replaces any earlier seed of the same name.
void write(const QString &harness, const QString &name, char first, const std::vector<std::string> &messages)
{
    QByteArray out(1, first);
    for (const std::string &m : messages)
        out += fuzz::frame(m);
    QDir().mkpath(fuzzDir + QStringLiteral("/seeds/") + harness);
    QFile f(fuzzDir + QStringLiteral("/seeds/") + harness + QLatin1Char('/') + name);
    // A short write is reported like a failed open, so a seed that lost part of its messages does
    // not pass unnoticed.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(out) != out.size())
        fuzz::fail(f.fileName() + QStringLiteral(": ") + f.errorString());
}

template<typename M>
std::string bytes(const M &m)
{
    return m.SerializeAsString();
}

// Read time and resume token are set only when nonzero or non-empty. For example,
// targetChange(CURRENT, {1}, 0, "token-1") carries target 1 and the token but no read time.
v1::ListenResponse targetChange(v1::TargetChange::TargetChangeType type, std::vector<int> ids, qint64 readSeconds = 0,
                                const std::string &token = {})
{
    v1::ListenResponse m;
    auto *c = m.mutable_target_change();
    c->set_target_change_type(type);
    for (int id : ids)
        c->add_target_ids(id);
    if (readSeconds)
        c->mutable_read_time()->set_seconds(readSeconds);
    if (!token.empty())
        c->set_resume_token(token);
    return m;
}

// Adds the document to `targets` and removes it from `removedFrom`. For example, change(c, {},
// {2}) names no target and removes c from target 2.
v1::ListenResponse change(const v1::Document &d, std::vector<int> targets, std::vector<int> removedFrom = {})
{
    v1::ListenResponse m;
    *m.mutable_document_change()->mutable_document() = d;
    for (int id : targets)
        m.mutable_document_change()->add_target_ids(id);
    for (int id : removedFrom)
        m.mutable_document_change()->add_removed_target_ids(id);
    return m;
}

} // namespace

int main(int argc, char **argv)
{
    // Takes exactly one argument, the fuzz folder; anything else prints the usage and exits with
    // 2.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FUZZ_FOLDER\n", argv[0]);
        return 2;
    }
    fuzzDir = QString::fromLocal8Bit(argv[1]);
    // All four rows are read before anything is written, so a missing row stops the run before any
    // seed file exists.
    const Map linked = row(QStringLiteral("device-linked"));
    const Map free = row(QStringLiteral("device-free"));
    const Map profile = row(QStringLiteral("profile-admin"));
    const Map notification = row(QStringLiteral("notification-invitation"));

    // BatchGetDocuments: one document found, or missing.
    {
        v1::BatchGetDocumentsResponse found;
        *found.mutable_found() = document(QStringLiteral("cihazlar/ZUVEK-1001"), linked, 1797354017);
        // This read time carries nanoseconds as well as seconds.
        found.mutable_read_time()->set_seconds(1797354030);
        found.mutable_read_time()->set_nanos(123456000);
        write(QStringLiteral("firestore_read"), QStringLiteral("batchget-found.bin"), 0, {bytes(found)});
        v1::BatchGetDocumentsResponse missing;
        missing.set_missing(names.document(DocumentPath(QStringLiteral("cihazlar/ZUVEK-9999"))));
        missing.mutable_read_time()->set_seconds(1797354030);
        write(QStringLiteral("firestore_read"), QStringLiteral("batchget-missing.bin"), 0, {bytes(missing)});
    }
    // RunQuery: the matching documents, then the read time alone (as the service ends a result).
    {
        std::vector<std::string> answers;
        // t is pre-incremented, so the three documents get update times 1797354018, 1797354019 and
        // 1797354020.
        qint64 t = 1797354017;
        for (const auto &[path, fields] : {std::pair{QStringLiteral("cihazlar/ZUVEK-1001"), linked},
                                           std::pair{QStringLiteral("cihazlar/ZUVEK-1003"), free},
                                           std::pair{QStringLiteral("kullanicilar/u1/bildirimler/n1"), notification}}) {
            v1::RunQueryResponse r;
            *r.mutable_document() = document(path, fields, ++t);
            r.mutable_read_time()->set_seconds(1797354030);
            answers.push_back(bytes(r));
        }
        // A response with a read time and no document follows the last match.
        v1::RunQueryResponse end;
        end.mutable_read_time()->set_seconds(1797354030);
        answers.push_back(bytes(end));
        // This sequence is written with first byte 1; both batch-get seeds use 0.
        write(QStringLiteral("firestore_read"), QStringLiteral("runquery-devices.bin"), 1, answers);
    }

    // Listen: both targets acknowledged, their initial state, consistent; then changes.
    {
        // Document a is sent to both targets, b and c to target 2 only.
        const v1::Document a = document(QStringLiteral("items/a"), linked, 1797354017);
        const v1::Document b = document(QStringLiteral("items/b"), free, 1797354018);
        // profile is const, so the "durum" field is added to a copy.
        Map profileOnline = profile;
        profileOnline.insert(QStringLiteral("durum"), Value(QStringLiteral("online")));
        const v1::Document c = document(QStringLiteral("items/c"), profileOnline, 1797354019);
        // Both targets are added, then the three documents arrive, then each target is marked
        // current with its own token. A NO_CHANGE with a read time and no target ids closes the
        // sequence.
        std::vector<std::string> initial = {
            bytes(targetChange(v1::TargetChange::ADD, {1})),
            bytes(targetChange(v1::TargetChange::ADD, {2})),
            bytes(change(a, {1, 2})),
            bytes(change(b, {2})),
            bytes(change(c, {2})),
            bytes(targetChange(v1::TargetChange::CURRENT, {1}, 0, "token-1")),
            bytes(targetChange(v1::TargetChange::CURRENT, {2}, 0, "token-2")),
            bytes(targetChange(v1::TargetChange::NO_CHANGE, {}, 1797354020)),
        };
        // The same messages are written under first bytes 0 and 7; the byte also goes into the
        // file name.
        for (char shape : {0, 7})
            write(QStringLiteral("firestore_listen"), QStringLiteral("initial-state-shape%1.bin").arg(int(shape)), shape, initial);

        // The changes follow the complete initial sequence, so they apply to targets that already
        // hold documents.
        std::vector<std::string> changes = initial;
        Map switched = linked;
        // The nested "kontrol" map is copied, role_2 is set and the map is put back, so the new
        // version of a differs only in that field.
        Map relays = switched.value(QStringLiteral("kontrol")).toMap();
        relays.insert(QStringLiteral("role_2"), Value(true));
        switched.insert(QStringLiteral("kontrol"), Value(relays));
        changes.push_back(bytes(change(document(QStringLiteral("items/a"), switched, 1797354025), {1, 2})));
        // b is deleted from target 2 with its own read time.
        v1::ListenResponse deleted;
        deleted.mutable_document_delete()->set_document(b.name());
        deleted.mutable_document_delete()->add_removed_target_ids(2);
        deleted.mutable_document_delete()->mutable_read_time()->set_seconds(1797354026);
        changes.push_back(bytes(deleted));
        // c leaves target 2 without being deleted.
        changes.push_back(bytes(change(c, {}, {2})));
        changes.push_back(bytes(targetChange(v1::TargetChange::NO_CHANGE, {}, 1797354027)));
        // After the delete and the removal, target 2 holds only a, while the filter reports a
        // count of 3; a RESET of target 2 follows.
        v1::ListenResponse filter;
        filter.mutable_filter()->set_target_id(2);
        filter.mutable_filter()->set_count(3);
        changes.push_back(bytes(filter));
        changes.push_back(bytes(targetChange(v1::TargetChange::RESET, {2})));
        // arg(int(shape)) prints decimal, so the files are changes-shape0.bin, changes-shape3.bin
        // and changes-shape20.bin.
        for (char shape : {0, 3, 0x14})
            write(QStringLiteral("firestore_listen"), QStringLiteral("changes-shape%1.bin").arg(int(shape)), shape, changes);

        // The refusal is the initial sequence followed by a REMOVE of target 2 that carries a
        // cause with a code and a message.
        std::vector<std::string> refused = initial;
        v1::ListenResponse removal = targetChange(v1::TargetChange::REMOVE, {2});
        removal.mutable_target_change()->mutable_cause()->set_code(7);
        removal.mutable_target_change()->mutable_cause()->set_message("Missing or insufficient permissions.");
        refused.push_back(bytes(removal));
        write(QStringLiteral("firestore_listen"), QStringLiteral("refused.bin"), 0, refused);
    }
    return 0;
}
