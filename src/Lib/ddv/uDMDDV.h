#pragma once
// The shared data module (dmDDV): the three database connections, the master-data queries over the
// company, owner, lienholder, insurance-company and template tables with their validation engines, the
// validation scheme and lookup-list registry every engine shares, the SQL path macros, safe id drawing, the
// quick filter of the list and maintenance screens, edit masks, the currency text of the cent-valued company
// columns, the standard template and the copy services.
//
// Shared data: several workstations use the same folders, so an id is drawn inside the write transaction
// that stores the row (the highest stored id + 1, read while the write lock is held); nothing is counted in
// memory across transactions, and nothing follows the previous company after a company change.
#include "Lib/validation/CDVComboItems.h"
#include "Lib/validation/CDVEngine.h"
#include "Lib/validation/CDVScheme.h"
#include "Lib/validation/CDVSessionQueryRunner.h"
#include "Lib/encryption/CDVValidatedDataSet.h"
#include "Lib/ddv/uDMDDVHost.h"
#include "Lib/vehicle/uVEVorizovezod.h"
#include "framework/cDataModule.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <stdexcept>

namespace kyx::db {
class Dataset;
class Field;
class Session;
} // namespace kyx::db

// The operation was refused and the clerk has been told why; callers let it pass silently.
class EDDVAbort : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum TReplaceType { rrtParameter, rrtPath, rrtParamNPath };

// One of the program's image lists: its name, the size of its pictures, whether they are drawn transparent,
// and the pictures (resource or file paths) in index order. The windows that show them load the pictures.
struct TDDVImageList {
    QString Name;
    int Width = 16;
    int Height = 16;
    bool Transparent = false;
    QStringList Pictures;
    int Count() const { return int(Pictures.size()); }
};

// Shows the multi-selection dialog: both lists hold descriptions; true when the clerk accepted, with
// `selected` holding the chosen side. The program installs the dialog; without one GetMultiValue answers false.
using TMultiValueDialog =
    std::function<bool(const QString& title, QStringList& chooseFrom, QStringList& selected)>;

class TdmDataDictionary;

class TdmDDV : public TDataModule {
public:
    // The host over the application object app (std::logic_error without one) and the session it opened its data on.
    // dictionary: the one that checks a company's tables when the company becomes current (nullptr: nobody checks
    // them).
    TdmDDV(TCustomKYXApplication* app, TdmDataDictionary* dictionary, QObject* parent = nullptr);
    TdmDDV(std::unique_ptr<IDDVHost> host, kyx::db::Session* session, TdmDataDictionary* dictionary = nullptr,
           QObject* parent = nullptr);
    ~TdmDDV() override;

    kyx::db::Session& Session() const { return *m_session; }
    IDDVHost& Host() const { return *m_host; }

    // ---- connections
    // Points "dbCompany" at the current company's folder (or the data folder's "Company 1" when no company is
    // current); datasets open on it are closed first.
    void ResetCompanyDBPath();
    QString CompanyFolder() const;
    // The folder ResetCompanyDBPath points "dbCompany" at for that host.
    static QString CompanyFolderOf(const IDDVHost& host);

    // ---- path macros
    // rrtPath: the path macros ":TBLS:", ":DATA:" and ":COMPANY:" are left in the text for the database layer,
    // which binds each (any letter case) to the database open under that name when the statement runs, so no
    // folder text is put into SQL and a statement follows the company database after a company change. Every
    // rrtPath expansion raises the ActiveCompanyId setting to 1 when it is below 1.
    // rrtParameter: every occurrence of oldpattern (letter case ignored) becomes newpattern as an SQL text
    // literal (quotes doubled), never as raw SQL. rrtParamNPath: both.
    QString SQLStringReplace(const QString& aSQL, const QString& oldpattern, const QString& newpattern,
                             TReplaceType replaceType) const;
    // Expands the macros in the SQL of every query of the module (an open query whose text is already
    // expanded stays open).
    void FixDataModule(TDataModule* aDM) const;

    // ---- ids
    // The first column of the first row as an integer; 0 for no row, an empty or a non-numeric value.
    int MaxId(const QString& databaseName, const QString& sql) const;
    // The highest stored id + 1, read now. The id a new master row finally gets is drawn again when it is
    // stored (see DrawId).
    int NextOwner() const;
    int NextLien() const;
    int NextInsCo() const;
    int NextCompany() const;
    int NextDefault() const;
    // Runs `write` with a free id inside one write transaction: `wanted` when no stored row has it, else the
    // highest stored id + 1. Returns the id used. The write lock is held from the read to the commit.
    int DrawId(const QString& databaseName, const QString& table, int wanted,
               const std::function<void(int id)>& write);

    // ---- quick filter
    kyx::db::Field* GenericFilterField() const { return m_filterField; }
    void SetGenericFilterField(kyx::db::Field* field) { m_filterField = field; }
    QString GenericFilterText;
    bool SynchTableToQuery = true;
    // Rows whose filter field's text starts with GenericFilterText (case-sensitive); all rows without a
    // filter text or field. The text is compared as text, never run as SQL.
    void qryDefaultFilterRecord(kyx::db::Dataset& dataSet, bool& accept) const;
    // The same, but the text may occur anywhere; an error reading the field accepts the row.
    void GenericFilterData(kyx::db::Dataset& dataSet, bool& accept) const;

    // ---- masks and currency text
    // With name=type lines: "ZIP", "DATE" and "CURRENCY" masks on the named fields; without: every field
    // whose name holds "ZIP" gets the ZIP mask.
    static void FixDynamicFieldDefs(kyx::db::Dataset& dataSet, const QStringList* list = nullptr);
    // The text events of the cent-valued company columns (Name2, County, MaxPrice, CompM3, CompL1), set on
    // qryCompany's fields at every open: the stored text stays whole cents, only what is shown and typed is money.
    static const QStringList& CompanyCentColumns();
    // Whole cents shown as money ("$1,234.56"); null shows empty.
    void DollarGetText(kyx::db::Field& sender, QString& text, bool displayText) const;
    // Money typed ("$1,234.56", "19.99", "7") stored as whole cents; a negative or unreadable amount is
    // refused with InvalidValueError and the field keeps its value.
    void DollarSetText(kyx::db::Field& sender, const QString& text) const;

    // ---- templates, look-ups, copies
    // Makes sure the current company's template table holds "STANDARD DEFAULT" (nothing while qryDefault is
    // open).
    void AlwaysHaveDefault();
    QString decode(const QString& fieldval, const kyx::db::Dataset* dataSet) const;
    // SQL text from the INI file `filename` in the data root. With a key: that key's value in the section (not
    // expanded), or "Section or Key is not available". Without: the text after the first "=" of every line of
    // the section (the whole line when it has none), each followed by CR LF, path macros expanded.
    QString ReadiniSQL(const QString& filename, const QString& section, const QString& key = QString()) const;
    bool LookupHasValue(const QString& lookupName, const QString& value) const;
    bool GetMultiValue(QString& value, const QString& lookupDesc, const QString& lookupName, int maxEntries);
    static void SetMultiValueDialog(TMultiValueDialog dialog);
    void ReloadComboList(const QString& aQryName);
    // Copies owner `ownerKey` (a whole number, bound as a parameter) into the given fields (any may be null).
    // False for a key that is not a whole number or an owner that does not exist.
    bool CopyOwnerTo(const QVariant& ownerKey, kyx::db::Field* nameField, kyx::db::Field* addr1Field,
                     kyx::db::Field* addr2Field, kyx::db::Field* zipField, kyx::db::Field* cityField,
                     kyx::db::Field* stateField, kyx::db::Field* countyField, kyx::db::Field* idField,
                     kyx::db::Field* typeField, kyx::db::Field* dismantlerField);
    void CreateNewOwner(kyx::db::Field* nameField, kyx::db::Field* addr1Field, kyx::db::Field* addr2Field,
                        kyx::db::Field* zipField, kyx::db::Field* cityField, kyx::db::Field* stateField,
                        kyx::db::Field* countyField, kyx::db::Field* idField, kyx::db::Field* typeField,
                        kyx::db::Field* dismantlerField);
    bool CopyLienTo(const QVariant& lienKey, kyx::db::Field* nameField, kyx::db::Field* addr1Field,
                    kyx::db::Field* addr2Field, kyx::db::Field* zipField, kyx::db::Field* cityField,
                    kyx::db::Field* stateField);
    void CreateNewLien(kyx::db::Field* nameField, kyx::db::Field* addr1Field, kyx::db::Field* addr2Field,
                       kyx::db::Field* zipField, kyx::db::Field* cityField, kyx::db::Field* stateField);
    void CreateNewMake(const QString& newMake);
    // A change of the whole record (no field): a record pass of the engine. No events are pumped.
    void DoDataChange(TCDV* sender, kyx::db::Field* field) const;
    void FillNameValuePair(const QString& key, QStringList& list) const;
    void SetCompanyTypeData() {}
    // The company engine's map translation: with no map name, "R" for a value found in "CVFILRVS", else "O".
    void exCompanyMapTranslate(TCDV* sender, const QString& aMap, QString& aValue) const;

    // ---- ZIP and VIN explosion (uDMDDVExplode.cpp)
    // City names, state and county of a ZIP code (its first five characters); aState, when set on entry, limits
    // the rows to that state. CityIndex: the new position of the city that was first in aCity, or unchanged.
    void ExplodeZip(TCDV* Sender, const QString& aZip, QStringList& aCity, QString& aState, QString& aCounty,
                    int& CityIndex);
    void exCompanyZipExplosion(TCDV* Sender, const QString& aZip, QStringList& aCity, QString& aState,
                               QString& aCounty, int& CityIndex);
    // The decoded vehicle as name=value lines (Make, Year, Body, Fuel, VehicleType, VALID); true when the VIN
    // decoded completely.
    bool DoExplodeVIN(const QString& Value, QStringList& list);
    void ExplodeVIN(TCDV* Sender, const QString& aVIN, QStringList& aVinValueList);
    void exCompanyVINExplosion(TCDV* Sender, const QString& aVIN, QStringList& aVinValueList);
    bool CheckVIN(const QString& aVIN);
    // A new VIN decoder facade for the session, decoding through webService first (nullptr: local decoding only;
    // it outlives the facade).
    void InitializeVinExplosion(IVinWebService* webService);
    QString getVinExplosionPoweredBy() const;
    // The state's fuel code of the decoder's fuel value (lookup list "POLKMOTIVE"); empty when it has none.
    QString TranslateFuelCode(const QString& fuel) const;
    // True while the deal import runs: no warning dialog.
    bool SilentVinExp = false;
    // Whether an engine's record is a registration in transit to an owner outside the country; transaction
    // processing installs it (none: never).
    std::function<bool(TCDV* engine)> IsInTransitAndOutOfCountry;
    TVINExplosion VinTest;
    TXoqVINExplosion VinExploder;

    // ---- the module's objects
    TCDVScheme CDVScheme;
    // The lookup lists load when a list is first asked for (see TCDVComboItemList::SetQueryFileName).
    TCDVComboItemList CDVComboItems;
    TCDV exCompany, exOwner, exLien, exInsurance, exDefault, exGeneralGUI;
    // The company list with exCompany bound to it. The first call opens the list and binds the engine, not
    // the module's creation: nothing needs either before a screen asks. Until the dictionary has made the
    // company table there is nothing to open: that is logged, the list stays closed and the next call tries
    // again.
    TCDVQuery& CompanyQuery();
    std::unique_ptr<TCDVQuery> qryOwner, qryLien, qryInsCo, qryDefault;
    std::unique_ptr<kyx::db::Query> qryMake, qryZipExp, qryTbls, qryDropDown;
    // The image lists the windows take their pictures from: actions (ilMed), the main window's large and small
    // images (ilExtLarge, ilSmall), and the forms' layouts.
    TDDVImageList ilSmall{QStringLiteral("ilSmall"), 16, 16, false, {}};
    TDDVImageList ilMed{QStringLiteral("ilMed"), 32, 32, true, {}};
    TDDVImageList ilLarge{QStringLiteral("ilLarge"), 48, 48, true, {}};
    TDDVImageList ilExtLarge{QStringLiteral("ilExtLarge"), 64, 64, false, {}};
    TDDVImageList ilArrows{QStringLiteral("ilArrows"), 16, 16, false, {}};

private:
    struct Master; // a master query's table, update statements and insert state

    void OpenConnections();
    void CreateDatasets();
    void CreateMasterQueries();
    void CreatePlainQueries();
    void SetUpValidation();
    void SetUpSchemeColors();
    void SetUpEngines();
    void SetUpMaster(Master& master);
    void WireOwner();
    void WireLien();
    void WireInsCo();
    void WireDefault();
    void WireCompany();
    void InitNewCompany(kyx::db::Dataset& ds);
    void WireCompanyCentColumns(TCDVQuery& q);
    void WireCompanyPost(TCDVQuery& q);
    void WireCompanyDelete(TCDVQuery& q);
    void WireMake();
    void WireExplosions();
    void OpenZipQuery(const QString& zip, const QString& state);
    void ReadZipCities(QStringList& cities, int& cityIndex, QString& state, QString& county);
    void RefuseVin(const QString& vin, QStringList& list);
    // Whether the VIN failed because the local decoder has no VIN data on this workstation.
    bool VinDataMissing();
    QString DmvMakeCode(const QString& polkMake);
    QString StateBodyCode(const QString& polkBody);
    // After a post or a delete of a master query: the row is stored at once, with a free id when it is new.
    void GenericPostUpdate(Master& master);
    void MoveCompanyFolderAside(int id);
    void CancelPendingEdits();
    QVariant FieldText(kyx::db::Field* field) const;

    std::unique_ptr<TCDVQuery> qryCompany;
    std::unique_ptr<IDDVHost> m_host;
    kyx::db::Session* m_session;
    TdmDataDictionary* m_dictionary;
    CDVSessionQueryRunner m_runner;
    kyx::db::Field* m_filterField = nullptr;
    std::vector<std::unique_ptr<Master>> m_masters;
    kyx::db::UpdateSql m_updMake;
    bool m_applying = false;
    int m_deletingCompanyId = 0;
    std::unique_ptr<TActiveVinExplosion> m_vinExplosion;
    QString fLastValidatedVin;
    bool m_vinDataMissingSaid = false; // the clerk hears once per run that the VIN data are missing
};

// Takes the dataset back to browse mode, posting a pending edit; a failure is shown as "Error captured: "
// + its message and the edit is cancelled. Nothing is raised.
void CheckDBBrowseMode(kyx::db::Dataset& dataSet);
