// The default services of the deal import: settings from the application object, ZIP codes from the reference
// table, the imported-deal support over the transaction module, the registered user interface.
#include "integration/ImportServices.h"

#include "framework/cCompany.h"
#include "framework/cCustomKyxAppl.h"
#include "integration/udmdImport.h"
#include "platform/db/Dataset.h"
#include "platform/db/Session.h"
#include "platform/db/Transaction.h"
#include "processing/udmProcess.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <optional>

namespace
{
IImportUi* g_importUi = nullptr;

QString withSlash(QString path)
{
    if (!path.isEmpty() && !path.endsWith(u'/'))
        path += u'/';
    return path;
}

} // namespace

IImportUi* importUi()
{
    return g_importUi;
}

void setImportUi(IImportUi* ui)
{
    g_importUi = ui;
}

TImportSettings ImportSettingsFromApplication()
{
    TImportSettings s;
    TCustomKYXApplication* app = CustomKYXApplication;
    if (app == nullptr)
        return s;
    s.ImportExtension = app->GetImportExtension();
    s.ImportDir = withSlash(app->GetImportDir());
    s.ImportFileSelect = app->GetImportFileSelect();
    s.DUQImportType = app->GetImportDUQType();
    s.DefaultImportedTransactionType = app->GetImportType();
    s.ImportXSLTFile = app->GetImportXSLTFile();
    s.RegProcType = int(app->GetRegProcType());
    s.UserId = app->GetUserId();
    s.ShowImportedRecords = app->ShowImportedRecords();
    s.ImportPath = app->ImportPath();
    s.DataPath = app->DataPath();
    s.TblsPath = app->TblsPath();
    s.LogPath = app->LogPath();
    s.StateCode = app->StateCode();
    s.ProductVersion = app->GetProdVer();
    if (app->HasCompany()) {
        TCompany* company = app->GetCompany();
        s.CompanyPath = withSlash(company->CompanyPath());
        s.CompanyXOQCode = company->XOQCode();
        s.CompanyDealerCode = company->DMVCode();
        s.DUQIMPDMS = app->GetDUQDMS(s.CompanyXOQCode);
        s.DirImpDefaultImportTransType = app->GetDirectImpDefaultImportTransType(s.CompanyXOQCode);
    }
    return s;
}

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

// ---- imported-deal support over the transaction module ----

namespace
{

struct TDealInfoRule {
    QStringView dealType;
    bool rIncomplete;      // "J" RIncomplete, else "I" Incomplete
    QStringView plateTag;  // empty: unchanged
    bool tagOnlyWhenEmpty; // the tag is set only when the row has none
    int leaseChg1;         // 0 unchanged, 1 "N", 2 cleared
};

const TDealInfoRule kDealInfo[] = {
    {u"TR1", true, {}, false, 1},   {u"TR2", false, {}, false, 1},  {u"RO", true, u"S", true, 2},
    {u"TO", true, u"L", false, 1},  {u"NR", true, u"NR", false, 2}, {u"CT", true, u"MA", false, 2},
    {u"DT", true, u"LR", false, 1}, {u"ST", true, u"LS", false, 1}, {u"LM", true, {}, false, 2},
};

class TProcessImportedDeals : public IImportedDeals
{
public:
    void GetDealInfo(kyx::db::Dataset& row) override
    {
        const QString dealType = row.FieldByName(QStringLiteral("VehColor"))->AsString();
        for (const TDealInfoRule& rule : kDealInfo) {
            if (rule.dealType != dealType)
                continue;
            const TTransStatus status = rule.rIncomplete ? IS_RENTRY : IS_ENTRY;
            row.FieldByName(QStringLiteral("TransactionStatus"))->SetAsString(status.LetterString());
            row.FieldByName(QStringLiteral("TransStatDesc"))->SetAsString(status.TextString());
            kyx::db::Field* tag = row.FieldByName(QStringLiteral("PlateTagCode"));
            if (!rule.plateTag.isEmpty() && (!rule.tagOnlyWhenEmpty || tag->AsString().trimmed().isEmpty()))
                tag->SetAsString(rule.plateTag.toString());
            kyx::db::Field* lease = row.FieldByName(QStringLiteral("LeaseChg1"));
            if (rule.leaseChg1 == 1)
                lease->SetAsString(QStringLiteral("N"));
            else if (rule.leaseChg1 == 2)
                lease->Clear();
            return;
        }
    }

    int ValidateImported(QString& firstControl) override
    {
        if (dmProcess == nullptr)
            return 0;
        TCDVTable& table = *dmProcess->tblRegT;
        TCDV& engine = dmProcess->ddvRegT;
        const bool filtered = table.Filtered();
        const bool wasActive = engine.Active(), validateOnActive = engine.ValidateOnActive();
        // The pass runs the engine row by row; switching it on must not validate the row the cursor is on.
        engine.SetValidateOnActive(false);
        engine.SetActive(true);
        auto restore = qScopeGuard([&] {
            engine.SetActive(wasActive);
            engine.SetValidateOnActive(validateOnActive);
        });
        table.DisableControls();
        int count = 0;
        try {
            table.SetFiltered(false);
            if (table.Active())
                table.Refresh();
            else
                table.Open();
            // Rows are stored in short batches (durable at each commit), so other workstations wait little.
            std::optional<kyx::db::Transaction> batch;
            QElapsedTimer clock;
            int inBatch = 0;
            for (table.First(); !table.Eof(); table.Next()) {
                if (table.FieldByName(QStringLiteral("TransStatDesc"))->AsString() != IS_IMPORTED.TextString())
                    continue;
                if (!batch) {
                    batch.emplace(table.GetSession(), QStringLiteral("Validation of imported deals"));
                    clock.start();
                }
                table.Edit();
                if (count == 0)
                    firstControl = table.FieldByName(QStringLiteral("Control"))->AsString();
                dmProcess->ddvRegT.RecordValidations(false);
                table.Post();
                ++count;
                if (++inBatch >= 100 || clock.elapsed() >= 250) {
                    batch->Commit();
                    batch.reset();
                    inBatch = 0;
                }
            }
            if (batch)
                batch->Commit();
        } catch (...) {
            table.CheckBrowseMode();
            table.SetFiltered(filtered);
            table.EnableControls();
            throw;
        }
        table.SetFiltered(filtered);
        table.EnableControls();
        return count;
    }
};

} // namespace

IImportedDeals* TdmCustomImport::Deals()
{
    if (ImportedDeals != nullptr)
        return ImportedDeals;
    if (!m_processDeals)
        m_processDeals = std::make_unique<TProcessImportedDeals>();
    return m_processDeals.get();
}

TdmdXoqProcess* TdmCustomImport::NumberSource() const
{
    return Numbering != nullptr ? Numbering : dmdXoqProcess;
}
