#pragma once
// The operations that write several documents, each step awaiting the one before.
// None is atomic but accepting an invitation (one commit): a failure leaves the earlier
// steps in place, and the readers' defaults absorb the shapes that can remain. Every store
// failure is thrown as docstore::StoreError, after which no further step runs.

#include "auth/authservice.h"
#include "auth/user.h"
#include "device.h"
#include "docstore/documentstore.h"
#include "relayeditor.h"

namespace zuvek::data {

using docstore::DocumentPath;
using docstore::DocumentSnapshot;
using docstore::DocumentStore;
using docstore::Map;

// ---- accounts and linking ------------------------------------------------------------

// Profile document written at sign-up: `ad`, `email`, `rol` = "user", creation time (merge).
QCoro::Task<> writeSignUpProfile(DocumentStore &store, QString uid, QString fullName, QString email);

enum class RegisterResult { Created, AlreadyExists, TooFewRelays, TooManyRelays };
// The checks of registerDevice without its write: Created means it would be created.
QCoro::Task<RegisterResult> checkRegistration(DocumentStore &store, QString code, int relayCount);
// Registers a free controller with its relays all off, named "Röle n" (nothing written when
// it exists, or when its relay count is below 1 or above maxRelays, the bounds
// parseRelayCount judges typed counts by).
QCoro::Task<RegisterResult> registerDevice(DocumentStore &store, QString code, QString type, int relayCount);
// The write that registers a controller checkRegistration let through (what registerDevice
// writes), for registering many at once in one batch.
docstore::Write registrationWrite(const QString &code, const QString &type, int relayCount);

struct LookupResult {
    enum Kind { NotFound, AlreadyLinked, Free } kind = NotFound;
    DocumentSnapshot device; // the device as read, for linking
};
QCoro::Task<LookupResult> lookupDevice(DocumentStore &store, QString code);

// Links a free device (as looked up) to `user`: device document, the user's link, then the
// user's profile (merge). The device's relays become exactly role_1..role_4, all off.
QCoro::Task<> linkDevice(DocumentStore &store, auth::User user, QString code, QString name, DocumentSnapshot lookedUp);

// ---- sharing --------------------------------------------------------------------------

// The invitation sentence: the sender's display name (or e-mail address), then
// ` sizi "<device name>" cihazına davet etti.`
QString invitationMessage(const auth::User &sender, const QString &deviceName);

enum class InviteResult {
    EmptyEmail,    // nothing typed; no database access
    Self,          // the sender's own address; no database access
    NotFound,      // no profile has exactly that (lower-cased) `email`
    AlreadyShared, // the invitee is already among the device's shared users; nothing written
    Sent,
};
// The checks of inviteUser that need no database: EmptyEmail for nothing typed (spaces
// count as nothing), Self for the sender's own address; nullopt when both pass.
std::optional<InviteResult> checkInvite(const auth::User &sender, const QString &typedEmail);
// Sends an invitation to the device `code` (the sender's name for it: `deviceName`) with the
// access level `access` ("tam" or "normal"). The typed address is trimmed and lower-cased
// before the profile query. `title` is the invitation title in the sender's language.
QCoro::Task<InviteResult> inviteUser(DocumentStore &store, auth::User sender, QString typedEmail, QString code,
                                     QString deviceName, QString access, QString title);

enum class AcceptResult {
    Accepted,
    OwnerKept,     // the user owns the device: the own link stays, only the invitation is answered
    Invalid,       // the notification names no device; nothing written
    NoLongerValid, // the device is gone, or its sender no longer has full access to it; nothing written
};
// Accepts an invitation (the notification as read, path included) for the signed-in `user`.
// The user's link, the device's shared-user entry and the invitation's answer (read,
// "kabul_edildi") go in one commit, all or nothing: the database takes the entries only
// together with that answer, so one invitation grants access once and a user taken off the
// device cannot write them back citing it. The link and the entry carry the invitation's id
// (`davet_id`), by which the database checks that the invitation offered them.
// First it checks what it can read: the device must exist and the sender (`gonderen_uid`)
// must still own it or share it as "tam". Where the sender's entry cannot be read (the
// cloud shows it only to the device's managers) the database judges it in the commit; see
// acceptanceRefused. A user who owns the device (the own link says so, or the device names
// them) keeps the own link and gets no entry: only the invitation is answered.
// Repeating it after a failure gives the same result.
QCoro::Task<AcceptResult> acceptInvitation(DocumentStore &store, auth::User user, DocumentSnapshot notification);
// Whether an acceptance that failed with `error` means the invitation can no longer be
// accepted: the database refused the commit (its rules found the offer gone) or a document
// of it is gone ("permission-denied", "not-found").
bool acceptanceRefused(const docstore::StoreError &error);
// Marks an invitation declined and read; nothing else changes.
QCoro::Task<> declineInvitation(DocumentStore &store, DocumentPath notification);
// Takes a shared user off a device: the device's shared-user entry, then the user's link.
QCoro::Task<> removeSharedUser(DocumentStore &store, QString code, QString uid);

// ---- devices --------------------------------------------------------------------------

// Whether a link document's fields say the user owns the device: `sahip_mi` true, absent or
// null. Any other value counts as shared, so an odd value never frees someone's device.
bool ownsLink(const Map &link);
// Removes a device from `uid`'s list, `link` being the link document's fields: deletes the
// link, then either frees the owned device (relays, names and shares stay) or deletes the
// user's own shared-user entry.
QCoro::Task<> removeDevice(DocumentStore &store, QString uid, QString code, Map link);
// Switches one relay (only that entry of `kontrol` changes).
QCoro::Task<> setRelay(DocumentStore &store, QString code, QString key, bool on);
// Switches every relay of `kontrol` (the map as last seen) in one write; false when the map
// is empty and nothing was written.
QCoro::Task<bool> setAllRelays(DocumentStore &store, QString code, Map kontrol, bool on);
// Saves a relay edit in one update: `role_isimleri` whole, `kontrol` only for the added
// (off) and removed (deleted) relays, so a relay switched meanwhile keeps its state.
QCoro::Task<> saveRelayEdit(DocumentStore &store, QString code, RelayEdit edit);
// Deletes a controller's document; shared-user entries and users' links stay.
QCoro::Task<> deleteDevice(DocumentStore &store, QString code);
// Names the account the relay controller itself signs in with (`denetleyici_uid`); that
// account may then read the device and report its `durum`. An empty `uid` removes the field.
// Fails (not-found) when the device does not exist.
QCoro::Task<> setControllerAccount(DocumentStore &store, QString code, QString uid);

// ---- user administration --------------------------------------------------------------

// Whether `uid`'s profile gives the administrator role (`rol` "admin"): what opens the
// administrators' tab, and what the embedded backend's administrator operations require.
QCoro::Task<bool> isAdmin(DocumentStore &store, QString uid);
// The administrator mark of the user list: only the boolean `isAdmin` true counts.
bool hasAdminFlag(const Map &profile);
// Flips the administrator role, writing `isAdmin` and `rol` together; returns the new state.
QCoro::Task<bool> toggleAdmin(DocumentStore &store, QString uid, bool currentlyAdmin);
// Records a new e-mail address in the profile (trimmed, letter case kept), then asks the
// account service to send a password-reset mail there. False when the trimmed text is empty
// and nothing was done. Throws StoreError or auth::AuthError.
QCoro::Task<bool> changeUserEmail(DocumentStore &store, auth::AuthService &auth, QString uid, QString typed);
// Deletes the profile document only: links, notifications, shares and the account stay.
QCoro::Task<> deleteUserProfile(DocumentStore &store, QString uid);

} // namespace zuvek::data
