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

void ShowDLDVWindow(int tag)
{
    if (dmProcess == nullptr)
        return;
    TDLDVInq window(dmProcess);
    window.Tag = tag;
    ExecModal(window);
}

} // namespace

void RegisterDldvActions(TdmdHub& hub)
{
    hub.SetCommand(QStringLiteral("actDLDVInq"), [] { ShowDLDVWindow(1); });
    hub.SetCommand(QStringLiteral("actSupport"), [] { ShowDLDVWindow(1); });
    hub.SetScreen(QStringLiteral("actInquiries"), [&hub]() -> QWidget* {
        if (dmProcess == nullptr)
            return nullptr;
        const TCompany* company = kyx::processing::company();
        const bool support = company != nullptr && company->CompanyType() == ctSupport;
        const bool amendRole = CustomKYXApplication != nullptr && CustomKYXApplication->GetUserRole() == u"EF";
        auto* screen = new TfrmDLDV_NMVTIS(dmProcess, support, amendRole);
        screen->RunNMVTIS = [&hub] { hub.makeCall(QStringLiteral("actNMVTISInq")); };
        return screen;
    });
}
