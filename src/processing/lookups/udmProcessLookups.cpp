/*
 * Looks up places by ZIP, names and addresses of owners and lienholders, builds pick lists, and
 * stores owner rows. The reads all pass through Each, which runs one statement at a time on the
 * module's shared BaseQuery and hands every row to a callback. Search values are bound as
 * parameters, whereas table and column names become part of the SQL text and are checked by
 * PlainName. UpdateOwnerInfo is the one writer and works on a separate dataset.
 */
#include "processing/lookups/udmProcessLookups.h"

#include "Lib/ddv/uDMDDV.h"
#include "platform/db/Dataset.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/SqlTranslator.h"
#include "processing/records/udmProcess.h"

#include <QRegularExpression>
#include <stdexcept>

using kyx::db::Dataset;
using kyx::db::Field;

namespace
{

// A column the table lacks reads as empty text, so callers cannot tell it from an empty value.
QString LookupText(Dataset& ds, const QString& name)
{
    Field* f = ds.FindField(name);
    return f != nullptr ? f->AsString() : QString();
}

// Table and column names are the program's own; anything but a plain name is a fault of the caller.
const QString& PlainName(const QString& name)
{
    // "Name" and "Lien.DB" pass; text with a space, quote or operator does not. The check matters
    // because these names are pasted into the statement and cannot be bound as parameters.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*(\\.[A-Za-z]+)?$"));
    if (!plain.match(name).hasMatch())
        throw std::invalid_argument("not a plain table or column name: " + name.toStdString());
    return name;
}

bool IsTable(const QString& table, const char* name)
{
    return table.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

} // namespace

// Longer text is cut without notice: an address of 34 characters loses its last four. AddressQuery
// applies this to its results, but UpdateOwnerInfo does not apply it before storing.
void TAddressInfo::Fit()
{
    ID.truncate(13);
    Name.truncate(45);
    Address.truncate(30);
    City.truncate(20);
    State.truncate(2);
    Zip.truncate(9);
    ExemptionNumber.truncate(12);
}

// Values are bound by position, so their order must match the parameters in the statement. The
// callback returns true to go on and false to stop. It must not start another lookup, because that
// would close and replace the query being walked.
template <class F> void TProcessLookups::Each(const QString& sql, const QList<QVariant>& values, F&& row)
{
    kyx::db::Query& q = *m_module.BaseQuery;
    q.Close();
    q.SetSQL(sql);
    for (int i = 0; i < values.size(); ++i)
        q.Params(i)->SetValue(values.at(i));
    try {
        q.Open();
        for (q.First(); !q.Eof(); q.Next()) {
            if (!row(q))
                break;
        }
    } catch (...) {
        // The shared query is closed before the error goes on, so the next lookup does not find it
        // open.
        q.Close();
        throw;
    }
    q.Close();
}

bool TProcessLookups::ZIPExplosion(const QString& ZIPCode, QStringList& CityList, QString& aState, QString& County)
{
    CityList.clear();
    aState.clear();
    County.clear();
    // The results are cleared before this test, so a code of the wrong length leaves them empty
    // instead of showing the previous place.
    if (ZIPCode.size() != 5)
        return false;
    Each(QStringLiteral("select * from ZipCity.db where ZipCode = :Zip"), {ZIPCode}, [&](Dataset& q) {
        // State and county come from the first row; further rows for the same ZIP only add their
        // cities.
        if (CityList.isEmpty()) {
            aState = LookupText(q, QStringLiteral("State"));
            County = LookupText(q, QStringLiteral("County"));
        }
        CityList << LookupText(q, QStringLiteral("City"));
        return true;
    });
    if (!CityList.isEmpty())
        return true;
    // With no exact match the state is taken from the first row that shares the leading two
    // characters: "19999" searches for "19%". The result is still false although aState may be
    // filled, and the city list and county stay empty.
    const QString prefix = kyx::db::EscapeLike(ZIPCode.left(2)) + u'%';
    Each(QStringLiteral("select * from ZipCity.db where ZipCode like :Prefix escape '\\'"), {prefix},
         [&](Dataset& q) {
             aState = LookupText(q, QStringLiteral("State"));
             return false;
         });
    return false;
}

QString TProcessLookups::FindOwnerId(const QString& OwnerName)
{
    return DoTableQuery(QStringLiteral("Owner.db"), QStringLiteral("Name"), OwnerName, QStringLiteral("Id"));
}

QString TProcessLookups::FindOwnerName(const QString& OwnerId)
{
    return DoTableQuery(QStringLiteral("Owner.db"), QStringLiteral("Id"), OwnerId, QStringLiteral("Name"));
}

QString TProcessLookups::DoTableQuery(const QString& TableName, const QString& SearchField,
                                      const QString& SearchValue, const QString& ResultField)
{
    QString result;
    const QString sql = QStringLiteral("select %1 from %2 where %3 = :Value")
                            .arg(PlainName(ResultField), PlainName(TableName), PlainName(SearchField));
    Each(sql, {SearchValue}, [&](Dataset& q) {
        result = LookupText(q, ResultField);
        // One row is enough. When several rows match, such as owners with the same name, the first
        // one delivered decides; no match gives empty text.
        return false;
    });
    return result;
}

void TProcessLookups::DoAddressTableQuery(const QString& TableName, const QString& SearchField,
                                          const QString& SearchValue, TAddressInfo& AddrRec)
{
    // The column is checked here because AddressQuery puts its condition into the SQL as it
    // stands. The table name is checked there.
    AddressQuery(TableName, PlainName(SearchField), SearchValue, AddrRec);
}

void TProcessLookups::AddressQuery(const QString& TableName, const QString& condition, const QString& SearchValue,
                                   TAddressInfo& AddrRec)
{
    const QString sql =
        QStringLiteral("select * from %1 where %2 = :Value").arg(PlainName(TableName), condition);
    bool found = false;
    // SearchValue may refer to a field of AddrRec itself, as it does from FindAddressInfo. The
    // value is copied into the parameter list before the callback overwrites the record, so the
    // search is not disturbed.
    Each(sql, {SearchValue}, [&](Dataset& q) {
        found = true;
        // Only these two tables supply an ID and settle the exemption number. For another table
        // both fields keep what the caller had in them.
        const bool owner = IsTable(TableName, "Owner.DB"), lien = IsTable(TableName, "Lien.DB");
        if (owner)
            AddrRec.ID = LookupText(q, QStringLiteral("CustomerId"));
        else if (lien)
            AddrRec.ID = LookupText(q, QStringLiteral("LienCode"));
        AddrRec.Name = LookupText(q, QStringLiteral("Name"));
        // Lienholders keep their street in Address1.
        AddrRec.Address = LookupText(q, q.FindField(QStringLiteral("Address")) != nullptr ? QStringLiteral("Address")
                                                                                      : QStringLiteral("Address1"));
        AddrRec.City = LookupText(q, QStringLiteral("City"));
        AddrRec.State = LookupText(q, QStringLiteral("State"));
        AddrRec.Zip = LookupText(q, QStringLiteral("Zip"));
        if (owner)
            AddrRec.ExemptionNumber = LookupText(q, QStringLiteral("ExemptionNumber"));
        else if (lien)
            AddrRec.ExemptionNumber.clear();
        return false;
    });
    // A failed search blanks the whole record, including the ID or name that was searched for; a
    // caller who needs that key must keep a copy.
    if (!found)
        AddrRec = TAddressInfo{};
    AddrRec.Fit();
}

void TProcessLookups::FindAddressInfo(TAddressType AddressType, TAddressInfo& AddressInfo)
{
    // The record is both input and output: the address type picks which of its fields is the key,
    // and the row found then replaces the contents.
    switch (AddressType) {
    case atIdOwner:
        return AddressQuery(QStringLiteral("Owner.DB"), QStringLiteral("CustomerId"), AddressInfo.ID, AddressInfo);
    case atNameOwner:
        return AddressQuery(QStringLiteral("Owner.DB"), QStringLiteral("Name"), AddressInfo.Name, AddressInfo);
    case atIdLien:
        return AddressQuery(QStringLiteral("Lien.DB"), QStringLiteral("LienCode"), AddressInfo.ID, AddressInfo);
    // The condition makes the statement read "where Private = 1 and Name = :Value", so the value
    // is still compared with Name. PlainName would reject such text, hence the direct call to
    // AddressQuery.
    case atNameLien:
        // A name search lists private lienholders only.
        return AddressQuery(QStringLiteral("Lien.DB"), QStringLiteral("Private = 1 and Name"), AddressInfo.Name,
                            AddressInfo);
    }
}

void TProcessLookups::UpdateOwnerInfo(const TAddressInfo& AddressInfo, Dataset* owners)
{
    if (AddressInfo.Name.isEmpty())
        return;
    // A dataset passed in takes precedence over the shared one. Having neither is an error, so
    // that the caller does not take the owner for stored.
    if (owners == nullptr && m_module.SharedData() != nullptr)
        owners = m_module.SharedData()->qryOwner.get();
    if (owners == nullptr)
        throw std::runtime_error("the owner table is not available; the owner is not stored");
    Dataset& q = *owners;
    q.Open();
    try {
        if (q.Locate(QStringLiteral("CustomerID"), AddressInfo.ID))
            q.Edit();
        else
            q.Append();
        const std::pair<const char*, const QString*> columns[] = {
            {"CustomerID", &AddressInfo.ID},     {"Name", &AddressInfo.Name}, {"Address", &AddressInfo.Address},
            {"City", &AddressInfo.City},         {"State", &AddressInfo.State}, {"Zip", &AddressInfo.Zip},
            {"ExemptionNumber", &AddressInfo.ExemptionNumber},
        };
        // All seven columns are written, empty ones too, so a blank field in AddressInfo erases
        // the stored value of an existing owner.
        for (const auto& [name, value] : columns)
            q.FieldByName(QString::fromLatin1(name))->SetAsString(*value);
        q.Post();
        // A query that caches its updates would drop the row at close.
        if (auto* cached = dynamic_cast<kyx::db::Query*>(&q); cached != nullptr && cached->CachedUpdates())
            cached->ApplyUpdates();
    } catch (...) {
        // The unfinished edit is dropped before closing, and the error is passed on. The dataset
        // ends up closed on success as well, even if the caller handed it over open.
        q.Cancel();
        q.Close();
        throw;
    }
    q.Close();
}

void TProcessLookups::BuildLienList(const QString& OrderByField, QStringList& List)
{
    List.clear();
    // Any text other than exactly "LienCode" sorts by name. The entries differ as well: the code
    // alone, "0123", or name and code, "First Bank (0123)".
    const bool byCode = OrderByField == QLatin1String("LienCode");
    const QString sql = QStringLiteral("select * from Lien.db where Private = 1\n") +
                        (byCode ? QStringLiteral("order by LienCode") : QStringLiteral("order by Name"));
    Each(sql, {}, [&](Dataset& q) {
        const QString code = LookupText(q, QStringLiteral("LienCode"));
        List << (byCode ? code : QStringLiteral("%1 (%2)").arg(LookupText(q, QStringLiteral("Name")), code));
        return true;
    });
}

void TProcessLookups::BuildCustNameList(const QString& OrderByField, QStringList& List)
{
    List.clear();
    const bool byId = OrderByField == QLatin1String("CustomerID");
    const QString sql = QStringLiteral("select * from owner.db ") +
                        (byId ? QStringLiteral("order by CustomerID") : QStringLiteral("order by Name,CustomerID"));
    Each(sql, {}, [&](Dataset& q) {
        const QString id = LookupText(q, QStringLiteral("CustomerId")), name = LookupText(q, QStringLiteral("Name"));
        // The sort key comes first in each entry: "17|Fleet" by ID, "Fleet|17" by name. Code that
        // takes an entry apart must know which order was requested.
        List << (byId ? QStringLiteral("%1|%2").arg(id, name) : QStringLiteral("%1|%2").arg(name, id));
        return true;
    });
}
