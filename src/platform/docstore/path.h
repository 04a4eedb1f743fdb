#pragma once
// Document and collection paths: "cihazlar/ZUVEK-1" is a document,
// "cihazlar/ZUVEK-1/paylasilan_kullanicilar" a (sub)collection.

#include <QString>
#include <QStringList>

namespace zuvek::docstore {

class CollectionPath;

class DocumentPath {
public:
    DocumentPath() = default;
    // Throws StoreError("invalid-argument") for an odd or empty segment list.
    explicit DocumentPath(const QString &path);
    static bool isValid(const QString &path);

    QString id() const { return segments_.last(); }
    CollectionPath parent() const;
    // The subcollection `name` (one segment: throws StoreError("invalid-argument") for an
    // empty name, "." or "..", or one with a "/").
    CollectionPath collection(const QString &name) const;
    const QStringList &segments() const { return segments_; }
    QString toString() const { return segments_.join(QLatin1Char('/')); }
    bool isEmpty() const { return segments_.isEmpty(); }

    bool operator==(const DocumentPath &) const = default;
    // The cloud database's order of document names: segment by segment, each by its UTF-8 bytes.
    bool operator<(const DocumentPath &o) const;

private:
    QStringList segments_;
};

class CollectionPath {
public:
    CollectionPath() = default;
    // Throws StoreError("invalid-argument") for an even or empty segment list.
    explicit CollectionPath(const QString &path);
    static bool isValid(const QString &path);

    QString id() const { return segments_.last(); }
    // The document `id` of this collection (one segment: throws StoreError("invalid-argument")
    // for an empty id, "." or "..", or one with a "/").
    DocumentPath document(const QString &id) const;
    const QStringList &segments() const { return segments_; }
    QString toString() const { return segments_.join(QLatin1Char('/')); }

    bool operator==(const CollectionPath &) const = default;

private:
    QStringList segments_;
};

} // namespace zuvek::docstore
