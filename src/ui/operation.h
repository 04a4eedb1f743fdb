#pragma once
// One helper runs every controller operation. It answers "not set up" for a controller
// without its services and "busy" while another operation of it runs, sets the busy flag
// `yukleniyor`, checks the role where the operation needs it, turns a typed failure
// (docstore::StoreError, auth::AuthError) into the outcome `Hata` with the error's text,
// shows the outcome's message through the message route, logs one line, and clears the
// busy flag. A controller writes only the call to its data/ sequence and its outcome's
// cases.
//
// Outcomes follow one convention: an enum with `Kurulmadi` (no services) and `Hata` (a
// failure, its text shown where the screen shows one), `Mesgul` (another operation runs)
// where the operation has a busy flag, `Yetkisiz` (the role check said no) where it checks
// the role, and a message function `mesaj(O, ek)` in the outcome's namespace. Failures other than the typed ones are not caught: they reach
// the caller after the busy flag is cleared.
//
// Lifetimes: the controller may be destroyed while the operation waits (its screen
// closed). The body must not touch the controller after an await: it captures by value
// what it needs. `then` runs only while the controller still exists; the message is shown
// also after the controller is gone, through the long-lived route, unless the options say
// otherwise.

#include "ui/controller.h"
#include "ui/uilogging.h"

#include "auth/autherror.h"
#include "docstore/storeerror.h"

#include <QLoggingCategory>
#include <QMetaEnum>
#include <QPointer>
#include <qcorotask.h>
#include <optional>
#include <utility>

namespace zuvek::ui {

// An outcome with the text of the failure that caused it (empty otherwise).
template<typename O>
struct Outcome {
    Outcome(O v, QString e = {}) : value(v), error(std::move(e)) {}
    O value;
    QString error;
};

// The three answers of a role check.
struct RoleCheck {
    enum Answer { Yes, No, Unknown };
    Answer answer = No;
    QString error; // Unknown: why the role could not be read
};

// Is the signed-in user an administrator? No when nobody is signed in or the profile does
// not give the role; Unknown, with the error's text, when the profile could not be read.
QCoro::Task<RoleCheck> checkAdmin(docstore::DocumentStore &store, auth::AuthService &auth);

struct OperationOptions {
    const char *name = "operation";                         // for the log line
    const QLoggingCategory &(*category)() = &lcUi;         // the feature's category
    bool needsStore = true;
    bool needsAuth = true;
    bool busy = true;              // refuses while another operation runs, sets `yukleniyor`
    bool adminOnly = false;        // the signed-in user must be an administrator
    bool messageWhenGone = true;   // show the message also when the controller is gone
};

namespace detail {
void logOutcome(const OperationOptions &o, const char *outcome, const QString &error, bool failure);

// Clears the busy flag when the operation ends, also by an unexpected exception.
class BusyGuard {
public:
    BusyGuard(Controller *c, bool active) : c_(c), active_(active)
    {
        if (active_)
            c_->setYukleniyor(true);
    }
    ~BusyGuard()
    {
        if (active_ && c_)
            c_->setYukleniyor(false);
    }
    BusyGuard(const BusyGuard &) = delete;
    BusyGuard &operator=(const BusyGuard &) = delete;

private:
    QPointer<Controller> c_;
    bool active_;
};

template<typename O>
const char *key(O o)
{
    const char *k = QMetaEnum::fromType<O>().valueToKey(int(o));
    return k ? k : "?";
}
} // namespace detail

// Runs `body` (a callable returning QCoro::Task<Outcome<O>> or QCoro::Task<O>) as an
// operation of `c`; `then(const Outcome<O> &)` runs afterwards while `c` still exists.
template<typename O, typename Body, typename Then>
QCoro::Task<Outcome<O>> runOperation(Controller *c, OperationOptions options, Body body, Then then)
{
    if (!c->servisler() || (options.needsStore && !c->store()) || (options.needsAuth && !c->auth())) {
        detail::logOutcome(options, detail::key(O::Kurulmadi), {}, false);
        co_return Outcome<O>(O::Kurulmadi);
    }
    if constexpr (requires { O::Mesgul; }) {
        if (options.busy && c->yukleniyor())
            co_return Outcome<O>(O::Mesgul);
    }
    const QPointer<Controller> self(c);
    const QPointer<MesajYolu> route = c->mesajlar();
    std::optional<Outcome<O>> out;
    detail::BusyGuard guard(c, options.busy);
    try {
        if constexpr (requires { O::Yetkisiz; }) {
            if (options.adminOnly) {
                const RoleCheck role = co_await checkAdmin(*c->store(), *c->auth());
                if (role.answer == RoleCheck::No)
                    out.emplace(O::Yetkisiz);
                else if (role.answer == RoleCheck::Unknown)
                    out.emplace(O::Hata, role.error);
            }
        }
        if (!out)
            out.emplace(co_await body());
    } catch (const docstore::StoreError &e) {
        out.emplace(O::Hata, e.message().isEmpty() ? e.code() : e.message());
    } catch (const auth::AuthError &e) {
        out.emplace(O::Hata, e.message());
    }
    detail::logOutcome(options, detail::key(out->value), out->error, out->value == O::Hata);
    if (self || options.messageWhenGone)
        Controller::bildir(route, mesaj(out->value, out->error));
    if (self)
        then(std::as_const(*out));
    const Outcome<O> result = *out;
    co_return result;
}

template<typename O, typename Body>
QCoro::Task<Outcome<O>> runOperation(Controller *c, OperationOptions options, Body body)
{
    return runOperation<O>(c, std::move(options), std::move(body), [](const Outcome<O> &) {});
}

} // namespace zuvek::ui
