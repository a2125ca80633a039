// XOQKYX: the program. Everything it does at start and at the end is the program block's order.
#include "CodePagesAhead.h"
#include "CommandLine.h"
#include "CompositionRoot.h"
#include "FontListPreload.h"
#include "ProgramBlock.h"
#include "StartHeap.h"
#include "StartupTrace.h"
#include "framework/cAppFolders.h"
#include "framework/gui/ExceptionDlg.h"
#include "framework/gui/FatalReport.h"

#include <QApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    StartTraceClock();
    // Before any thread or large allocation: the heap the start allocates from.
    kyx::startheap::Prepare();
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    if (const std::optional<QString> info = CommandLineInformation(arguments)) {
        std::fputs(info->toLocal8Bit().constData(), stdout);
        return 0;
    }
    if (const QString unknown = UnknownCommandLineOption(arguments); !unknown.isEmpty()) {
        const QString text = QStringLiteral("XOQKYX: unknown option %1\n\n").arg(unknown) + CommandLineUsage();
        std::fputs(text.toLocal8Bit().constData(), stderr);
        return 2;
    }
    // The clerks' group shares what the program writes; other users read nothing of it.
    ShareNewFilesWithTheGroupOnly();
    // Exceptions that leave an event handler are reported and written to the enhanced error log.
    TKyxApplication app(argc, argv);
    TraceStep(QStringLiteral("application"));
    // The code the start runs next is mapped in on a worker while the window's thread runs it. Begun before Qt's
    // application object, it slowed that object's making (which loads the platform's plug-in) more than it saved.
    const TCodePagesAhead codeAhead;
    // The system's fonts are read while the start opens its files; the splash is the first to need them, and its
    // picture is drawn on the same worker.
    TFontListPreload fonts;
    // What no handler can catch (an uncaught exception, a crash) still leaves its report before the program ends;
    // the report's system lines are read on the font worker, after the fonts.
    kyx::exreport::InstallFatalHandlers(TExceptionDialog::LogFileName(),
                                        [&fonts](std::function<void()> job) { return fonts.Then(std::move(job)); });
    // The windows behind the engine's dialogs, the report preview and the host exchanges' busy indicator.
    const TProgramWideServices services;
    TraceStep(QStringLiteral("program-wide services"));
    TProgramHooks hooks;
    hooks.runAfterFontList = [&fonts](std::function<void()> job) { return fonts.Then(std::move(job)); };
    TProgramBlock block(TProgramOptions::FromArguments(QCoreApplication::arguments()), std::move(hooks));
    return block.Run();
}
