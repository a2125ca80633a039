#pragma once
// What the deal import needs from around it, each behind a small interface so the engine runs without a
// display and tests can stand in for the clerk:
//   TImportSettings       the settings and folders one import reads (from the application object by default)
//   IImportedDeals        the imported-deal support of the transaction module: the deal-kind columns of a row
//                         and the validation pass over freshly imported rows
//   IImportVehicleData    VIN decoding and the state of a ZIP code
//   IImportUi             the file picker, the import dialog and the progress window (the GUI hands one to
//                         the import module)
#include <QString>
#include <QStringList>
#include <optional>

namespace kyx::db
{
class Dataset;
class Session;
} // namespace kyx::db

class TImportSelection;
class TdmDDV;
class TCustomKYXApplication;

struct TImportSettings {
    // workstation settings
    QString ImportExtension;                     // the dealer-system file extension; empty: no import configured
    QString ImportDir;                           // folder of the dealer-system files
    bool ImportFileSelect = false;               // the clerk picks the files
    QString DUQImportType = QStringLiteral("F"); // "D": direct import
    QString DefaultImportedTransactionType;      // plate tag code of imported deals
    QString ImportXSLTFile;
    QString ImportXMLFile;          // the translator's map file (empty: the DMS files are XML)
    bool ImportXMLLogging = false;
    bool ImportDialogSetting = false;  // the pick list "Import Registration"
    QString ImportDialogSelection;     // its columns, the control first
    bool ImportFlushAfter = false;
    QString AdpFileKey;                // 34 hex digits
    int ReyScrambleConstant = 0;
    QString DUQStateCode = QStringLiteral("38");
    QString DirImpDefaultImportBy;
    QString ProgramPath;               // the program folder (DUQImport.ini), ending with "/"
    int ActiveCompanyId = 0;
    int RegProcType = 1;
    QString UserId;
    bool ShowImportedRecords = true; // product INI: show the pick list
    // folders (each ends with "/")
    QString ImportPath, DataPath, TblsPath, LogPath, CompanyPath;
    QString DataRoot; // where the plug-in calls keep their working folders
    // identity
    QString StateCode;
    QString ProductVersion;
    QString CompanyXOQCode;               // the company's host code (CMF)
    QString CompanyDealerCode;            // the company's DMV dealer code
    QString DUQIMPDMS;                    // the company's direct-import dealer system
    QString DirImpDefaultImportTransType; // the company's default transaction type on the direct road
    QString EnterpriseID, StoreID;        // the company's direct-import identity
    bool OdometerStatus = true, CashPrice = true, TotalTrades = true, Tax1Base = true, TotalTaxableFees = true;
};

// The settings of the running program (application object and current company); the defaults without one.
TImportSettings ImportSettingsFromApplication(TCustomKYXApplication* app);

class IImportedDeals
{
public:
    virtual ~IImportedDeals() = default;
    // Fills the deal-kind columns (status letter and text, plate tag code, lease flag) of a row in edit or
    // insert state from its deal type (VehColor).
    virtual void GetDealInfo(kyx::db::Dataset& row) = 0;
    // Runs the registration validation over every row whose status text is "Imported"; returns their number
    // and the first one's control number in firstControl (left alone when there is none).
    virtual int ValidateImported(QString& firstControl) = 0;
};

class IImportVehicleData
{
public:
    virtual ~IImportVehicleData() = default;
    // The decoded vehicle as name=value lines (Make, Year, Body, Fuel); nullopt when the VIN does not decode.
    virtual std::optional<QStringList> DecodeVin(const QString& vin) = 0;
    // The state of a ZIP code: empty when the ZIP table has no such code; nullopt when it cannot be looked up.
    virtual std::optional<QString> ZipState(const QString& zip) = 0;
};

// ZIP codes from the reference table ZipCodes of the session's reference database; VINs through the shared data
// module's VIN explosion, the one a VIN typed on the registration screen goes through (no VIN decodes while that
// module or its decoder is not there). The import decodes silently: the clerk is told of a bad VIN with the
// deal's other values, not by a warning per deal.
class TTableVehicleData : public IImportVehicleData
{
public:
    // sharedData: whose VIN explosion decodes (nullptr: no VIN decodes).
    TTableVehicleData(kyx::db::Session& session, TdmDDV* sharedData) : m_session(session), m_sharedData(sharedData) {}
    std::optional<QStringList> DecodeVin(const QString& vin) override;
    std::optional<QString> ZipState(const QString& zip) override;

private:
    kyx::db::Session& m_session;
    TdmDDV* m_sharedData;
};

class IImportUi
{
public:
    virtual ~IImportUi() = default;
    // The open-file dialog (multi-select); empty when cancelled.
    virtual QStringList PickFiles(const QString& startDir, const QString& defaultSuffix) = 0;
    // Shows the import dialog over the selection, modally.
    virtual void RunSelection(TImportSelection& selection) = 0;
    // The progress window "Importing..." (shown by the engine only above four deals).
    virtual void ProgressShow(int maximum) = 0;
    virtual void ProgressPosition(int position) = 0;
    virtual void ProgressHide() = 0;
};
