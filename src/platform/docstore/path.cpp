/*
 * Parses slash-separated paths into segments and checks them. Leading and trailing slashes are
 * trimmed, and every segment must be non-empty and neither "." nor "..". Document paths have an
 * even number of segments and collection paths an odd number, so parent(), collection() and
 * document() step between the two types. Ordering compares segment by segment with
 * compareDocumentIds.
 */
#include "path.h"
#include "query.h"
#include "storeerror.h"

namespace zuvek::docstore {

static QStringList splitPath(const QString &path)
{
    // Example: "/a/b/" becomes "a/b" and then [a, b]. "a//b" keeps an empty middle segment, and ""
    // splits into [""]; segmentsValid refuses both.
    QString trimmed = path;
    while (trimmed.startsWith(QLatin1Char('/'))) trimmed.remove(0, 1);
    while (trimmed.endsWith(QLatin1Char('/'))) trimmed.chop(1);
    return trimmed.split(QLatin1Char('/'));
}

static bool segmentsValid(const QStringList &s)
{
    for (const QString &seg : s)
        if (seg.isEmpty() || seg == QLatin1String(".") || seg == QLatin1String(".."))
            return false;
    return !s.isEmpty();
}

bool DocumentPath::isValid(const QString &path)
{
    const QStringList s = splitPath(path);
    // Example: "a/b" is a document path, while "a" and "a/b/c" are not.
    return segmentsValid(s) && s.size() % 2 == 0;
}

DocumentPath::DocumentPath(const QString &path) : segments_(splitPath(path))
{
    if (!segmentsValid(segments_) || segments_.size() % 2 != 0)
        throw StoreError(QStringLiteral("invalid-argument"),
                         QStringLiteral("\"%1\" is not a document path").arg(path));
}

bool DocumentPath::operator<(const DocumentPath &o) const
{
    // Equal leading segments fall through to the length test, so "a/b" orders before "a/b/c/d".
    const qsizetype n = std::min(segments_.size(), o.segments_.size());
    for (qsizetype i = 0; i < n; ++i)
        if (const int c = compareDocumentIds(segments_[i], o.segments_[i]))
            return c < 0;
    return segments_.size() < o.segments_.size();
}

CollectionPath DocumentPath::parent() const
{
    // Dropping the last segment turns a document path into its collection's path. Example:
    // "a/b/c/d" gives "a/b/c".
    return CollectionPath(segments_.mid(0, segments_.size() - 1).join(QLatin1Char('/')));
}

// One segment of a path: a document id or a collection name. A "/" would reach another
// path (or be trimmed away at the end), so it is refused rather than joined.
static void checkSegment(const QString &segment, const char *what)
{
    // Without this check a "/" inside a name would be split into more segments by the constructor,
    // and a trailing one would be trimmed away.
    if (segment.isEmpty() || segment.contains(QLatin1Char('/')) || segment == QLatin1String(".") || segment == QLatin1String(".."))
        throw StoreError(QStringLiteral("invalid-argument"),
                         QStringLiteral("\"%1\" is not a %2: it must not be empty, \".\" or \"..\", nor contain \"/\"")
                             .arg(segment, QLatin1String(what)));
}

CollectionPath DocumentPath::collection(const QString &name) const
{
    checkSegment(name, "collection name");
    // The joined string goes through the constructor, which checks the segment count again.
    return CollectionPath(toString() + QLatin1Char('/') + name);
}

bool CollectionPath::isValid(const QString &path)
{
    const QStringList s = splitPath(path);
    return segmentsValid(s) && s.size() % 2 == 1;
}

CollectionPath::CollectionPath(const QString &path) : segments_(splitPath(path))
{
    if (!segmentsValid(segments_) || segments_.size() % 2 != 1)
        throw StoreError(QStringLiteral("invalid-argument"),
                         QStringLiteral("\"%1\" is not a collection path").arg(path));
}

DocumentPath CollectionPath::document(const QString &id) const
{
    checkSegment(id, "document id");
    return DocumentPath(toString() + QLatin1Char('/') + id);
}

} // namespace zuvek::docstore
