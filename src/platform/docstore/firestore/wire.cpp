/*
 * Converts between the store's own types and the Cloud Firestore v1 protobuf messages: values and
 * times both ways, document resource names, field-path strings, the four kinds of write,
 * structured queries, and the answers of BatchGetDocuments and RunQuery. The write builders share
 * a pattern. Server-time sentinels are pulled out of the data and recorded as field paths,
 * putFields writes the remaining fields into the update document, and addServerTimes turns each
 * recorded path into a REQUEST_TIME transform. Faults surface as StoreError: "invalid-argument"
 * for a sentinel stored as a value, "internal" for a time out of range.
 */
#include "wire.h"

#include "docstore/mutations.h"
#include "docstore/storeerror.h"

#include <QUrl>

#include <algorithm>
#include <cmath>

namespace zuvek::docstore::firestore {

namespace {

StoreError invalid(const QString &message)
{
    return StoreError(QStringLiteral("invalid-argument"), message);
}

// QString::toStdString yields UTF-8, the encoding protobuf string fields carry.
std::string utf8(const QString &s)
{
    return s.toStdString();
}

// Decodes with an explicit length, so the whole std::string is read even past an embedded NUL
// byte.
QString qs(const std::string &s)
{
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

// An empty segment is not plain, so it is sent quoted as two backticks. A digit is allowed only
// after the first character: "a1" stays plain, "1a" is quoted. Any non-ASCII character also forces
// quoting.
bool isPlainSegment(const QString &s)
{
    if (s.isEmpty())
        return false;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        const bool letter = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            || c == QLatin1Char('_');
        const bool digit = c >= QLatin1Char('0') && c <= QLatin1Char('9');
        if (!letter && !(digit && i > 0))
            return false;
    }
    return true;
}

// Where the write sentinels of a value sit: server times become transforms, deletes
// become mask entries without a value.
struct Split {
    // Full paths from the document root, such as [a, b] for a sentinel at field b inside map a.
    QList<FieldPath> serverTimes;
};

// Copies `v` without its server-time sentinels (recording their paths).
Value stripServerTimes(const Value &v, const FieldPath &at, Split &split)
{
    // Only maps are walked; any other value, arrays included, is returned as it is. A map emptied
    // by stripping stays as an empty map: {a: {b: serverTime}} becomes {a: {}} with the path [a,
    // b] recorded.
    const Map *m = v.asMap();
    if (!m)
        return v;
    Map out;
    for (auto it = m->cbegin(); it != m->cend(); ++it) {
        FieldPath sub = at;
        sub.append(it.key());
        if (it.value().type() == Value::Type::ServerTimestamp)
            split.serverTimes.append(sub);
        else
            out.insert(it.key(), stripServerTimes(it.value(), sub, split));
    }
    return Value(out);
}

void putFields(const Map &m, v1::Document *doc)
{
    auto *fields = doc->mutable_fields();
    // operator[] creates each field entry in the protobuf map before toProto fills it in.
    for (auto it = m.cbegin(); it != m.cend(); ++it)
        toProto(it.value(), &(*fields)[utf8(it.key())]);
}

void addServerTimes(const QList<FieldPath> &paths, v1::Write &w)
{
    for (const FieldPath &p : paths) {
        // Transforms are added in the order the paths were recorded, one per sentinel.
        auto *t = w.add_update_transforms();
        t->set_field_path(utf8(encodeFieldPath(p)));
        t->set_set_to_server_value(v1::DocumentTransform::FieldTransform::REQUEST_TIME);
    }
}

// Document ids compare as UTF-8 bytes, as the service orders names.
} // namespace

Names::Names(const QString &projectId, const QString &databaseId)
    : database_(utf8(QStringLiteral("projects/%1/databases/%2").arg(projectId, databaseId))), root_(database_ + "/documents")
{
}

std::string Names::document(const DocumentPath &path) const
{
    // For example, the path "users/u1" becomes "projects/P/databases/D/documents/users/u1".
    return root_ + '/' + utf8(path.toString());
}

std::string Names::queryParent(const CollectionPath &collection) const
{
    const QStringList &segs = collection.segments();
    // A top-level collection such as "users" is queried under the documents root. "users/u1/posts"
    // is queried under the parent document, root + "/users/u1".
    if (segs.size() == 1)
        return root_;
    return root_ + '/' + utf8(segs.mid(0, segs.size() - 1).join(QLatin1Char('/')));
}

std::optional<DocumentPath> Names::pathOf(const std::string &name) const
{
    // Accepts only names that are strictly longer than the root plus a slash, start with the root
    // and have '/' right after it. This rejects the root itself, names from another database and
    // names such as ".../documentsX/...".
    if (name.size() <= root_.size() + 1 || name.compare(0, root_.size(), root_) != 0 || name[root_.size()] != '/')
        return std::nullopt;
    const QString rel = qs(name.substr(root_.size() + 1));
    if (!DocumentPath::isValid(rel))
        return std::nullopt;
    return DocumentPath(rel);
}

QString encodeFieldPath(const FieldPath &path)
{
    QStringList out;
    for (const QString &seg : path) {
        if (isPlainSegment(seg)) {
            out.append(seg);
            continue;
        }
        QString quoted = seg;
        // Backslashes are doubled before backticks are escaped, so the backslashes added for
        // backticks are not doubled again. The segment a`b becomes `a\`b`, and x.y becomes `x.y`,
        // which keeps its dot from splitting the path.
        quoted.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
        quoted.replace(QLatin1Char('`'), QLatin1String("\\`"));
        out.append(QLatin1Char('`') + quoted + QLatin1Char('`'));
    }
    return out.join(QLatin1Char('.'));
}

Timestamp fromProto(const google::protobuf::Timestamp &t)
{
    // 0001-01-01T00:00:00Z and 9999-12-31T23:59:59Z, the bounds of a Timestamp message.
    constexpr qint64 kMinSeconds = -62135596800;
    constexpr qint64 kMaxSeconds = 253402300799;
    if (t.seconds() < kMinSeconds || t.seconds() > kMaxSeconds || t.nanos() < 0 || t.nanos() > 999999999)
        throw StoreError(QStringLiteral("internal"),
                         QStringLiteral("the service sent a time out of range (%1 s, %2 ns)").arg(t.seconds()).arg(t.nanos()));
    // Nanoseconds are truncated to microseconds: 1999 ns gives 1 µs. A negative seconds value is
    // fine, because nanos are never negative here.
    return Timestamp{t.seconds() * 1000000 + t.nanos() / 1000};
}

void toProto(Timestamp t, google::protobuf::Timestamp *out)
{
    qint64 seconds = t.micros / 1000000;
    qint64 micros = t.micros % 1000000;
    // C++ division truncates toward zero, so a time before the epoch leaves a negative remainder.
    // For -1 µs, seconds 0 and micros -1 become seconds -1 and micros 999999, which gives
    // 999999000 nanos.
    if (micros < 0) {
        micros += 1000000;
        seconds -= 1;
    }
    out->set_seconds(seconds);
    out->set_nanos(int(micros * 1000));
}

void toProto(const Value &v, v1::Value *out)
{
    // Each case returns. Only the two sentinel types break out of the switch, and they reach the
    // throw below.
    switch (v.type()) {
    case Value::Type::Null: out->set_null_value(google::protobuf::NULL_VALUE); return;
    case Value::Type::Boolean: out->set_boolean_value(v.toBool()); return;
    case Value::Type::Integer: out->set_integer_value(v.toInteger()); return;
    case Value::Type::Double: out->set_double_value(v.toDouble()); return;
    case Value::Type::Timestamp: toProto(v.toTimestamp(), out->mutable_timestamp_value()); return;
    case Value::Type::String: out->set_string_value(utf8(v.toString())); return;
    case Value::Type::Bytes: {
        const QByteArray b = v.toBytes();
        out->set_bytes_value(std::string(b.constData(), size_t(b.size())));
        return;
    }
    case Value::Type::Map: {
        auto *fields = out->mutable_map_value()->mutable_fields();
        const Map *m = v.asMap();
        for (auto it = m->cbegin(); it != m->cend(); ++it)
            toProto(it.value(), &(*fields)[utf8(it.key())]);
        return;
    }
    case Value::Type::Array: {
        auto *values = out->mutable_array_value();
        for (const Value &e : v.toArray())
            toProto(e, values->add_values());
        return;
    }
    case Value::Type::ServerTimestamp:
    case Value::Type::Delete:
        break;
    }
    throw invalid(QStringLiteral("a write sentinel cannot be stored as a value"));
}

Value fromProto(const v1::Value &v)
{
    // Null, unset and any value type not listed here all come back as the default Value.
    switch (v.value_type_case()) {
    case v1::Value::kBooleanValue: return Value(v.boolean_value());
    case v1::Value::kIntegerValue: return Value(qint64(v.integer_value()));
    case v1::Value::kDoubleValue: return Value(v.double_value());
    case v1::Value::kTimestampValue: return Value(fromProto(v.timestamp_value()));
    case v1::Value::kStringValue: return Value(qs(v.string_value()));
    case v1::Value::kBytesValue: return Value(QByteArray(v.bytes_value().data(), qsizetype(v.bytes_value().size())));
    // A reference comes back as a plain string holding the full resource name, not as a document
    // path.
    case v1::Value::kReferenceValue: return Value(qs(v.reference_value()));
    case v1::Value::kArrayValue: {
        Array a;
        a.reserve(v.array_value().values_size());
        for (const v1::Value &e : v.array_value().values())
            a.append(fromProto(e));
        return Value(a);
    }
    case v1::Value::kMapValue: return Value(fromProto(v.map_value().fields()));
    case v1::Value::kNullValue:
    case v1::Value::VALUE_TYPE_NOT_SET:
        break;
    }
    return Value();
}

Map fromProto(const google::protobuf::Map<std::string, v1::Value> &fields)
{
    Map m;
    for (const auto &[key, value] : fields)
        m.insert(qs(key), fromProto(value));
    return m;
}

BatchGetResult readBatchGet(const std::vector<v1::BatchGetDocumentsResponse> &responses)
{
    BatchGetResult result;
    // Each response that carries a read time or a found document overwrites the earlier one, so
    // the last of each wins. When no response has found, the result's found stays empty.
    for (const v1::BatchGetDocumentsResponse &r : responses) {
        if (r.has_read_time())
            result.readTime = fromProto(r.read_time());
        if (r.has_found())
            result.found = fromProto(r.found().fields());
    }
    return result;
}

RunQueryResult readRunQuery(const Names &names, const std::vector<v1::RunQueryResponse> &responses)
{
    RunQueryResult result;
    for (const v1::RunQueryResponse &r : responses) {
        // Starts from zero and takes the largest time seen, so the result holds 0 when no response
        // carried a read time.
        if (r.has_read_time())
            result.readTime = std::max(result.readTime, fromProto(r.read_time()));
        if (!r.has_document())
            continue;
        // Documents whose names pathOf rejects are dropped. A later document with the same path
        // replaces an earlier one.
        if (const auto p = names.pathOf(r.document().name()))
            result.documents[p->toString()] = fromProto(r.document().fields());
    }
    return result;
}

bool isHeaderValue(const std::string &value)
{
    // Printable ASCII from space (0x20) to tilde (0x7e). An empty string passes.
    return std::all_of(value.begin(), value.end(), [](char c) { return c >= 0x20 && c <= 0x7e; });
}

std::vector<std::pair<std::string, std::string>> routingMetadata(const Names &names)
{
    const std::string database = names.database();
    // Percent-encoding turns each '/' of the database name into %2F inside the request-params
    // value.
    return {{"google-cloud-resource-prefix", database},
            {"x-goog-request-params", "database=" + QUrl::toPercentEncoding(qs(database)).toStdString()}};
}

v1::Write setWrite(const Names &names, const DocumentPath &path, const Map &data)
{
    // No update mask is set, so the service replaces the whole document with these fields. Server
    // times are added as transforms after them.
    v1::Write w;
    Split split;
    const Value stripped = stripServerTimes(Value(data), {}, split);
    w.mutable_update()->set_name(names.document(path));
    putFields(stripped.toMap(), w.mutable_update());
    addServerTimes(split.serverTimes, w);
    return w;
}

v1::Write mergeWrite(const Names &names, const DocumentPath &path, const Map &data)
{
    v1::Write w;
    w.mutable_update()->set_name(names.document(path));
    // Each leaf goes into the mask, except server-time leaves, which are sent as transforms only.
    // A Delete leaf enters the mask without a field value, so the service removes that field.
    const FieldUpdates leaves = mutation::mergeLeaves(data);
    Map fields;
    QList<FieldPath> serverTimes;
    for (const auto &[leaf, value] : leaves) {
        if (value.type() == Value::Type::ServerTimestamp) {
            serverTimes.append(leaf);
            continue;
        }
        w.mutable_update_mask()->add_field_paths(utf8(encodeFieldPath(leaf)));
        if (value.type() != Value::Type::Delete)
            mutation::setField(fields, leaf, value);
    }
    putFields(fields, w.mutable_update());
    if (!w.has_update_mask())
        w.mutable_update_mask(); // an empty mask: nothing but transforms is written
    addServerTimes(serverTimes, w);
    return w;
}

v1::Write updateWrite(const Names &names, const DocumentPath &path, const FieldUpdates &updates)
{
    v1::Write w;
    w.mutable_update()->set_name(names.document(path));
    // The mask is created even when no field path follows, so an update made only of server times
    // still sends an empty mask.
    w.mutable_update_mask();
    Map fields;
    Split split;
    for (const auto &[field, value] : updates) {
        if (value.type() == Value::Type::ServerTimestamp) {
            split.serverTimes.append(field);
            continue;
        }
        w.mutable_update_mask()->add_field_paths(utf8(encodeFieldPath(field)));
        if (value.type() != Value::Type::Delete)
            mutation::setField(fields, field, stripServerTimes(value, field, split));
    }
    putFields(fields, w.mutable_update());
    addServerTimes(split.serverTimes, w);
    w.mutable_current_document()->set_exists(true);
    return w;
}

v1::Write deleteWrite(const Names &names, const DocumentPath &path)
{
    v1::Write w;
    // No precondition is set.
    w.set_delete_(names.document(path));
    return w;
}


v1::StructuredQuery structuredQuery(const Query &q)
{
    v1::StructuredQuery sq;
    // Only the collection's last id goes into from. The parent resource comes separately from
    // Names::queryParent.
    sq.add_from()->set_collection_id(utf8(q.collection.id()));
    if (q.where) {
        const QString field = encodeFieldPath(q.where->field);
        const Value &value = q.where->value;
        // Null and NaN are sent as IS_NULL and IS_NAN unary filters; every other value is sent as
        // an EQUAL field filter.
        if (value.isNull() || (value.isDouble() && std::isnan(value.toDouble()))) {
            auto *u = sq.mutable_where()->mutable_unary_filter();
            u->mutable_field()->set_field_path(utf8(field));
            u->set_op(value.isNull() ? v1::StructuredQuery::UnaryFilter::IS_NULL : v1::StructuredQuery::UnaryFilter::IS_NAN);
        } else {
            auto *f = sq.mutable_where()->mutable_field_filter();
            f->mutable_field()->set_field_path(utf8(field));
            f->set_op(v1::StructuredQuery::FieldFilter::EQUAL);
            toProto(value, f->mutable_value());
        }
    }
    if (q.orderByDesc) {
        auto *o = sq.add_order_by();
        o->mutable_field()->set_field_path(utf8(encodeFieldPath(*q.orderByDesc)));
        o->set_direction(v1::StructuredQuery::DESCENDING);
        // Ties go by name in the direction of the last order, as the service does anyway.
        auto *byName = sq.add_order_by();
        byName->mutable_field()->set_field_path("__name__");
        byName->set_direction(v1::StructuredQuery::DESCENDING);
    }
    if (q.limit)
        sq.mutable_limit()->set_value(*q.limit);
    return sq;
}

QString statusCodeName(grpc::StatusCode code)
{
    switch (code) {
    case grpc::StatusCode::OK: return QStringLiteral("ok");
    case grpc::StatusCode::CANCELLED: return QStringLiteral("cancelled");
    case grpc::StatusCode::UNKNOWN: return QStringLiteral("unknown");
    case grpc::StatusCode::INVALID_ARGUMENT: return QStringLiteral("invalid-argument");
    case grpc::StatusCode::DEADLINE_EXCEEDED: return QStringLiteral("deadline-exceeded");
    case grpc::StatusCode::NOT_FOUND: return QStringLiteral("not-found");
    case grpc::StatusCode::ALREADY_EXISTS: return QStringLiteral("already-exists");
    case grpc::StatusCode::PERMISSION_DENIED: return QStringLiteral("permission-denied");
    case grpc::StatusCode::RESOURCE_EXHAUSTED: return QStringLiteral("resource-exhausted");
    case grpc::StatusCode::FAILED_PRECONDITION: return QStringLiteral("failed-precondition");
    case grpc::StatusCode::ABORTED: return QStringLiteral("aborted");
    case grpc::StatusCode::OUT_OF_RANGE: return QStringLiteral("out-of-range");
    case grpc::StatusCode::UNIMPLEMENTED: return QStringLiteral("unimplemented");
    case grpc::StatusCode::INTERNAL: return QStringLiteral("internal");
    case grpc::StatusCode::UNAVAILABLE: return QStringLiteral("unavailable");
    case grpc::StatusCode::DATA_LOSS: return QStringLiteral("data-loss");
    case grpc::StatusCode::UNAUTHENTICATED: return QStringLiteral("unauthenticated");
    // Codes not listed above are also named "unknown".
    default: return QStringLiteral("unknown");
    }
}

} // namespace zuvek::docstore::firestore
