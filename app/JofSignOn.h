#pragma once
// The main window's sign-on to the Jof deal and title service: the request is filled from the company, its
// dealer-system ids, the credential cache and the host region, sent through the web-service gateway, and the
// address it returns is opened in the browser; otherwise the service's messages are shown and logged.
#include "processing/webservice/JofAccountLink.h"
#include "processing/webservice/JofDeal.h"

#include <QString>
#include <functional>

class TCustomKYXApplication;
class TWebServiceGateway;

// Fills the sign-on request (whose credential fields the gateway has filled). outputQueue: the queue of the
// context's region.
void FillJofSignOnParams(kyx::TJOFParams& params, const TJofLinkContext& context, const QString& outputQueue);

// The outcome for the clerk: an address to open, or messages to show (information, then error).
using TJofSignOnOutcome = TJofAnswer;
TJofSignOnOutcome JofSignOnOutcome(const kyx::TJOFParams& params);

// Told when no web browser starts to show the signed-on service.
inline const QString kJofBrowserNotStarted =
    QStringLiteral("No web browser could be started to show the Jof sign-on; install or set up a web browser and sign on again.");

struct TJofSignOn {
    std::function<void(kyx::TJOFParams&)> Send; // default: the gateway's SendToJOFCall
    std::function<kyx::TJOFParams()> NewParams;
    std::function<TJofLinkContext()> Context;
    std::function<QString(const QString& region)> OutputQueue; // default: the two settings
    std::function<bool(const QString& address)> Open;          // default: the desktop's browser
    std::function<void(const QString& text)> LogError;         // default: the application's error log
    // app: the program's application object, whose settings name the queues and whose error log keeps what the
    // service said (nullptr: no queue, nothing logged); webServices: the gateway the request goes through and
    // whose credentials fill it (it outlives the sign-on).
    TJofSignOn(TCustomKYXApplication* app, TWebServiceGateway& webServices);
    // Runs the sign-on; the outcome it acted on.
    TJofSignOnOutcome Run();
};
