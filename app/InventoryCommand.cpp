/*
 * Starts the companion inventory program in checked steps: a company, an installed program, launch
 * data, then the start itself. The first step that fails ends the run with its own outcome.
 */
#include "InventoryCommand.h"

#include "platform/text/CaseInsensitivePath.h"
#include "platform/ui/DialogService.h"

#include <QDir>
#include <QFileInfo>

QString InstalledInventoryProgram(const QString& programFolder)
{
    // "/opt/kyx" and "/opt/kyx/" both lead to "/opt/kyx/PLOJ/PLOJ.EXE".
    const QString folder = programFolder.endsWith(QLatin1Char('/')) ? programFolder : programFolder + QLatin1Char('/');
    const QString program = kyx::findPathIgnoringCase(folder + QStringLiteral("PLOJ/PLOJ.EXE"));
    const QFileInfo info(program);
    // A folder of that name, or a file without execute permission, counts as not installed.
    return !program.isEmpty() && info.isFile() && info.isExecutable() ? info.absoluteFilePath() : QString();
}

QString InventoryKeptByHostText()
{
    return QStringLiteral("Plate and sticker inventory is kept by the host: there is no inventory program to start "
                          "on this workstation.");
}

TInventoryOutcome TInventoryCommand::Run() const
{
    if (!HasCompany || !HasCompany())
        return TInventoryOutcome::NoCompany;
    const QString program = InstalledInventoryProgram(ProgramFolder);
    if (program.isEmpty()) {
        MessageDlg(InventoryKeptByHostText(), mtInformation, mbOK);
        return TInventoryOutcome::KeptByHost;
    }
    // An unset Launch counts as no token; this outcome shows no message here.
    std::optional<TPlojLaunch> launch = Launch ? Launch() : std::nullopt;
    if (!launch)
        return TInventoryOutcome::NoToken;
    // The path found above replaces whatever program Launch filled in.
    launch->program = program;
    launch->workingFolder = QFileInfo(program).absolutePath();
    if (Start && Start(*launch))
        return TInventoryOutcome::Started;
    MessageDlg(QStringLiteral("Unable to start %1").arg(QDir::toNativeSeparators(program)), mtError, mbOK);
    return TInventoryOutcome::StartFailed;
}
