#include "screens/entry/RegtJofSend.h"

#include "framework/cCustomKyxAppl.h"
#include "platform/db/Dataset.h"
#include "platform/db/Field.h"
#include "platform/ui/DesktopHandOver.h"
#include "platform/ui/DialogService.h"
#include "processing/webservice/JofDeal.h"
#include "processing/webservice/upmAuthenticationWS.h"


namespace
{

TJofDealContext DealContext(TCustomKYXApplication* app, IHostCredentials& credentials)
{
    TJofDealContext context;
    context.Link = JofLinkContextFromApplication(app, &credentials);
    if (app == nullptr)
        return context;
    try {
        context.OutputQueueProd = app->GetJOFOutputQueueProd();
        context.OutputQueueTest = app->GetJOFOutputQueueTest();
    } catch (const std::exception&) {
        // no workstation settings: the queues stay empty and the service says what it misses
    }
    // No dealer-system extensions are configured on this workstation: a marked deal finds no dealer system
    // and goes under the defaults.
    context.LoadDUQConfig = [app](const QString& cmf, const QString& dms, QString& enterpriseId, QString& storeId) {
        app->LoadDUQConfigData(cmf, dms, enterpriseId, storeId);
    };
    return context;
}

} // namespace

void SendRegtDealToJof(const kyx::db::Dataset& row, TCustomKYXApplication* app, TWebServiceGateway& webServices)
{
    // Each column as the screen shows it: enciphered owner columns through their get-text hook, in clear.
    const TJofColumn column = [&row](const QString& name) {
        const kyx::db::Field* field = row.FindField(name);
        if (field == nullptr || field->IsNull())
            return QString();
        return field->OnGetText ? field->Text() : field->AsString();
    };
    kyx::TJOFParams params = webServices.NewJOFParams();
    FillJofDealParams(params, DealContext(app, webServices.Credentials()), column);
    webServices.SendToJOFCall(params);
    const TJofDealOutcome outcome = JofDealOutcome(params);
    if (!outcome.Address.isEmpty()) {
        ShowPageOnDesktop(QStringLiteral("the deal's page"), outcome.Address);
        return;
    }
    if (!outcome.Information.isEmpty())
        MessageDlg(outcome.Information, mtInformation, mbOK);
    if (!outcome.Error.isEmpty())
        MessageDlg(outcome.Error, mtError, mbOK);
}
