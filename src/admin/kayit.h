#pragma once
// Registering one device: the checks of the registration form in their order, shared by the
// form, the bulk file and the command line, and the registration itself.

#include "admin/sonuclar.h"
#include "docstore/documentstore.h"

namespace zuvek::admin {

// What passed the checks: the code trimmed and upper-cased, the type trimmed (letter case
// kept), the relay count.
struct KayitFormu {
    QString kod;
    QString tip;
    int roleSayisi = 4;
};

struct Denetim {
    AdminSonuc::Kayit sonuc = AdminSonuc::Kayit::Eklendi; // Eklendi: every check passed
    KayitFormu form;
    bool gecti() const { return sonuc == AdminSonuc::Kayit::Eklendi; }
};

// The checks, in this order, stopping at the first that fails: code empty, code without
// the "ZUVEK-" prefix (both as data::readDeviceCode judges it), a code that cannot name a
// document, type empty, relay count too few or too many (as data::parseRelayCount reads
// it: text that is not a whole number counts as 4). No database access.
Denetim denetle(const QString &kod, const QString &tip, const QString &roleSayisi);

// Registers a checked form: reads the device document once, writes it when it does not
// exist. Returns Eklendi, ZatenVar, or Hata with the database's text in `hata`.
QCoro::Task<AdminSonuc::Kayit> kaydet(docstore::DocumentStore &store, KayitFormu form, QString *hata);
// The same answers without the write (a dry run): Eklendi means it would be registered.
QCoro::Task<AdminSonuc::Kayit> kayitDenetle(docstore::DocumentStore &store, KayitFormu form, QString *hata);

} // namespace zuvek::admin
