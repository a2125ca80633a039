// A workstation's deal import in a process of its own, for the test that ends it at random points: it settles
// what an earlier run left (as the program's start does), then runs the import plug-in on the dealer files.
//   kyx_plugin_import_runner <program file> <data root> <import folder> <company folder> [dealer file...]
#include "framework/cAppFolders.h"
#include "framework/cCustomKyxApplHelpers.h"
#include "integration/ImportPlugin.h"
#include "integration/ImportPluginStage.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 5) {
        std::fputs("usage: kyx_plugin_import_runner <program file> <data root> <import folder> <company folder> "
                   "[dealer file...]\n",
                   stderr);
        return 2;
    }
    SetProgramFilePath(args[1]); // the plug-in host lies beside the program
    TakeUpInterruptedPluginCalls(args[2]);
    const QStringList files = args.mid(5);
    if (files.isEmpty())
        return 0;
    const TPluginRun run =
        RunImportPlugin(args[2], args[3], QStringLiteral("CSV"), files, {QStringLiteral("CompPath=") + args[4]});
    if (!run.ok())
        std::fprintf(stderr, "%s\n", qPrintable(run.message));
    return run.ok() ? 0 : 1;
}
