#pragma once
// The accounting interface over the running program: its tables on the current company's database, the
// application's settings and logs, the data dictionary's layouts and field encryptor, the host library.
#include "integration/AIAcctgTrans.h"
#include "integration/udmdAI.h"

#include <functional>

class TCustomKYXApplication;
class TdmDataDictionary;
class TWebServiceGateway;

// app: the running program's application object, whose settings, company and logs the interface reads (the
// environment and the run context throw without one); it must outlive what they are handed to.
// dictionary: the program's (nullptr: missing tables are not made and nothing is enciphered).
TAIEnvironment ProgramAIEnvironment(TCustomKYXApplication* app, const TdmDataDictionary* dictionary);
// A run context for the current company on data, host and dms (view may be nullptr: nothing shown).
TAIRunContext ProgramAIRunContext(TCustomKYXApplication* app, TdmdAI& data, IAcctHost& host, IDmsConversation& dms,
                                  IAcctRunView* view);
// After an accounting run the host credentials of the gateway's cache are pre-authenticated again (the run's
// exchanges may have outlived the session's token); a failure goes to app's log. No gateway: nothing to renew.
void RenewHostCredentials(TCustomKYXApplication* app, TWebServiceGateway* webServices);
// The files carrying the dealer's DMS log-on in clear that a run which was killed left in the exchange folder (the
// posting's request documents, the interface rows sent to the host or recovered from it) are removed, those of this
// account only. For the program's start, before any run.
void RemoveLeftLogOnFiles(const QString& exchangeFolder);
// One accounting job over the running program against the host library: the run is set up for the current
// company, handed to drive (the dialog shows it, the daily pass runs it bare), and the host credentials are
// renewed after it. webServices: the gateway its journal posting goes through (it outlives the run). Returns whether
// the run posted.
bool RunProgramAIJob(TCustomKYXApplication* app, const TdmDataDictionary* dictionary, TWebServiceGateway* webServices,
                     TAcctInterfaceProcessType job, bool forceResync, bool overnight, const QString& completeDate,
                     const std::function<void(TAIAcctgTrans&)>& drive);
