#pragma once
// Look-ups over the reference tables registrations draw on, in the shared data folder: owners (Owner.db),
// private lienholders (Lien.db) and ZIP codes (ZipCity.db); and the display name of a registration that its
// before-post handlers store in NameDesc.
//
// Every value (names, ids, ZIP codes) is a bound parameter; table and column names come from the program and
// are refused when they are not plain names.
#include <QString>
#include <QStringList>

class TdmProcess;

namespace kyx::db
{
class Dataset;
}

// An owner or lienholder address; each field is cut to its width when set through SetField.
struct TAddressInfo {
    QString ID;              // owner customer id or lien code (13)
    QString Name;            // (45)
    QString Address;         // (30)
    QString City;            // (20)
    QString State;           // (2)
    QString Zip;             // (9)
    QString ExemptionNumber; // owners only (12)

    // Cuts every field to its width.
    void Fit();
};

enum TAddressType { atIdOwner, atNameOwner, atIdLien, atNameLien };

// The display name of the current registration row: the lessee's for a lease deal (Own1Type beginning with
// "L"), else owner 1's; a company ("C") by its last name alone, anyone else as "first middle last", trimmed
// (a missing middle name leaves two blanks, as stored names always have).
QString GetNameString(kyx::db::Dataset& ds);
// Stores a display name in the row's NameDesc, fitted to that column: the list shows and sorts by it, while the
// names it is built from stay whole in their own columns.
void StoreNameDesc(kyx::db::Dataset& ds, const QString& name);

// The look-ups run on the module's BaseQuery (data folder).
class TProcessLookups
{
public:
    explicit TProcessLookups(TdmProcess& module) : m_module(module) {}

    // Cities, state and county of a five-digit ZIP code; true when found. When not found, aState is the state
    // of some ZIP code with the same first two digits (a guess), if any.
    bool ZIPExplosion(const QString& ZIPCode, QStringList& CityList, QString& aState, QString& County);
    QString FindOwnerId(const QString& OwnerName);
    QString FindOwnerName(const QString& OwnerId);
    // ResultField of the first row whose SearchField equals SearchValue; empty when there is none.
    QString DoTableQuery(const QString& TableName, const QString& SearchField, const QString& SearchValue,
                         const QString& ResultField);
    void DoAddressTableQuery(const QString& TableName, const QString& SearchField, const QString& SearchValue,
                             TAddressInfo& AddrRec);
    // An owner or (private, when searched by name) lienholder by id or name.
    void FindAddressInfo(TAddressType AddressType, TAddressInfo& AddressInfo);
    // Stores the address as an owner (found by customer id, else a new one) through owners (nullptr: the shared
    // owner query, whose events number new rows). Nothing happens for an empty name.
    void UpdateOwnerInfo(const TAddressInfo& AddressInfo, kyx::db::Dataset* owners = nullptr);
    // Pick lists: private lienholders ("code", or "name (code)"), owners ("id|name" or "name|id").
    void BuildLienList(const QString& OrderByField, QStringList& List);
    void BuildCustNameList(const QString& OrderByField, QStringList& List);

private:
    // Runs sql with its bound values, calls row() for each row (until it returns false), closes the query.
    template <class F> void Each(const QString& sql, const QList<QVariant>& values, F&& row);
    void AddressQuery(const QString& TableName, const QString& condition, const QString& SearchValue,
                      TAddressInfo& AddrRec);

    TdmProcess& m_module;
};
