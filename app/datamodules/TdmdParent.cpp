#include "datamodules/TdmdParent.h"

#include "DemoSetup.h"
#include "admin/AdminProgram.h"
#include "admin/gui/uAdminCommands.h"
#include "MainWindow.h"
#include "Lib/ddv/uDMDDV.h"
#include "framework/cCustomKyxAppl.h"
#include "platform/ui/DialogService.h"
#include "platform/pelkrin/WorkerWait.h"
#include "framework/gui/EveryForm.h"
#include "platform/ui/WindowMessage.h"
#include "processing/upmAuthenticationWS.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace
{

const QString kNoCompany = QStringLiteral(
    "No company is set up on this workstation yet. Start the program with --demo to set up the demo company.");

bool CompanyOnFile(const TCustomKYXApplication& app)
{
    return app.GetActiveCompanyId() > 0 && !app.GetUserId().isEmpty();
}

} // namespace

TdmdParent::TdmdParent(bool demo, QObject* parent) : TDataModule(QStringLiteral("dmdParent"), parent), m_demo(demo)
{
    setSessionAdmin(this);
    // Backup, restore and rebuild close windows and datasets through what the program has.
    adminEnvironment() = ProgramAdminEnvironment();
}

TdmdParent::~TdmdParent()
{
    adminEnvironment() = {};
    releaseSessionAdmin(this);
}

bool TdmdParent::login(bool /*allowCancel*/)
{
    TCustomKYXApplication* app = CustomKYXApplication;
    if (app == nullptr)
        return false;
    if (!CompanyOnFile(*app) && m_demo) {
        SetUpDemoCompany(*app);
        resetCompanyDbPath();
    }
    if (!CompanyOnFile(*app)) {
        app->LogError(kNoCompany, QStringLiteral("TdmdParent.Login"));
        MessageDlg(kNoCompany, mtError, mbOK);
        return false;
    }
    // Each login makes a new VIN decoder facade: web decoding first, through the gateway.
    InstallVinWebService();
    kyx::setBusyIndicator([](bool busy) {
        if (busy)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    });
    if (dmDDV)
        dmDDV->InitializeVinExplosion();
    PostToEveryForm(WM_SESSIONCHANGED);
    return true;
}

void TdmdParent::resetCompanyDbPath()
{
    if (dmDDV != nullptr)
        dmDDV->ResetCompanyDBPath();
}

bool TdmdParent::overnight()
{
    TCustomKYXApplication* app = CustomKYXApplication;
    if (m_doingOvernight || app == nullptr)
        return true;
    m_doingOvernight = true;
    // No pass runs here, so neither the last processing date nor the next run time moves: they would tell the
    // next start, and the clerk, that the companies were processed. The pass stays due.
    app->Log(ltDaily, mtInformation,
             QStringLiteral("Daily processing is not available in this version; nothing was processed and the "
                            "pass stays due."));
    m_doingOvernight = false;
    return true;
}

bool TdmdParent::killAll(QWidget* except)
{
    if (frmParent == nullptr)
        return true;
    bool all = true;
    for (QMdiSubWindow* sub : frmParent->MdiArea()->subWindowList()) {
        if (sub->widget() == except || sub == except)
            continue;
        all = sub->close() && all;
    }
    return all;
}

void TdmdParent::displayTextFile(TLogType logType, bool allowClear)
{
    DisplayTextFileCommand(logType, allowClear, frmParent);
}
