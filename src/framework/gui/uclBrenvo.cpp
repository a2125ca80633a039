#include "uclBrenvo.h"

#include "framework/cCompany.h"
#include "framework/cCustomKyxAppl.h"
#include "framework/cIniFiles.h"
#include "framework/cIniValueText.h"
#include "framework/cSecretSettings.h"
#include "platform/text/Clock.h"
#include "platform/ui/DialogService.h"
#include "platform/vantrel/Vantrel.h"
#include "platform/wait/WorkerWait.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <memory>

namespace
{
const QString kSection = QStringLiteral("Brenvo");
const QString kApp = QStringLiteral("zhisehok");
constexpr int kLauncherWaitMs = 5000;

// Starts the launcher and hands it its parameters on its standard input. The waits run on a worker thread of the
// one waiter, so the window keeps painting; the launcher's process object then moves to the application's
// thread, where it lives on with the session the launcher opens. nullptr when the launcher did not start.
QProcess* LaunchWithParams(const QString& launcher, const QByteArray& params)
{
    QProcess* launched = nullptr;
    QThread* appThread = QCoreApplication::instance()->thread();
    const kyx::TExchangeInfo info{QStringLiteral("Starting remote support"), true};
    // A failure of the work leaves `launched` empty: the process is handed out only as the work's last step.
    kyx::runOffGuiThread(QStringLiteral("Remote-support launcher"), info, [&] {
        auto process = std::make_unique<QProcess>();
        process->start(launcher, {});
        if (!process->waitForStarted(kLauncherWaitMs))
            return;
        process->write(params);
        process->waitForBytesWritten(kLauncherWaitMs);
        process->closeWriteChannel();
        process->moveToThread(appThread);
        launched = process.release();
    });
    return launched;
}
} // namespace

TBrenvoConfig TBrenvoConfig::FromWorkstation()
{
    TXOQIniFile& ini = ConfigINI();
    TBrenvoConfig config;
    config.launcher = ini.ReadString(QStringLiteral("Launcher"), {}, kSection).trimmed();
    config.url = ini.ReadString(QStringLiteral("URL"), {}, kSection).trimmed();
    config.testUrl = ini.ReadString(QStringLiteral("TestURL"), {}, kSection).trimmed();
    config.key = kyx::secrets::ReadSecret(ini, QStringLiteral("Key"), {}, kSection).trimmed();
    config.audience = ini.ReadString(QStringLiteral("Audience"), {}, kSection).trimmed();
    config.testSite = ini.ReadString(QStringLiteral("TestSite"), {}, kSection).trimmed();
    return config;
}

bool TBrenvoConfig::Complete() const
{
    return !launcher.isEmpty() && !url.isEmpty() && !key.isEmpty();
}

QString BrenvoParams(const TBrenvoConfig& config, const TBrenvoContext& context)
{
    const bool prod = context.region == QLatin1String("PROD");
    const double iat = SerialFromDateTime(context.now);
    const QList<std::pair<QString, QString>> lines = {
        {QStringLiteral("URL"), prod ? config.url : config.testUrl},
        {QStringLiteral("KEY"), config.key},
        {QStringLiteral("SHOWTOKEN"), QStringLiteral("false")},
        {QStringLiteral("iss"), kApp},
        {QStringLiteral("aud"), config.audience},
        {QStringLiteral("iat"), QString::number(iat, 'g', 15)},
        {QStringLiteral("exp"), QString::number(iat + 1.0, 'g', 15)},
        {QStringLiteral("userId"), context.userId},
        {QStringLiteral("application"), kApp},
        {QStringLiteral("applicationInstance"), context.companyCode},
        {QStringLiteral("userApps"), kApp},
        {QStringLiteral("clientIdType"), QStringLiteral("siteId")},
        {QStringLiteral("clientIdValue"), prod ? context.companyCode : config.testSite},
        {QStringLiteral("role"), QStringLiteral("user")},
    };
    QString text;
    for (const auto& [name, value] : lines)
        text += name + QLatin1Char('=') + value + QStringLiteral("\r\n");
    return text;
}

TBrenvoStart StartBrenvo(const TBrenvoConfig& config, const TBrenvoContext& context)
{
    if (!config.Complete())
        return TBrenvoStart::NotConfigured;
    // Only an absolute path: a bare name would be looked up along the search path.
    const QFileInfo launcher(config.launcher);
    if (!launcher.isAbsolute() || !launcher.isFile() || !launcher.isExecutable())
        return TBrenvoStart::LauncherMissing;
    QProcess* process = LaunchWithParams(launcher.absoluteFilePath(), BrenvoParams(config, context).toUtf8());
    if (process == nullptr)
        return TBrenvoStart::Failed;
    // Back on the application's thread: the process object goes once the launcher has ended, or with the program.
    process->setParent(QCoreApplication::instance());
    QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
    return TBrenvoStart::Started;
}

void ExecuteBrenvo(TCustomKYXApplication* app)
{
    TBrenvoContext context;
    context.region = kyx::vantrel().VantrelGetRegion();
    context.now = kyx::Now();
    if (app != nullptr) {
        context.userId = app->GetUserId();
        if (app->HasCompany())
            context.companyCode = app->GetCompany()->XOQCode();
    }
    switch (StartBrenvo(TBrenvoConfig::FromWorkstation(), context)) {
    case TBrenvoStart::Started:
        return;
    case TBrenvoStart::NotConfigured:
        MessageDlg(QStringLiteral("Remote support is not configured on this workstation."), mtInformation, mbOK);
        return;
    case TBrenvoStart::LauncherMissing:
    case TBrenvoStart::Failed:
        MessageDlg(QStringLiteral("Remote support is unavailable: its launcher could not be started."), mtError, mbOK);
        return;
    }
}
