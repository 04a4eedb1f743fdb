#pragma once
// The base of the screens' controllers: the services handle and the busy flag. A
// controller's operations run through runOperation (ui/operation.h).

#include "ui/mesaj.h"
#include "ui/services.h"

#include <QObject>
#include <QPointer>

namespace zuvek::ui {

class Controller : public QObject {
    Q_OBJECT
    // Set once, from QML (`servisler: Services`) or by the C++ user.
    Q_PROPERTY(zuvek::ui::Services *servisler READ servisler WRITE setServisler NOTIFY servislerChanged)
    // An operation of this controller runs.
    Q_PROPERTY(bool yukleniyor READ yukleniyor NOTIFY yukleniyorChanged)
public:
    using QObject::QObject;

    Services *servisler() const { return servisler_; }
    void setServisler(Services *s);
    bool yukleniyor() const { return yukleniyor_; }
    void setYukleniyor(bool v);

    docstore::DocumentStore *store() const { return servisler_ ? servisler_->store() : nullptr; }
    auth::AuthService *auth() const { return servisler_ ? servisler_->auth() : nullptr; }
    MesajYolu *mesajlar() const { return servisler_ ? servisler_->mesajlar() : nullptr; }
    AppAyarlari *ayarlar() const { return servisler_ ? servisler_->ayarlar() : nullptr; }

    // Shows a message through `yol` (nothing without one); also safe after the controller
    // that took the route before an await is gone.
    static void bildir(const QPointer<MesajYolu> &yol, const Mesaj &m);

Q_SIGNALS:
    void servislerChanged();
    void yukleniyorChanged();

protected:
    // Runs after the handle changed (a controller hands the store to its lists here).
    virtual void servislerDegisti() {}
    // Shows a message through the route (nothing without one).
    void bildir(const Mesaj &m) const;

private:
    QPointer<Services> servisler_;
    bool yukleniyor_ = false;
};

} // namespace zuvek::ui
