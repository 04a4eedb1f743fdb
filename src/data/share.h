#pragma once
// Reading a device's shared-user entry (`cihazlar/{code}/paylasilan_kullanicilar/{uid}`)
// with the readers' defaults, and what a row of the shared users shows of it.

#include "docstore/snapshot.h"

namespace zuvek::data {

struct SharedUser {
    QString uid;    // the document id
    QString ad;     // `ad`; empty when absent, null or not a text
    QString email;  // `email`; empty when absent
    QString erisim; // `erisim`; "normal" when absent

    bool tamErisim() const;
    // The row's first line: the name, or the e-mail address when there is no name.
    QString title() const;
    bool operator==(const SharedUser &) const = default;
};

SharedUser readSharedUser(const docstore::DocumentSnapshot &share);

} // namespace zuvek::data
