#pragma once
// The accounting interface over the running program: its tables on the current company's database, the
// application's settings and logs, the data dictionary's layouts and field encryptor, the host library.
#include "integration/AIAcctgTrans.h"
#include "integration/udmdAI.h"

TAIEnvironment ProgramAIEnvironment();
// A run context for the current company on data and host (view may be nullptr: nothing shown).
TAIRunContext ProgramAIRunContext(TdmdAI& data, IAcctHost& host, IAcctRunView* view);
// After an accounting run the host credentials are pre-authenticated again (the run's exchanges may have
// outlived the session's token).
void RenewHostCredentials();
