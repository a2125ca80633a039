#include "integration/AIProgram.h"

#include "Lib/dictionary/uDMDataDictionary.h"
#include "integration/AIDmsConversation.h"
#include "framework/cCompany.h"
#include "framework/cCustomKyxAppl.h"
#include "platform/db/Session.h"
#include "processing/webservice/uXoqCacheValues.h"

#include <stdexcept>

namespace
{
TCustomKYXApplication& App()
{
    if (!CustomKYXApplication)
        throw std::runtime_error("The application object is not available.");
    return *CustomKYXApplication;
}

void ProgramLog(TLogType type, TMsgDlgType kind, const QString& line)
{
    if (CustomKYXApplication)
        CustomKYXApplication->Log(type, kind, line);
}
} // namespace

TAIEnvironment ProgramAIEnvironment(const TdmDataDictionary* dictionary)
{
    TCustomKYXApplication& app = App();
    TAIEnvironment env;
    env.Session = kyx::db::Session::Default();
    if (!env.Session)
        throw std::runtime_error("No database session is open.");
    env.Database = kyx::db::Session::dbCompany;
    env.Dictionary = dictionary != nullptr ? &dictionary->Dictionary() : nullptr;
    env.Encryptor = dictionary != nullptr ? dictionary->cebDMD : nullptr;
    env.AcctInterface = [] { return App().GetAcctInterface(); };
    env.CompanyCode = [] { return App().HasCompany() ? App().Company()->XOQCode() : QString(); };
    env.StateCode = app.StateCode();
    env.ExportPath = app.ExportPath();
    env.AdpServerName = app.GetAdpProductServerName();
    env.AdpServerPassword = app.GetAdpProductServerPassword();
    env.Log = ProgramLog;
    return env;
}

TAIRunContext ProgramAIRunContext(TdmdAI& data, IAcctHost& host, IAcctRunView* view)
{
    TAIRunContext context;
    context.Data = &data;
    context.Host = &host;
    context.View = view;
    context.Dms = &ProgramDmsConversation();
    context.CompanyName = App().HasCompany() ? App().Company()->Name() : QString();
    context.ExchangePath = App().WSXMLPath();
    context.Log = ProgramLog;
    return context;
}

void RenewHostCredentials()
{
    try {
        CacheValue().PreAuthenticate(QString(), QString(), QString(), QString(), QString());
    } catch (const std::exception& e) {
        ProgramLog(ltError, mtError, QStringLiteral("Accounting Interface: ") + QString::fromUtf8(e.what()));
    }
}

bool RunProgramAIJob(const TdmDataDictionary* dictionary, TAcctInterfaceProcessType job, bool forceResync,
                     bool overnight, const QString& completeDate, const std::function<void(TAIAcctgTrans&)>& drive)
{
    bool posted = false;
    {
        TdmdAI data(ProgramAIEnvironment(dictionary));
        TVantrelAcctHost host;
        TAIAcctgTrans run(ProgramAIRunContext(data, host, nullptr));
        run.AcctInterfaceProcessType = job;
        run.bForceResync = forceResync;
        run.bIsOvernight = overnight;
        run.CompleteDate = completeDate;
        drive(run);
        posted = run.Posted();
    }
    RenewHostCredentials();
    return posted;
}
