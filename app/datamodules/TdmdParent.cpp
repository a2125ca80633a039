#include "datamodules/TdmdParent.h"

#include "DemoSetup.h"
#include "MainWindow.h"
#include "framework/cCustomKyxAppl.h"
#include "platform/ui/DialogService.h"
#include "framework/gui/EveryForm.h"
#include "platform/ui/WindowMessage.h"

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
}

TdmdParent::~TdmdParent()
{
    releaseSessionAdmin(this);
}

bool TdmdParent::login(bool /*allowCancel*/)
{
    TCustomKYXApplication* app = CustomKYXApplication;
    if (app == nullptr)
        return false;
    if (!CompanyOnFile(*app) && m_demo)
        SetUpDemoCompany(*app);
    if (!CompanyOnFile(*app)) {
        app->LogError(kNoCompany, QStringLiteral("TdmdParent.Login"));
        MessageDlg(kNoCompany, mtError, mbOK);
        return false;
    }
    PostToEveryForm(WM_SESSIONCHANGED);
    return true;
}

bool TdmdParent::overnight()
{
    TCustomKYXApplication* app = CustomKYXApplication;
    if (m_doingOvernight || app == nullptr)
        return true;
    m_doingOvernight = true;
    app->Log(ltDaily, mtInformation,
             QStringLiteral("Daily processing is not available in this version; nothing was processed."));
    const QDateTime now = QDateTime::currentDateTime();
    QDateTime next = app->GetDPT();
    while (next <= now)
        next = next.addDays(1);
    app->SetDPT(next);
    app->SetLDP(QDateTime(now.date(), QTime(0, 0)));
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
