#pragma once
// Paths of the documents and collections the app uses.

#include "docstore/path.h"
#include "schema.h"

namespace zuvek::data {

using docstore::CollectionPath;
using docstore::DocumentPath;

// Whether a user id or device code can name a document: typed or stored values with a
// "/" (or "." / "..") would otherwise address some other path.
inline bool isDocumentId(const QString &id)
{
    return !id.isEmpty() && !id.contains(QLatin1Char('/')) && id != QLatin1String(".") && id != QLatin1String("..");
}

inline CollectionPath usersCol() { return CollectionPath(col::kullanicilar); }
inline DocumentPath userDoc(const QString &uid) { return usersCol().document(uid); }
inline CollectionPath linksCol(const QString &uid) { return userDoc(uid).collection(col::cihazlarim); }
inline DocumentPath linkDoc(const QString &uid, const QString &code) { return linksCol(uid).document(code); }
inline CollectionPath notificationsCol(const QString &uid) { return userDoc(uid).collection(col::bildirimler); }
inline CollectionPath devicesCol() { return CollectionPath(col::cihazlar); }
inline DocumentPath deviceDoc(const QString &code) { return devicesCol().document(code); }
inline CollectionPath sharesCol(const QString &code) { return deviceDoc(code).collection(col::paylasilanKullanicilar); }
inline DocumentPath shareDoc(const QString &code, const QString &uid) { return sharesCol(code).document(uid); }

} // namespace zuvek::data
