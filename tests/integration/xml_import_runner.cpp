// A workstation's import on the XML road in a process of its own, for the suites that end it while it stages and
// that run two at once: it opens the company and reference folders and runs the import as the list screen's Get
// Deals does, with "retain deals" on (retain) or off (flush). It says what the clerk is told, each box on a line
// "told <text>" (its lines joined by " | "), and at its end the number of deals it stored.
//   kyx_xml_import_runner <company folder> <reference folder> <import folder> <map file> <style sheet> retain|flush
#include "Lib/encryption/CDVEncBase.h"
#include "integration/udmdImport.h"
#include "platform/db/Session.h"
#include "platform/ui/DialogService.h"
#include "processing/records/udmProcess.h"
#include "support/ChildServerSession.h"

#include <QCoreApplication>
#include <cstdio>
#include <memory>

namespace
{

TImportSettings RunnerSettings(const QStringList& args)
{
    TImportSettings settings;
    settings.ImportExtension = QStringLiteral("CSV");
    settings.ImportDir = args.at(2);
    settings.CompanyPath = args.at(0);
    settings.TblsPath = args.at(1);
    settings.ImportXMLFile = args.at(3);
    settings.ImportXSLTFile = args.at(4);
    settings.ImportFlushAfter = args.at(5) == QLatin1String("flush");
    settings.ActiveCompanyId = 3;
    settings.StateCode = QStringLiteral("PA");
    settings.UserId = QStringLiteral("CLERK1");
    settings.ShowImportedRecords = false;
    return settings;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const std::optional<QStringList> args = kyxtest::ChildArguments(
        6, "usage: kyx_xml_import_runner <company folder> <reference folder> <import folder> <map file> "
           "<style sheet> retain|flush\n");
    if (!args)
        return 2;
    // Nobody answers: every box takes its safe default, and its text is said.
    TDialogService::Instance().SetUnansweredHandler([](const QString& description) {
        std::printf("told %s\n", qPrintable(QString(description).replace(u'\n', QStringLiteral(" | "))));
        std::fflush(stdout);
    });
    kyxtest::ChildCompanySession company(args->at(0));
    kyx::db::Session& session = company.Get();
    session.OpenDatabase(kyx::db::Session::dbTbls, args->at(1));
    TCDVEncBase encryptor;
    encryptor.SetKey(QByteArray(32, '\x21'));
    TdmProcess process(&session);
    process.tblRegT->SetEncBase(&encryptor);
    TdmdImport import(&process, &session);
    import.tblRegt->SetEncBase(&encryptor);
    const TImportSettings settings = RunnerSettings(*args);
    import.SettingsSource = [settings] { return settings; };
    import.LogLine = [](const QString& line) { std::fprintf(stderr, "%s\n", qPrintable(line)); };
    std::printf("%d\n", import.ImportXML());
    return 0;
}
