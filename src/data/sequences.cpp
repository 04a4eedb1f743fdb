/*
 * Carries out the app's multi-document operations against a DocumentStore. Each coroutine builds
 * its maps or field updates before awaiting, then writes step by step, so an earlier write stays
 * if a later one throws. Reads gate the writes: registration checks relay bounds and existence,
 * and invitations check the invitee's profile and any existing share. Acceptance confirms the
 * device and the sender's access before a single commit. Relay switching and relay edits address
 * single `kontrol` entries by field path rather than replacing the map.
 */
#include "sequences.h"

#include "fields.h"
#include "link.h"
#include "notification.h"
#include "paths.h"
#include "share.h"

#include <algorithm>

namespace zuvek::data {

using docstore::Map;
using docstore::Value;

QCoro::Task<> writeSignUpProfile(DocumentStore &store, QString uid, QString fullName, QString email)
{
    // (Maps are built before co_await: GCC 12 miscompiles initializer lists inside it.)
    const Map profile{
        {f::ad, fullName},
        {f::email, email},
        {f::rol, val::user},
        {f::olusturmaTarihi, Value::serverTimestamp()},
    };
    // Merging leaves any other fields already in the profile in place.
    co_await store.setMerge(userDoc(uid), profile);
}

QCoro::Task<RegisterResult> checkRegistration(DocumentStore &store, QString code, int relayCount)
{
    // Bounds are checked before any read, so relayCount 0 returns TooFewRelays without touching
    // the database.
    if (relayCount < 1)
        co_return RegisterResult::TooFewRelays;
    if (relayCount > maxRelays)
        co_return RegisterResult::TooManyRelays;
    const DocumentSnapshot existing = co_await store.get(deviceDoc(code));
    // Existence alone decides: a document that exists is reported, whatever its fields.
    co_return existing.exists ? RegisterResult::AlreadyExists : RegisterResult::Created;
}

QCoro::Task<RegisterResult> registerDevice(DocumentStore &store, QString code, QString type, int relayCount)
{
    const RegisterResult check = co_await checkRegistration(store, code, relayCount);
    if (check != RegisterResult::Created)
        co_return check;
    // The same write that batch registration uses, so both produce the same device shape.
    const docstore::Write write = registrationWrite(code, type, relayCount);
    co_await store.set(write.path, write.data);
    co_return RegisterResult::Created;
}

docstore::Write registrationWrite(const QString &code, const QString &type, int relayCount)
{
    Map kontrol, names;
    // relayCount 3 gives role_1..role_3, all false, each with its default name.
    for (int i = 1; i <= relayCount; ++i) {
        kontrol.insert(relayKey(i), false);
        names.insert(relayKey(i), defaultRelayName(relayKey(i)));
    }
    // The owner fields start empty or null, the same shape removeDevice restores when it frees a
    // device.
    const Map device{
        {f::cihazTipi, type.trimmed()},
        {f::durum, val::offline},
        {f::kullaniciId, QString()},
        {f::cihazIsmi, QString()},
        {f::baglanmaTarihi, Value()},
        {f::olusturmaTarihi, Value::serverTimestamp()},
        {f::kontrol, kontrol},
        {f::roleIsimleri, names},
    };
    return docstore::Write::set(deviceDoc(code), device);
}

QCoro::Task<LookupResult> lookupDevice(DocumentStore &store, QString code)
{
    LookupResult result;
    result.device = co_await store.get(deviceDoc(code));
    // Missing is tested before taken; the snapshot is kept in every case so linkDevice can reuse
    // it.
    if (!result.device.exists)
        result.kind = LookupResult::NotFound;
    else if (!isFree(result.device))
        result.kind = LookupResult::AlreadyLinked;
    else
        result.kind = LookupResult::Free;
    co_return result;
}

QCoro::Task<> linkDevice(DocumentStore &store, auth::User user, QString code, QString name, DocumentSnapshot lookedUp)
{
    const QString trimmedName = name.trimmed();
    // `kontrol` is replaced whole, so relays registered beyond four, or switched on, end as
    // role_1..role_4 off. `role_isimleri` is not touched.
    Map fourRelaysOff;
    for (int i = 1; i <= 4; ++i)
        fourRelaysOff.insert(relayKey(i), false);
    const docstore::FieldUpdates linkUpdate{
        {{f::kullaniciId}, user.uid},
        {{f::cihazIsmi}, trimmedName},
        {{f::baglanmaTarihi}, Value::serverTimestamp()},
        {{f::durum}, val::offline},
        {{f::kontrol}, fourRelaysOff},
    };
    // Device first, then link, then profile: a failure after this update leaves the device taken
    // without the user's link.
    co_await store.update(deviceDoc(code), linkUpdate);
    // The type comes from the earlier lookup, not from a fresh read.
    const QString type = deviceType(lookedUp);
    const Map link{
        {f::cihazKod, code},
        {f::cihazIsmi, trimmedName},
        {f::cihazTipi, type},
        {f::sahipMi, true},
        {f::erisim, val::tam},
        {f::baglanmaTarihi, Value::serverTimestamp()},
    };
    co_await store.set(linkDoc(user.uid, code), link);
    const Map profile{
        {f::ad, user.displayName},
        {f::email, user.email},
    };
    // Merge refreshes the name and e-mail from the signed-in account and keeps the rest of the
    // profile.
    co_await store.setMerge(userDoc(user.uid), profile);
}

// ---- sharing --------------------------------------------------------------------------

QString invitationMessage(const auth::User &sender, const QString &deviceName)
{
    // An empty display name falls back to the e-mail address.
    const QString who = sender.displayName.isEmpty() ? sender.email : sender.displayName;
    return who + QStringLiteral(" sizi \"") + deviceName + QStringLiteral("\" cihazına davet etti.");
}

std::optional<InviteResult> checkInvite(const auth::User &sender, const QString &typedEmail)
{
    const QString email = typedEmail.trimmed().toLower();
    if (email.isEmpty())
        return InviteResult::EmptyEmail;
    if (email == sender.email.toLower())
        return InviteResult::Self;
    return std::nullopt;
}

QCoro::Task<InviteResult> inviteUser(DocumentStore &store, auth::User sender, QString typedEmail, QString code,
                                     QString deviceName, QString access, QString title)
{
    if (const std::optional<InviteResult> refused = checkInvite(sender, typedEmail))
        co_return *refused;
    // Recomputed the way checkInvite does it, since checkInvite returns only the refusal.
    const QString email = typedEmail.trimmed().toLower();

    docstore::Query byEmail(usersCol());
    // An exact match on the stored `email`; only the first matching profile's id is used.
    byEmail.whereEquals(f::email, email).limitTo(1);
    const docstore::QuerySnapshot found = co_await store.query(byEmail);
    if (found.documents.isEmpty())
        co_return InviteResult::NotFound;
    const QString invitee = found.documents.first().id();

    // Only an existing shared-user entry counts as already shared; pending invitations are not
    // looked at.
    const DocumentSnapshot share = co_await store.get(shareDoc(code, invitee));
    if (share.exists)
        co_return InviteResult::AlreadyShared;

    const DocumentSnapshot device = co_await store.get(deviceDoc(code));
    // The type goes into the notification, so acceptance can copy it into the link without reading
    // the device.
    const QString type = deviceType(device);
    const Map notification{
        {f::tip, val::cihazDaveti},
        {f::baslik, title},
        {f::mesaj, invitationMessage(sender, deviceName)},
        {f::cihazKod, code},
        {f::cihazIsmi, deviceName},
        {f::cihazTipi, type},
        {f::erisim, access},
        {f::gonderenUid, sender.uid},
        {f::gonderenEmail, sender.email},
        {f::okundu, false},
        {f::durum, val::bekliyor},
        {f::tarih, Value::serverTimestamp()},
    };
    // add lets the store choose the id; acceptInvitation later records that id as `davet_id`.
    co_await store.add(notificationsCol(invitee), notification);
    co_return InviteResult::Sent;
}

namespace {

// Whether `sender` still has full access to the device `code` (`device` as read): its owner,
// or a user it is shared with as "tam". nullopt when the sender's shared-user entry cannot be read here.
QCoro::Task<std::optional<bool>> senderHasFullAccess(DocumentStore &store, QString code, DocumentSnapshot device, QString sender)
{
    // A sender text that is not a document id cannot name an entry, so it counts as no access and
    // forms no path.
    if (!isDocumentId(sender))
        co_return false;
    // The owner is recognised from the device already read, with no extra read.
    if (textOr(device, f::kullaniciId, QString()) == sender)
        co_return true;
    std::optional<bool> full;
    try {
        const DocumentSnapshot entry = co_await store.get(shareDoc(code, sender));
        // A missing entry, or one without full access, gives false.
        full = entry.exists && readSharedUser(entry).tamErisim();
    } catch (const docstore::StoreError &e) {
        // Only permission-denied is absorbed. `full` stays empty so the commit's rules decide; any
        // other error propagates.
        if (e.code() != QLatin1String("permission-denied"))
            throw;
    }
    co_return full;
}

} // namespace

QCoro::Task<AcceptResult> acceptInvitation(DocumentStore &store, auth::User user, DocumentSnapshot notification)
{
    const Notification invitation = readNotification(notification);
    const QString code = invitation.kod;
    // Without a device code no path can be formed, so nothing is read or written.
    if (code.isEmpty())
        co_return AcceptResult::Invalid;
    // Only "tam" grants full access; a missing or unknown level gives the lesser one.
    const QString access = invitation.erisim == val::tam ? val::tam : val::normal;
    const docstore::FieldUpdates answered{
        {{f::okundu}, true},
        {{f::durum}, val::kabulEdildi},
    };

    // The device is read only when the own link does not show ownership; when the link proves it,
    // `device` stays default-constructed.
    const DocumentSnapshot own = co_await store.get(linkDoc(user.uid, code));
    bool owner = own.exists && ownsLink(own.data);
    DocumentSnapshot device;
    if (!owner) {
        device = co_await store.get(deviceDoc(code));
        // The empty-uid test keeps an empty uid from matching the empty `kullanici_id` of a free
        // device.
        owner = device.exists && !user.uid.isEmpty() && textOr(device, f::kullaniciId, QString()) == user.uid;
    }
    if (owner) {
        // An owner gets no shared-user entry; the invitation is still marked read and accepted.
        co_await store.update(notification.path, answered);
        co_return AcceptResult::OwnerKept;
    }
    // Reached only after the device read above, so `exists` reflects that read.
    if (!device.exists)
        co_return AcceptResult::NoLongerValid;
    const std::optional<bool> offered = co_await senderHasFullAccess(store, code, device, invitation.gonderen);
    // Only a definite false stops here. nullopt (entry unreadable) goes on and leaves the
    // judgement to the commit.
    if (offered == false)
        co_return AcceptResult::NoLongerValid;

    // The link's name and type come from the invitation, as the sender described the device.
    const Map link{
        {f::cihazKod, code},
        {f::cihazIsmi, invitation.cihazIsmi},
        {f::cihazTipi, invitation.cihazTipi},
        {f::erisim, access},
        {f::sahipMi, false},
        {f::baglanmaTarihi, Value::serverTimestamp()},
        {f::davetId, notification.id()},
    };
    const Map share{
        {f::uid, user.uid},
        {f::email, user.email},
        {f::ad, user.displayName.isEmpty() ? Value() : Value(user.displayName)},
        {f::erisim, access},
        {f::eklemeTarihi, Value::serverTimestamp()},
        {f::davetId, notification.id()},
    };
    const QList<docstore::Write> writes{
        docstore::Write::set(linkDoc(user.uid, code), link),
        docstore::Write::set(shareDoc(code, user.uid), share),
        docstore::Write::update(notification.path, answered),
    };
    // Link, entry and answer succeed or fail together, so a refusal by the rules writes none of
    // them.
    co_await store.commit(writes);
    co_return AcceptResult::Accepted;
}

bool acceptanceRefused(const docstore::StoreError &error)
{
    // Either code means the commit was refused or a document it names is gone; other codes are
    // treated as ordinary failures.
    return error.code() == QLatin1String("permission-denied") || error.code() == QLatin1String("not-found");
}

QCoro::Task<> declineInvitation(DocumentStore &store, DocumentPath notification)
{
    const docstore::FieldUpdates answered{
        {{f::okundu}, true},
        {{f::durum}, val::reddedildi},
    };
    co_await store.update(notification, answered);
}

QCoro::Task<> removeSharedUser(DocumentStore &store, QString code, QString uid)
{
    // The entry is removed first; the link removal below depends on a read that may be refused.
    co_await store.remove(shareDoc(code, uid));
    // The user may own the device by now (it was released and they linked it while their
    // old share was still there): an owner's link is never taken away here. Where the link
    // cannot be read (the cloud shows it only to its user) the database's rules refuse
    // that delete instead.
    bool ownerLink = false;
    try {
        const DocumentSnapshot link = co_await store.get(linkDoc(uid, code));
        ownerLink = link.exists && ownsLink(link.data);
    } catch (const docstore::StoreError &) {
    }
    if (!ownerLink)
        co_await store.remove(linkDoc(uid, code));
}

// ---- devices --------------------------------------------------------------------------

bool ownsLink(const Map &link)
{
    return readLink(link).sahip;
}

QCoro::Task<> removeDevice(DocumentStore &store, QString uid, QString code, Map link)
{
    // Ownership is judged from the link fields passed in, before the link is deleted.
    const bool owner = ownsLink(link);
    co_await store.remove(linkDoc(uid, code));
    if (owner) {
        // Freeing empties the owner fields only; `kontrol`, `role_isimleri` and `durum` stay.
        const docstore::FieldUpdates release{
            {{f::kullaniciId}, QString()},
            {{f::cihazIsmi}, QString()},
            {{f::baglanmaTarihi}, Value()},
        };
        co_await store.update(deviceDoc(code), release);
    } else {
        // A shared user removing the device also deletes their own entry under it.
        co_await store.remove(shareDoc(code, uid));
    }
}

QCoro::Task<> setRelay(DocumentStore &store, QString code, QString key, bool on)
{
    // The path {kontrol, key} updates one map entry, e.g. kontrol.role_2 = true, leaving the other
    // relays untouched.
    const docstore::FieldUpdates one{{{f::kontrol, key}, on}};
    co_await store.update(deviceDoc(code), one);
}

QCoro::Task<bool> setAllRelays(DocumentStore &store, QString code, Map kontrol, bool on)
{
    docstore::FieldUpdates all;
    // One entry per relay seen, not a whole-map write, so relays added elsewhere since the map was
    // read are not touched.
    for (auto it = kontrol.cbegin(); it != kontrol.cend(); ++it)
        all.append({docstore::FieldPath{f::kontrol, it.key()}, on});
    // An empty map yields no updates, so false is returned without a store call.
    if (all.isEmpty())
        co_return false;
    co_await store.update(deviceDoc(code), all);
    co_return true;
}

QCoro::Task<> saveRelayEdit(DocumentStore &store, QString code, RelayEdit edit)
{
    // Single map entries rather than the whole `kontrol`: the database applies them to the
    // map as it is at the moment of the write, so relays switched meanwhile keep their state.
    docstore::FieldUpdates updates;
    // Names are written whole, so renames, added names and dropped names all land in this one
    // field.
    updates.append({docstore::FieldPath{f::roleIsimleri}, edit.names});
    for (const QString &key : std::as_const(edit.added))
        updates.append({docstore::FieldPath{f::kontrol, key}, false});
    // Skipping keys also in `added` keeps at most one update per field path.
    for (const QString &key : std::as_const(edit.removed))
        if (!edit.added.contains(key))
            updates.append({docstore::FieldPath{f::kontrol, key}, Value::deleteField()});
    co_await store.update(deviceDoc(code), updates);
}

QCoro::Task<> deleteDevice(DocumentStore &store, QString code)
{
    co_await store.remove(deviceDoc(code));
}

QCoro::Task<> setControllerAccount(DocumentStore &store, QString code, QString uid)
{
    // deleteField removes `denetleyici_uid` rather than storing an empty id.
    const Value account = uid.isEmpty() ? Value::deleteField() : Value(uid);
    const docstore::FieldUpdates named{{{f::denetleyiciUid}, account}};
    co_await store.update(deviceDoc(code), named);
}

// ---- user administration --------------------------------------------------------------

QCoro::Task<bool> isAdmin(DocumentStore &store, QString uid)
{
    const DocumentSnapshot profile = co_await store.get(userDoc(uid));
    // A missing profile, or any `rol` other than "admin", gives false; `isAdmin` is not consulted
    // here.
    co_return profile.exists && profile.get(f::rol).toString() == val::admin;
}

bool hasAdminFlag(const Map &profile)
{
    // A value that is not a boolean, such as the text "true", counts as not admin.
    const Value flag = profile.value(f::isAdmin);
    return flag.isBool() && flag.toBool();
}

QCoro::Task<bool> toggleAdmin(DocumentStore &store, QString uid, bool currentlyAdmin)
{
    // Both fields are written together so they agree after the flip: currentlyAdmin true writes
    // false and "user".
    const docstore::FieldUpdates role{
        {{f::isAdmin}, !currentlyAdmin},
        {{f::rol}, currentlyAdmin ? val::user : val::admin},
    };
    co_await store.update(userDoc(uid), role);
    co_return !currentlyAdmin;
}

QCoro::Task<bool> changeUserEmail(DocumentStore &store, auth::AuthService &auth, QString uid, QString typed)
{
    // Only trimmed; letter case is kept, unlike the lower-cased address inviteUser queries with.
    const QString email = typed.trimmed();
    if (email.isEmpty())
        co_return false;
    const docstore::FieldUpdates record{{{f::email}, email}};
    co_await store.update(userDoc(uid), record);
    // The profile is updated first, so if the reset mail fails the new address stays recorded.
    co_await auth.sendPasswordResetEmail(email);
    co_return true;
}

QCoro::Task<> deleteUserProfile(DocumentStore &store, QString uid)
{
    co_await store.remove(userDoc(uid));
}

} // namespace zuvek::data
