/*
 * Gives the hub two commands that open the verification window modally and one screen for
 * inquiries. The handlers follow the process link when they run, so a module made later is found
 * and an absent one opens nothing. The screen's mode is settled from the current company and the
 * clerk's role as it is created.
 */
#include "datamodules/HubDldv.h"

#include "framework/cCompany.h"
#include "framework/cCustomKyxAppl.h"
#include "platform/ui/DialogService.h"
#include "processing/host/ProcessContext.h"
#include "processing/records/udmProcess.h"
#include "screens/entry/ufrmDLDVInq.h"
#include "screens/entry/ufrmDLDV_NMVTIS.h"
#include "screens/udmdHub.h"

namespace
{

void ShowDLDVWindow(TdmProcess* process, int tag)
{
    if (process == nullptr)
        return;
    TDLDVInq window(process);
    window.Tag = tag;
    ExecModal(window);
}

} // namespace

void RegisterDldvActions(TdmdHub& hub, TCustomKYXApplication* app, const TServiceLink<TdmProcess>& process)
{
    hub.SetCommand(QStringLiteral("actDLDVInq"), [process] { ShowDLDVWindow(process.Get(), 1); });
    hub.SetCommand(QStringLiteral("actSupport"), [process] { ShowDLDVWindow(process.Get(), 1); });
    hub.SetScreen(QStringLiteral("actInquiries"), [&hub, app, process]() -> QWidget* {
        TdmProcess* module = process.Get();
        if (module == nullptr)
            return nullptr;
        const TCompany* company = kyx::processing::company(module->Application());
        const bool support = company != nullptr && company->CompanyType() == ctSupport;
        const bool amendRole = app != nullptr && app->GetUserRole() == u"EF";
        auto* screen = new TfrmDLDV_NMVTIS(module, support, amendRole);
        // Captures the hub by reference, so the hub has to outlive the screen.
        screen->RunNMVTIS = [&hub] { hub.makeCall(QStringLiteral("actNMVTISInq")); };
        return screen;
    });
}
