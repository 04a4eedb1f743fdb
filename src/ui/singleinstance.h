#pragma once
// The one instance of a service that QML takes as a singleton: made by main() (or a test)
// and handed over with setInstance before QML first uses it. QML never makes a second one.

#include <QJSEngine>
#include <QPointer>

class QQmlEngine;

namespace zuvek::ui {

template<typename T>
class SingleInstance {
public:
    static void setInstance(T *instance) { slot() = instance; }
    static T *create(QQmlEngine *, QJSEngine *)
    {
        T *instance = slot();
        if (!instance)
            qFatal("%s::setInstance must run before QML uses it", T::staticMetaObject.className());
        QJSEngine::setObjectOwnership(instance, QJSEngine::CppOwnership);
        return instance;
    }

private:
    static QPointer<T> &slot()
    {
        static QPointer<T> instance;
        return instance;
    }
};

} // namespace zuvek::ui
