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
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 6) {
        std::fputs("usage: kyx_xml_import_runner <company folder> <reference folder> <import folder> <map file> "
                   "<style sheet>\n",
                   stderr);
        return 2;
    }
    const std::unique_ptr<kyx::db::Session> server = kyxtest::ServerSessionFromEnvironment();
    kyx::db::Session embedded;
    kyx::db::Session& session = server ? *server : embedded;
    session.SetBusyTimeout(10000);
    session.OpenDatabase(kyx::db::Session::dbCompany, args[1]);
    session.OpenDatabase(kyx::db::Session::dbTbls, args[2]);
    TCDVEncBase encryptor;
    encryptor.SetKey(QByteArray(32, '\x21'));
    TdmProcess process(&session);
    process.tblRegT->SetEncBase(&encryptor);
    TdmdImport import(&process, &session);
    import.tblRegt->SetEncBase(&encryptor);
    TImportSettings settings;
    settings.ImportExtension = QStringLiteral("CSV");
    settings.ImportDir = args[3];
    settings.CompanyPath = args[1];
    settings.TblsPath = args[2];
    settings.ImportXMLFile = args[4];
    settings.ImportXSLTFile = args[5];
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
