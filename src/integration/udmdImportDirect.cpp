// The direct road of the deal-import module: deals by their deal or stock numbers through the web-service
// gateway, staged by the field map and copied into the registrations.
#include "integration/DUQDirectImport.h"
#include "integration/StagedImport.h"
#include "integration/udmdImport.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"
#include "platform/ui/DialogService.h"
#include "processing/records/udmdXoqProcess.h"

#include <QFile>
#include <QScopeGuard>

using namespace kyx::import;

TDUQImportParser TdmdImport::ReadDUQImportIni()
{
    QFile iniFile(Settings().ProgramPath + QStringLiteral("DUQImport.ini"));
    const QString iniText = iniFile.open(QIODevice::ReadOnly) ? QString::fromUtf8(iniFile.readAll()) : QString();
    TDUQImportParser parser(iniText);
    for (const QString& problem : parser.Problems())
        Log(problem);
    return parser;
}

bool TdmdImport::StageDirectRequest(const TDirectImportRequest& request, const TDUQImportParser& parser,
                                    std::function<void(int, int)> progress, QStringList& staged)
{
    const TImportSettings& s = Settings();
    TDealImportParams params;
    params.stateCode = s.DUQStateCode.isEmpty() ? QStringLiteral("38") : s.DUQStateCode;
    params.dealIdType = request.DealIdType();
    params.dealIds = request.Numbers();
    params.cmf = s.CompanyXOQCode;
    params.enterpriseId = s.EnterpriseID;
    params.storeId = s.StoreID;
    params.importDms = s.DUQIMPDMS;
    TDUQCompanyFlags flags{s.DUQIMPDMS, s.CashPrice, s.TotalTaxableFees, s.Tax1Base, s.TotalTrades};
    TDUQDirectImport direct(*tblRegtImport, DbSession(), params, parser, flags, s.OdometerStatus);
    direct.OnUpdateImportProgress = std::move(progress);
    direct.WebServices = WebServices;
    direct.NextReg = [this] { return NumberSource() != nullptr ? NumberSource()->NextStagedReg() : 0; };
    direct.Log = [this](const QString& line) { Log(line); };
    direct.ImportRun = m_importRun;
    direct.Inform = [](const QString& text) { MessageDlg(text, mtInformation, mbOK); };
    const bool ok = direct.PerformDUQImport();
    if (!ok && !direct.Failure.isEmpty())
        Log(QStringLiteral("Direct import failed: ") + direct.Failure);
    staged = direct.StagedControls;
    m_stagedThisRun << direct.StagedControls;
    return ok;
}

int TdmdImport::CopyDirectStaged(const QStringList& staged)
{
    QStringList imported = ImportDUQRecords(staged);
    imported.sort();
    for (const QString& control : imported)
        SelectedList << control + QStringLiteral("=FALSE");
    LastImported = imported;
    const int count = int(imported.size());
    if (count > 0)
        MessageDlg((count == 1 ? QStringLiteral("%1 deal imported successfully") : QStringLiteral("%1 deals imported successfully"))
                       .arg(count),
                   mtInformation, mbOK);
    return count;
}

int TdmdImport::ImportDUQ()
{
    RefreshSettings();
    LastImported.clear();
    m_importRun = NewImportRun();
    m_stagedThisRun.clear();
    IStagedImportUi* ui = StagedUi();
    if (ui == nullptr) {
        Log(QStringLiteral("Direct import: no window is available for the request."));
        return 0;
    }
    const TDUQImportParser parser = ReadDUQImportIni();
    TDirectImportRequest request(Settings().DirImpDefaultImportBy);
    QStringList staged;
    const bool accepted = ui->RunDirectRequest(request, [&](std::function<void(int, int)> progress) {
        return StageDirectRequest(request, parser, std::move(progress), staged);
    });
    // Only the rows this request staged are copied: rows another road staged wait for their own pick.
    if (!accepted || staged.isEmpty())
        return 0;
    return CopyDirectStaged(staged);
}

QStringList TdmdImport::ImportDUQRecords(const QStringList& controls)
{
    QStringList imported;
    m_unstored.clear();
    m_storedElsewhere.clear();
    IStagedImportUi* ui = StagedUi();
    if (ui != nullptr)
        ui->CopyShow(int(controls.size()));
    const auto finish = qScopeGuard([&] {
        if (ui != nullptr)
            ui->CopyHide();
        if (Settings().ImportFlushAfter)
            FlushStaged(imported);
        tblRegtImport->Close();
    });
    for (int i = 0; i < controls.size(); ++i) {
        const QString& control = controls.at(i);
        if (ui != nullptr)
            ui->CopyStep(i + 1, int(controls.size()), control);
        if (CopyDirectRow(control))
            imported << control;
    }
    TellUnstored();
    return imported;
}

bool TdmdImport::CopyDirectRow(const QString& control)
{
    if (control.isEmpty())
        return false;
    // The row this run staged for the deal (one per deal: a deal the reply listed twice replaced its row).
    const QString run = m_stagedThisRun.contains(control) ? m_importRun : QString();
    if (!tblRegtImport->Active())
        tblRegtImport->Open();
    // Rows of the control that this run did not stage (another workstation's, an earlier request's) are not
    // this run's to copy or remove. This request's row taken up meanwhile while the registrations hold the deal:
    // another workstation, picking from the same staging table, stored it.
    const auto goneMeanwhile = [this, &control, &run] {
        if (!run.isEmpty() && ControlIn(QStringLiteral("Regt"), control))
            NoteStoredElsewhere(control);
        return false;
    };
    if (!(run.isEmpty() ? ControlIn(QStringLiteral("RegtImport"), control) : LocateStaged(control, run)))
        return goneMeanwhile();
    SaveStagedRow(control, run); // what became of the row: m_copy
    switch (m_copy) {
    case StagedCopy::Stored:
        return true;
    case StagedCopy::NoneStaged:
        return goneMeanwhile();
    case StagedCopy::StoredElsewhere:
        return false;
    case StagedCopy::Declined:
    case StagedCopy::Failed:
        break;
    }
    // The registration was kept as it is (the clerk's No, or it can no longer be replaced) or the copy failed:
    // nothing takes the row up again, so it leaves the staging table, and a request made again stages the deal
    // afresh.
    DropCopiedRow(control);
    return false;
}
