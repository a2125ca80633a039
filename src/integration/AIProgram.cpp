/*
 * Turns the running application object into the environment and the run context of an accounting
 * run, and carries one job from set-up to finish. RunProgramAIJob builds the environment first,
 * because the data module made from it goes into the context, and the context then makes the run
 * that drive works on. Once the run's objects are gone it renews the host credentials. The
 * clean-up of the exchange folder stands apart and needs no application object.
 */
#include "integration/AIProgram.h"

#include "Lib/dictionary/uDMDataDictionary.h"
#include "integration/AIDmsConversation.h"
#include "framework/cCompany.h"
#include "framework/cCustomKyxAppl.h"
#include "platform/db/Session.h"
#include "processing/webservice/upmAuthenticationWS.h"

#include <QDir>
#include <QFile>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
TCustomKYXApplication& ProgramApp(TCustomKYXApplication* app)
{
    if (app == nullptr)
        throw std::runtime_error("The application object is not available.");
    return *app;
}

// The program's log (nothing without an application object).
std::function<void(TLogType, TMsgDlgType, const QString&)> ProgramLog(TCustomKYXApplication* app)
{
    return [app](TLogType type, TMsgDlgType kind, const QString& line) {
        if (app != nullptr)
            app->Log(type, kind, line);
    };
}
} // namespace

void RemoveLeftLogOnFiles(const QString& exchangeFolder)
{
    // An empty path makes QDir stand for the working directory, so without this return files there
    // would be removed.
    if (exchangeFolder.isEmpty())
        return;
    QStringList files = TAIAcctgTrans::LogOnExchangeFiles();
    for (const QString& file : TAIAcctgTrans::DocumentFiles())
        if (file.contains(QLatin1String("_Request.")))
            files << file;
    // Only this account's own: another clerk account of the machine may be posting through the same folder now.
    for (const QString& file : files) {
        // A name that is not in the folder fails the stat and is passed over.
        const QString path = QDir(exchangeFolder).filePath(file);
        struct stat info {};
        if (::stat(QFile::encodeName(path).constData(), &info) == 0 && info.st_uid == ::getuid())
            QFile::remove(path);
    }
}

TAIEnvironment ProgramAIEnvironment(TCustomKYXApplication* application, const TdmDataDictionary* dictionary)
{
    TCustomKYXApplication& app = ProgramApp(application);
    TAIEnvironment env;
    env.Session = app.DatabaseSession();
    // Checked before the other settings are read, so no environment leaves here without a session.
    if (!env.Session)
        throw std::runtime_error("No database session is open.");
    env.Database = kyx::db::Session::dbCompany;
    env.Dictionary = dictionary != nullptr ? &dictionary->Dictionary() : nullptr;
    env.Encryptor = dictionary != nullptr ? dictionary->cebDMD : nullptr;
    // This function and CompanyCode ask the application at each call and so follow a change of
    // company; the paths, state code and server settings below are read once, now.
    env.AcctInterface = [&app] { return app.GetAcctInterface(); };
    env.CompanyCode = [&app] { return app.HasCompany() ? app.Company()->XOQCode() : QString(); };
    env.StateCode = app.StateCode();
    env.ExportPath = app.ExportPath();
    env.AdpServerName = app.GetAdpProductServerName();
    env.AdpServerPassword = app.GetAdpProductServerPassword();
    env.Log = ProgramLog(&app);
    return env;
}

TAIRunContext ProgramAIRunContext(TCustomKYXApplication* application, TdmdAI& data, IAcctHost& host,
                                  IDmsConversation& dms, IAcctRunView* view)
{
    TCustomKYXApplication& app = ProgramApp(application);
    TAIRunContext context;
    context.Data = &data;
    context.Host = &host;
    context.View = view;
    context.Dms = &dms;
    context.CompanyName = app.HasCompany() ? app.Company()->Name() : QString();
    context.ExchangePath = app.WSXMLPath();
    context.Log = ProgramLog(&app);
    context.Claims = app.Claims();
    return context;
}

void RenewHostCredentials(TCustomKYXApplication* app, TWebServiceGateway* webServices)
{
    if (webServices == nullptr)
        return;
    // The run is over by now, so a failed renewal is logged and does not take the place of its
    // result.
    try {
        webServices->Cache().PreAuthenticate(QString(), QString(), QString(), QString(), QString());
    } catch (const std::exception& e) {
        ProgramLog(app)(ltError, mtError, QStringLiteral("Accounting Interface: ") + QString::fromUtf8(e.what()));
    }
}

bool RunProgramAIJob(TCustomKYXApplication* app, const TdmDataDictionary* dictionary, TWebServiceGateway* webServices,
                     TAcctInterfaceProcessType job, bool forceResync, bool overnight, const QString& completeDate,
                     const std::function<void(TAIAcctgTrans&)>& drive)
{
    // Declared outside the block because run, which knows the answer, ends with it.
    bool posted = false;
    {
        // The order of these objects matters: the context points to data, host and dms, and dms is
        // made with socket. Being destroyed in reverse order, run goes first and socket outlives
        // dms.
        TdmdAI data(ProgramAIEnvironment(app, dictionary));
        TVantrelAcctHost host;
        TVantrelDmsSocket socket;
        const std::unique_ptr<IDmsConversation> dms = ProgramDmsConversation(webServices, socket);
        TAIAcctgTrans run(ProgramAIRunContext(app, data, host, *dms, nullptr));
        // The job's settings must be in place before drive gets the run.
        run.AcctInterfaceProcessType = job;
        run.bForceResync = forceResync;
        run.bIsOvernight = overnight;
        run.CompleteDate = completeDate;
        drive(run);
        posted = run.Posted();
    }
    RenewHostCredentials(app, webServices);
    return posted;
}
