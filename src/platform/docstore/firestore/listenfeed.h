#pragma once
// Hands a cloud store Listen messages as if its stream had received them: the fuzzing
// harness of the stream's handling drives the store this way (it has no service that would
// send arbitrary messages). Messages for targets the store has not been told about are
// ignored, as on the stream.

#include "docstore/firestore/firestorestore.h"

#include "google/firestore/v1/firestore.pb.h"

namespace zuvek::docstore::firestore {

struct ListenFeed {
    static void receive(FirestoreStore &store, const ::google::firestore::v1::ListenResponse &message);
};

} // namespace zuvek::docstore::firestore
