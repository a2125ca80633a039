// The default services of the deal import: settings from the application object, ZIP codes from the reference
// table, the imported-deal support over the transaction module.
#include "integration/ImportServices.h"

#include "Lib/ddv/uDMDDV.h"
#include "framework/cCompany.h"
#include "framework/cCustomKyxAppl.h"
#include "integration/udmdImport.h"
#include "platform/db/Dataset.h"
#include "platform/db/Session.h"
#include "processing/lookups/udmProcessImported.h"
#include "processing/records/udmProcess.h"

#include <QScopeGuard>
#include <optional>

namespace
{
// An empty path stays empty, since adding the slash would turn a folder that is not set into the
// root "/". "/data/imp" becomes "/data/imp/", and a path that already ends with a slash comes back
// as it is, so a second call does no harm.
QString withSlash(QString path)
{
    if (!path.isEmpty() && !path.endsWith(u'/'))
        path += u'/';
    return path;
}

} // namespace

namespace
{

// The import options of the program's settings.
void readImportOptionSettings(TCustomKYXApplication& app, TImportSettings& s)
{
    s.ImportExtension = app.GetImportExtension();
    // The one folder among these options; the slash lets a file name be appended to it directly.
    s.ImportDir = withSlash(app.GetImportDir());
    s.ImportFileSelect = app.GetImportFileSelect();
    s.DUQImportType = app.GetImportDUQType();
    s.DefaultImportedTransactionType = app.GetImportType();
    s.ImportXSLTFile = app.GetImportXSLTFile();
    s.ImportXMLFile = app.GetImportXMLFile();
    s.ImportXMLLogging = app.GetImportXMLLogging();
    s.ImportDialogSetting = app.GetImportDialogSetting();
    s.ImportDialogSelection = app.GetImportDialogSelection();
    s.ImportFlushAfter = app.GetImportFlushAfter();
    s.AdpFileKey = app.GetAdpFileKey();
    s.ReyScrambleConstant = app.GetReyScrambleConstant();
    s.DUQStateCode = app.GetDUQStateCode();
}

// Where the program, its data and its log are, and who runs it.
void readImportProgramSettings(TCustomKYXApplication& app, TImportSettings& s)
{
    s.ProgramPath = withSlash(app.AppPath());
    s.ActiveCompanyId = app.GetActiveCompanyId();
    s.RegProcType = int(app.GetRegProcType());
    s.UserId = app.GetUserId();
    s.ShowImportedRecords = app.ShowImportedRecords();
    s.ImportPath = app.ImportPath();
    s.DataRoot = app.ExePath();
    s.DataPath = app.DataPath();
    s.TblsPath = app.TblsPath();
    s.LogPath = app.LogPath();
    s.StateCode = app.StateCode();
    s.ProductVersion = app.GetProdVer();
}

// The open company's folder, codes and direct import options.
void readImportCompanySettings(TCustomKYXApplication& app, TImportSettings& s)
{
    // The pointer is used without a test: the caller must have asked HasCompany() first, as
    // ImportSettingsFromApplication does.
    TCompany* company = app.GetCompany();
    s.CompanyPath = withSlash(company->CompanyPath());
    // The host code has to be read before the lines below it, because every direct import option
    // is looked up by that code.
    s.CompanyXOQCode = company->XOQCode();
    s.CompanyDealerCode = company->DMVCode();
    s.DUQIMPDMS = app.GetDUQDMS(s.CompanyXOQCode);
    s.DirImpDefaultImportTransType = app.GetDirectImpDefaultImportTransType(s.CompanyXOQCode);
    s.DirImpDefaultImportBy = app.GetDirectImpDefaultImportBy(s.CompanyXOQCode);
    s.EnterpriseID = app.GetEnterpriseID(s.CompanyXOQCode);
    s.StoreID = app.GetStoreID(s.CompanyXOQCode);
    s.OdometerStatus = app.GetOdometer(s.CompanyXOQCode);
    s.CashPrice = app.GetCashPrice(s.CompanyXOQCode);
    s.TotalTrades = app.GetTotalTrades(s.CompanyXOQCode);
    s.Tax1Base = app.GetTax1Base(s.CompanyXOQCode);
    s.TotalTaxableFees = app.GetTotalTaxableFees(s.CompanyXOQCode);
}

} // namespace

TImportSettings ImportSettingsFromApplication(TCustomKYXApplication* app)
{
    TImportSettings s;
    if (app == nullptr)
        return s;
    readImportOptionSettings(*app, s);
    readImportProgramSettings(*app, s);
    // Without an open company its fields keep the defaults of TImportSettings: the codes stay
    // empty and switches such as OdometerStatus stay true.
    if (app->HasCompany())
        readImportCompanySettings(*app, s);
    return s;
}

// A missing data module, a VIN that does not decode and an exception from the decoder all give
// nullopt, so the caller has one case to handle.
std::optional<QStringList> TTableVehicleData::DecodeVin(const QString& vin)
{
    TdmDDV* const ddv = m_sharedData;
    if (ddv == nullptr)
        return std::nullopt;
    // The flag belongs to the shared data module, so its former value is put back by the guard on
    // every way out, the exception included. Left at true, it would also silence the module's
    // other users.
    const bool silent = ddv->SilentVinExp;
    ddv->SilentVinExp = true;
    const auto restore = qScopeGuard([ddv, silent] { ddv->SilentVinExp = silent; });
    QStringList values;
    try {
        if (!ddv->DoExplodeVIN(vin, values))
            return std::nullopt;
    } catch (const std::exception&) {
        return std::nullopt; // the deal keeps the vehicle as it came, as for a VIN that does not decode
    }
    return values;
}

// The ZIP code is bound as a parameter, not pasted into the SQL text. The state comes back trimmed
// and in capitals, so " pa " gives "PA"; a database error gives nullopt, which keeps it apart from
// the empty text of an unknown code.
std::optional<QString> TTableVehicleData::ZipState(const QString& zip)
{
    try {
        return m_session
            .SelectValue(QStringLiteral("select state from ZipCodes where zipcode = :zip"), {zip},
                         kyx::db::Session::dbTbls)
            .toString()
            .trimmed()
            .toUpper();
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// ---- imported-deal support: the transaction module's ----

namespace
{

// Adapts the transaction module to IImportedDeals. It owns neither the module nor the progress
// callback, so both must live at least as long as this object.
class TProcessImportedDeals : public IImportedDeals
{
public:
    TProcessImportedDeals(TdmProcess* process, const TImportProgress& progress)
        : m_process(process), m_progress(progress)
    {
    }

    // The leading "::" selects the free function; without it the method would call itself without
    // end.
    void GetDealInfo(kyx::db::Dataset& row) override { ::GetDealInfo(row); }

    int ValidateImported(QString& firstControl) override
    {
        // Without a transaction module nothing is validated: the count is 0 and firstControl keeps
        // its value.
        if (m_process == nullptr)
            return 0;
        TProcessImported pass(*m_process);
        // Read through the reference at each pass, so a callback set after this object was built
        // is still used.
        pass.Progress = m_progress;
        return pass.ValidateImported(firstControl);
    }

private:
    TdmProcess* m_process;
    const TImportProgress& m_progress; // the module's, which outlives this
};

} // namespace

// An implementation set in ImportedDeals comes first and is looked at on each call. Otherwise the
// default one is built at the first call and kept, with the Process() of that moment. The module
// keeps ownership, so the caller must not delete the result.
IImportedDeals* TdmCustomImport::Deals()
{
    if (ImportedDeals != nullptr)
        return ImportedDeals;
    if (!m_processDeals)
        m_processDeals = std::make_unique<TProcessImportedDeals>(Process(), ValidationProgress);
    return m_processDeals.get();
}
