#include "JofSignOn.h"

#include "framework/cCustomKyxAppl.h"
#include "platform/ui/DialogService.h"
#include "processing/webservice/upmAuthenticationWS.h"

#include <QDesktopServices>
#include <QUrl>

using kyx::TJOFParams;

void FillJofSignOnParams(TJOFParams& p, const TJofLinkContext& context, const QString& outputQueue)
{
    FillJofLinkParams(p, context, TJofLinkEntry{});
    p.FTransactionFields.clear();
    p.FReturnUnchangedDeals = QStringLiteral("True");
    p.FOutputQueueGid = outputQueue;
    p.FDirectJOF = true;
}

TJofSignOnOutcome JofSignOnOutcome(const TJOFParams& p)
{
    return JofAnswer(p);
}

TJofSignOn::TJofSignOn(TCustomKYXApplication* app, TWebServiceGateway& webServices)
    : Send([&webServices](TJOFParams& p) { webServices.SendToJOFCall(p); }),
      NewParams([&webServices] { return webServices.NewJOFParams(); }),
      Context([app, &webServices] { return JofLinkContextFromApplication(app, &webServices.Credentials()); }),
      OutputQueue([app](const QString& region) {
          // The service's queues are its own configuration, kept in the workstation settings (empty when not set).
          if (app == nullptr)
              return QString();
          try {
              return region == u"PROD" ? app->GetJOFOutputQueueProd() : app->GetJOFOutputQueueTest();
          } catch (const std::exception&) {
              return QString();
          }
      }),
      Open([](const QString& address) { return QDesktopServices::openUrl(QUrl(address)); }),
      LogError([app](const QString& text) {
          if (app != nullptr)
              app->LogError(text, QStringLiteral("Jof sign-on"));
      })
{
}

TJofSignOnOutcome TJofSignOn::Run()
{
    const TJofLinkContext context = Context();
    TJOFParams params = NewParams();
    FillJofSignOnParams(params, context, OutputQueue(context.Region));
    Send(params);
    const TJofSignOnOutcome outcome = JofSignOnOutcome(params);
    if (!outcome.Address.isEmpty()) {
        // The address carries the sign-on's session: it is not shown, only that the browser did not come.
        if (!Open(outcome.Address))
            MessageDlg(kJofBrowserNotStarted, mtInformation, mbOK);
        return outcome;
    }
    // What the service said goes to the error log as well; the request's credentials never do.
    for (const QString& text : {outcome.Information, outcome.Error}) {
        if (!text.trimmed().isEmpty() && LogError)
            LogError(text);
    }
    if (!outcome.Information.trimmed().isEmpty())
        MessageDlg(outcome.Information, mtInformation, mbOK);
    if (!outcome.Error.trimmed().isEmpty())
        MessageDlg(outcome.Error, mtError, mbOK);
    return outcome;
}
