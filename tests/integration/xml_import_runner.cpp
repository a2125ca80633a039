// A workstation's import on the XML road in a process of its own, for the suite that ends it while it stages: it
// opens the company and reference folders and runs the import as the list screen's Get Deals does.
//   kyx_xml_import_runner <company folder> <reference folder> <import folder> <map file> <style sheet>
#include "Lib/encryption/CDVEncBase.h"
#include "integration/udmdImport.h"
#include "platform/db/Session.h"
#include "processing/records/udmProcess.h"
#include "support/ChildServerSession.h"

#include <QCoreApplication>
#include <cstdio>
#include <memory>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const std::optional<QStringList> args = kyxtest::ChildArguments(
        5,
        "usage: kyx_xml_import_runner <company folder> <reference folder> <import folder> <map file> <style sheet>\n");
    if (!args)
        return 2;
    kyxtest::ChildCompanySession company(args->at(0));
    kyx::db::Session& session = company.Get();
    session.OpenDatabase(kyx::db::Session::dbTbls, args->at(1));
    TCDVEncBase encryptor;
    encryptor.SetKey(QByteArray(32, '\x21'));
    TdmProcess process(&session);
    process.tblRegT->SetEncBase(&encryptor);
    TdmdImport import(&process, &session);
    import.tblRegt->SetEncBase(&encryptor);
    TImportSettings settings;
    settings.ImportExtension = QStringLiteral("CSV");
    settings.ImportDir = args->at(2);
    settings.CompanyPath = args->at(0);
    settings.TblsPath = args->at(1);
    settings.ImportXMLFile = args->at(3);
    settings.ImportXSLTFile = args->at(4);
    settings.ActiveCompanyId = 3;
    settings.StateCode = QStringLiteral("PA");
    settings.UserId = QStringLiteral("CLERK1");
    settings.ShowImportedRecords = false;
    import.SettingsSource = [settings] { return settings;
};
import.LogLine = [](const QString& line) { std::fprintf(stderr, "%s\n", qPrintable(line));
}
;
std::printf("%d\n", import.ImportXML());
return 0;
}
