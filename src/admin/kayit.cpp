#include "admin/kayit.h"

#include "data/paths.h"
#include "data/schema.h"
#include "data/sequences.h"

#include <QRegularExpression>

namespace zuvek::admin {

namespace {

// The relay count as the form reads it: the number, or 4 for text that is not a whole
// number. A number with too many digits for an integer is still a number, far out of range.
qlonglong roleSayisiOku(const QString &metin)
{
    const QString text = metin.trimmed();
    bool ok = false;
    const qlonglong n = text.toLongLong(&ok);
    if (ok)
        return n;
    static const QRegularExpression digits(QStringLiteral("^([+-]?)[0-9]+$"));
    const QRegularExpressionMatch m = digits.match(text);
    if (!m.hasMatch())
        return 4;
    return m.captured(1) == QLatin1String("-") ? 0 : qlonglong(data::maxRelays) + 1;
}

} // namespace

Denetim denetle(const QString &kod, const QString &tip, const QString &roleSayisi)
{
    Denetim d;
    d.form.kod = kod.trimmed().toUpper();
    d.form.tip = tip.trimmed();
    const qlonglong n = roleSayisiOku(roleSayisi);
    if (d.form.kod.isEmpty())
        d.sonuc = Sonuc::Kayit::KodBos;
    else if (!d.form.kod.startsWith(data::val::codePrefix))
        d.sonuc = Sonuc::Kayit::KodOnekYok;
    else if (!data::isDocumentId(d.form.kod))
        d.sonuc = Sonuc::Kayit::KodGecersiz;
    else if (d.form.tip.isEmpty())
        d.sonuc = Sonuc::Kayit::TipBos;
    else if (n <= 0)
        d.sonuc = Sonuc::Kayit::RoleAz;
    else if (n > data::maxRelays)
        d.sonuc = Sonuc::Kayit::RoleFazla;
    else
        d.form.roleSayisi = int(n);
    return d;
}

namespace {

QCoro::Task<Sonuc::Kayit> kayitSonucu(QCoro::Task<data::RegisterResult> islem, QString *hata)
{
    try {
        const data::RegisterResult r = co_await std::move(islem);
        switch (r) {
        case data::RegisterResult::Created:
            co_return Sonuc::Kayit::Eklendi;
        case data::RegisterResult::AlreadyExists:
            co_return Sonuc::Kayit::ZatenVar;
        case data::RegisterResult::TooManyRelays:
            co_return Sonuc::Kayit::RoleFazla;
        }
    } catch (const docstore::StoreError &e) {
        if (hata)
            *hata = e.message();
    }
    co_return Sonuc::Kayit::Hata;
}

} // namespace

QCoro::Task<Sonuc::Kayit> kaydet(docstore::DocumentStore &store, KayitFormu form, QString *hata)
{
    return kayitSonucu(data::registerDevice(store, form.kod, form.tip, form.roleSayisi), hata);
}

QCoro::Task<Sonuc::Kayit> kayitDenetle(docstore::DocumentStore &store, KayitFormu form, QString *hata)
{
    return kayitSonucu(data::checkRegistration(store, form.kod, form.roleSayisi), hata);
}

} // namespace zuvek::admin
