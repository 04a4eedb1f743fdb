#include "hareket.h"

#include <QMetaObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QVariant>

namespace zuvek::ui {

namespace {

bool inherits(const QObject *o, const char *className)
{
    for (const QMetaObject *m = o->metaObject(); m; m = m->superClass())
        if (qstrcmp(m->className(), className) == 0)
            return true;
    return false;
}

// The QML type's name where it has one ("PulsingDot_QMLTYPE_12" → "PulsingDot").
QString typeName(const QObject *o)
{
    QString name = QString::fromLatin1(o->metaObject()->className());
    const qsizetype cut = name.indexOf(QLatin1String("_QML"));
    return cut > 0 ? name.left(cut) : name;
}

QString path(const QQuickItem *item)
{
    QStringList parts;
    for (const QQuickItem *i = item; i; i = i->parentItem())
        if (!i->objectName().isEmpty() || !i->parentItem())
            parts.prepend(i->objectName().isEmpty() ? typeName(i) : i->objectName());
    return typeName(item) + QStringLiteral(" in ") + parts.join(QLatin1Char('/'));
}

struct Walk {
    bool onlyHidden;
    QStringList found;

    void report(const QObject *what, const QQuickItem *item)
    {
        // A text field's cursor blinks while the field has the focus, also while a
        // selection hides it (the style's own timer): it counts as shown with its field.
        const QQuickItem *shown = item;
        if (item->parentItem() && item->parentItem()->property("cursorDelegate").isValid())
            shown = item->parentItem();
        if (!onlyHidden || !shown->isVisible())
            found << typeName(what) + QStringLiteral(" on ") + path(item);
    }

    // The objects an item holds that are not items: animations on its properties, timers,
    // and what those hold. Animations inside a group run with the group: only the outermost
    // one counts. An animation that runs once (a Behavior's move to a new value) ends by
    // itself; one that loops, like a repeating timer, goes on for as long as it is left.
    void objects(const QObject *holder, const QQuickItem *item)
    {
        for (const QObject *o : holder->children()) {
            if (qobject_cast<const QQuickItem *>(o))
                continue;
            if (inherits(o, "QQuickAbstractAnimation")) {
                if (o->property("running").toBool() && o->property("loops").toInt() != 1)
                    report(o, item);
                continue;
            }
            if (inherits(o, "QQmlTimer")) {
                if (o->property("running").toBool() && o->property("repeat").toBool())
                    report(o, item);
                continue;
            }
            objects(o, item);
        }
    }

    void items(const QQuickItem *item)
    {
        if (inherits(item, "QQuickBusyIndicator") && item->property("running").toBool())
            report(item, item);
        objects(item, item);
        for (const QQuickItem *child : item->childItems())
            items(child);
    }
};

QStringList walk(QQuickWindow *window, bool onlyHidden)
{
    Walk w{onlyHidden, {}};
    if (!window || !window->contentItem())
        return w.found;
    QQuickItem *root = window->contentItem();
    while (root->parentItem()) // the window's root: its content and its overlay
        root = root->parentItem();
    w.items(root);
    return w.found;
}

} // namespace

QStringList gizlideCalisanlar(QQuickWindow *window) { return walk(window, true); }

QStringList calisanlar(QQuickWindow *window) { return walk(window, false); }

} // namespace zuvek::ui
