// XOQKYX: the program. Everything it does at start and at the end is the program block's order.
#include "CommandLine.h"
#include "ProgramBlock.h"
#include "framework/cAppFolders.h"
#include "framework/gui/ExceptionDlg.h"
#include "framework/gui/ExchangeBusyIndicator.h"
#include "framework/gui/FatalReport.h"
#include "framework/gui/WidgetDialogPresenter.h"
#include "platform/wait/WorkerWait.h"
#include "platform/ui/DialogService.h"
#include "reports/windows/XOQ_prev.h"

#include <QApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    if (const std::optional<QString> info = CommandLineInformation(arguments)) {
        std::fputs(info->toLocal8Bit().constData(), stdout);
        return 0;
    }
    // The clerks' group shares what the program writes; other users read nothing of it.
    ShareNewFilesWithTheGroupOnly();
    // Exceptions that leave an event handler are reported and written to the enhanced error log.
    TKyxApplication app(argc, argv);
    // So are those that a web-service worker lets go: on the main thread, under the worker's name.
    kyx::setWorkerFailureHandler(&TExceptionDialog::ReportThreadException);
    // What no handler can catch (an uncaught exception, a crash) still leaves its report before the program ends.
    kyx::exreport::InstallFatalHandlers(TExceptionDialog::LogFileName());
    RegisterWidgetDialogs();
    // Reports sent to the window open in the preview.
    RegisterPreviewWindow();
    TDialogService::Instance().SetMode(TDialogService::Mode::Interactive);
    // Host exchanges wait behind a modal busy indicator while the windows keep painting.
    TExchangeBusyIndicator busyIndicator;
    busyIndicator.Register();
    TProgramBlock block(TProgramOptions::FromArguments(QCoreApplication::arguments()));
    return block.Run();
}
