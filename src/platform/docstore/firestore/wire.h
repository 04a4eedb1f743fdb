#pragma once
// Conversions between the store's types and the Cloud Firestore v1 messages: values,
// resource names, field paths, writes (update masks, server-time transforms,
// preconditions) and structured queries.

#include "docstore/documentstore.h"
#include "docstore/query.h"

#include "google/firestore/v1/firestore.pb.h"

#include <grpcpp/support/status_code_enum.h>

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zuvek::docstore::firestore {

namespace v1 = ::google::firestore::v1;

// "projects/P/databases/D" and the names of documents and query parents below it.
class Names {
public:
    Names(const QString &projectId, const QString &databaseId);
    const std::string &database() const { return database_; }
    const std::string &documentsRoot() const { return root_; }
    std::string document(const DocumentPath &path) const;
    // The parent resource of a query on `collection` (the root, or the parent document).
    std::string queryParent(const CollectionPath &collection) const;
    // The path of a document name under this database; nullopt for anything else.
    std::optional<DocumentPath> pathOf(const std::string &name) const;

private:
    std::string database_;
    std::string root_; // database_ + "/documents"
};

// A field path as the service writes it: segments joined by dots, where a segment that is
// not a plain identifier ([A-Za-z_][A-Za-z_0-9]*) is quoted in backticks (with the backtick and the backslash
// escaped by a backslash).
QString encodeFieldPath(const FieldPath &path);

// A time from the service; one outside the range a Timestamp message may hold (years 1 to
// 9999, nanoseconds 0 to 999,999,999) throws StoreError("internal"): the message is unreadable.
Timestamp fromProto(const google::protobuf::Timestamp &t);
void toProto(Timestamp t, google::protobuf::Timestamp *out);

// Throws StoreError("invalid-argument") for a write sentinel.
void toProto(const Value &v, v1::Value *out);
Value fromProto(const v1::Value &v);
Map fromProto(const google::protobuf::Map<std::string, v1::Value> &fields);

// What a BatchGetDocuments call for one document answered: the document's fields when it
// was found, and the newest read time of the answers. Throws StoreError("internal") for a
// message it cannot read.
struct BatchGetResult {
    std::optional<Map> found;
    std::optional<Timestamp> readTime;
};
BatchGetResult readBatchGet(const std::vector<v1::BatchGetDocumentsResponse> &responses);

// What a RunQuery call answered: the documents under `names`' database by path (others are
// left out), and the newest read time (zero when none came). Throws StoreError("internal")
// for a message it cannot read.
struct RunQueryResult {
    std::map<QString, Map> documents;
    Timestamp readTime{0};
};
RunQueryResult readRunQuery(const Names &names, const std::vector<v1::RunQueryResponse> &responses);

// Whether `value` can be sent as the value of a (non-binary) request header: printable
// ASCII only. gRPC aborts the process on a call whose metadata breaks this rule.
bool isHeaderValue(const std::string &value);

// The routing headers every call to the database carries (the database's resource name).
std::vector<std::pair<std::string, std::string>> routingMetadata(const Names &names);

// The writes of the four kinds of write. The data has been validated by the caller (the
// same checks as the embedded store). Update carries the exists precondition.
v1::Write setWrite(const Names &names, const DocumentPath &path, const Map &data);
v1::Write mergeWrite(const Names &names, const DocumentPath &path, const Map &data);
v1::Write updateWrite(const Names &names, const DocumentPath &path, const FieldUpdates &updates);
v1::Write deleteWrite(const Names &names, const DocumentPath &path);

v1::StructuredQuery structuredQuery(const Query &query);

// The canonical name of a gRPC status code ("not-found", "permission-denied", ...).
QString statusCodeName(grpc::StatusCode code);

} // namespace zuvek::docstore::firestore
