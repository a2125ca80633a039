#include "datamodules/TdmdParent.h"

#include "DemoSetup.h"
#include "admin/AdminProgram.h"
#include "admin/OvernightProgram.h"
#include "admin/gui/udlgOvernight.h"
#include "admin/gui/uAdminCommands.h"
#include "MainWindow.h"
#include "Lib/ddv/uDMDDV.h"
#include "framework/cCompany.h"
#include "framework/cCustomKyxAppl.h"
#include "platform/ui/DialogService.h"
#include "platform/pelkrin/WorkerWait.h"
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
    if (m_doingOvernight || app == nullptr || !app->HasCompany())
        return true;
    m_doingOvernight = true;
    const QDateTime now = QDateTime::currentDateTime();
    const TOvernight::LogLine log = [app](TLogType type, TMsgDlgType kind, const QString& line) {
        app->Log(type, kind, line);
    };
    TOvernightOutcome outcome;
    try {
        TProgramOvernightSteps steps(now);
        const TOvernightSettings settings = ProgramOvernightSettings(now);
        TOvernight pass(steps, nullptr, settings, log);
        QStringList names;
        for (const auto& [name, id] : app->Company()->GetCompanyNames())
            names << name;
        outcome = RunOvernightDialog(pass, names, TOvernight::HostStepEnabled(settings.Station), log, frmParent);
        StoreOvernightOutcome(outcome);
    } catch (const std::exception& e) {
        app->LogError(QString::fromUtf8(e.what()), QStringLiteral("Overnight"));
        outcome = {};
        outcome.Started = true;
    }
    resetCompanyDbPath();
    m_doingOvernight = false;
    // A pass that could not start (a window stayed open) is still due; the next tick tries again.
    return !outcome.Started || outcome.Ok;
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
