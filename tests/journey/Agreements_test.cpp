// The agreements a clerk meets: the yearly confidentiality agreement at log-on (the terms read in the form,
// accepted, recorded with the agreement service), then the NMVTIS agreement and a report for a VIN from the
// navigation, archived under the data root.
#include "JourneyDeal.h"

#include "framework/cAppFolders.h"
#include "processing/webservice/uUserAgreement.h"

#include <QDirIterator>
#include <QStandardPaths>
#include <iostream>

namespace
{

using namespace journey;

const QString kVin = QStringLiteral("1HGCM82633A004352");

// "UAWS.ini" beside the installed program names the simulator on that port; the program starts from there.
QString WriteAgreementAddress(Workstation& ws, const QString& uaPort)
{
    const QString program = ws.Scratch(QStringLiteral("program"));
    QFile ini(program + QStringLiteral("/UAWS.ini"));
    EXPECT_TRUE(ini.open(QIODevice::WriteOnly));
    const QByteArray address = "http://127.0.0.1:" + uaPort.toLatin1() + "/UserAgreement.asmx";
    ini.write("[URL]\r\nPROD=" + address + "\r\nTEST=" + address + "\r\n");
    ini.close();
    SetProgramFilePath(program + QStringLiteral("/XOQKYX"));
    return QString::fromLatin1(address);
}

// An installation of the program whose agreement service is the simulator: the shipped files, and "UAWS.ini"
// beside them.
QString InstallWithAgreementService(Workstation& ws, const QString& uaPort)
{
    const QString program = ws.Scratch(QStringLiteral("program"));
    QDir().mkpath(program);
    for (const QFileInfo& f : QDir(kyxtest::programDir()).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot))
        QFile::link(f.absoluteFilePath(), program + QLatin1Char('/') + f.fileName());
    return WriteAgreementAddress(ws, uaPort);
}

// A later start whose agreement service no longer has the acceptance (a fresh simulator): the workstation's
// acceptance is reported again under the name typed when it was accepted, without a box. The acceptances the
// service then holds, "user/name".
QStringList ReportedAgain(Workstation& ws)
{
    kyxtest::HostSimProcess later({QStringLiteral("--ua-port-file"), ws.Scratch(QStringLiteral("ua2.port"))});
    const QString address = WriteAgreementAddress(
        ws, kyxtest::HostSimProcess::waitForPortFile(ws.Scratch(QStringLiteral("ua2.port"))));
    const qsizetype before = ws.Modals().Shown().size();
    ws.Run([](TfrmParent&) {});
    SetProgramFilePath(QString());
    EXPECT_EQ(ws.Modals().Shown().mid(before).filter(QStringLiteral("agreement"), Qt::CaseInsensitive), QStringList());
    TUserAgreementService service([address](QString*) { return address; }, 3000, {}, {});
    QStringList held;
    const auto accepted = service.confidAgreementList(TAgreementListQuery{});
    for (const TAgreementAcceptance& a : accepted.value_or(QList<TAgreementAcceptance>{}))
        held << a.userId + u'/' + a.userName;
    return held;
}

TEST(Agreements, AcceptedAtLogOnThenAnNmvtisReport)
{
    Workstation ws;
    kyxtest::HostSimProcess agreements({QStringLiteral("--ua-port-file"), ws.Scratch(QStringLiteral("ua.port")),
                                        QStringLiteral("--ua-log"), ws.Scratch(QStringLiteral("ua.log"))});
    const QString address = InstallWithAgreementService(
        ws, kyxtest::HostSimProcess::waitForPortFile(ws.Scratch(QStringLiteral("ua.port"))));
    bool termsShown = false;
    ws.Modals().Expect(QStringLiteral("frmUserConfidentialAgreement"), {}, [&termsShown](QWidget* w) {
        Type(w->findChild<QLineEdit*>(QStringLiteral("edtUserName")), QStringLiteral("ann owner"), false);
        Click(w->findChild<QAbstractButton*>(QStringLiteral("lblViewUA")));
        termsShown = WaitFor([w] { return w->findChild<QWidget*>(QStringLiteral("pnlTerms"))->isVisible(); }, 5000);
        Click(w->findChild<QAbstractButton*>(QStringLiteral("btnAccept")));
    });
    ws.Modals().Expect({}, QStringLiteral("Is that Correct?"), Press(QStringLiteral("Yes")));
    ws.Modals().Expect(QStringLiteral("frmNMVTISAgreement"), {}, [](QWidget* w) {
        Type(w->findChild<QLineEdit*>(QStringLiteral("edtUserName")), QStringLiteral("ann owner"), false);
        Click(w->findChild<QAbstractButton*>(QStringLiteral("btnAccept")));
    });
    ws.Modals().Expect(QStringLiteral("frmNMVTISInq"), {}, [](QWidget* w) {
        Type(w->findChild<QLineEdit*>(QStringLiteral("edtVIN")), kVin.toLower(), false);
        Click(w->findChild<QAbstractButton*>(QStringLiteral("btnNMVTISInq")));
    });
    // With no viewer installed the report cannot be shown: the clerk is told where it was saved.
    const bool noViewer = QStandardPaths::findExecutable(QStringLiteral("xdg-open")).isEmpty();
    if (noViewer)
        ws.Modals().Expect({}, QStringLiteral("No program to show the file is installed here"), Press(QStringLiteral("OK")));
    QStringList reports;
    ws.Run([&](TfrmParent& main) {
        OpenFromNavigation(main, QStringLiteral("NMVTIS Inquiry"));
        WaitFor([&] {
            reports.clear();
            QDirIterator it(ws.DataRoot() + QStringLiteral("/NMVTIS"), {QStringLiteral("*.pdf")}, QDir::Files);
            while (it.hasNext())
                reports << it.next();
            return !reports.isEmpty();
        }, 20000);
    });
    SetProgramFilePath(QString());
    std::cout << "Shown:\n  " << ws.Modals().Shown().join(QStringLiteral("\n  ")).toStdString() << std::endl;
    EXPECT_TRUE(termsShown) << "the terms show in the form";
    EXPECT_TRUE(ws.Modals().Unexpected().isEmpty()) << ws.Modals().Unexpected().join(u'\n').toStdString();
    // Both acceptances are on record with the service, under the typed name.
    TUserAgreementService service([address](QString*) { return address; }, 3000, {}, {});
    TAgreementListQuery all;
    const auto accepted = service.confidAgreementList(all);
    ASSERT_TRUE(accepted.has_value());
    QStringList contracts;
    for (const TAgreementAcceptance& a : *accepted) {
        EXPECT_EQ(a.userName, QStringLiteral("ANN OWNER"));
        EXPECT_EQ(a.userId, QStringLiteral("CLERK1"));
        contracts << a.contractName + QLatin1Char('/') + a.contractRev;
    }
    EXPECT_TRUE(contracts.contains(QStringLiteral("NMVTIS Inquiry2/3.0"))) << contracts.join(u',').toStdString();
    EXPECT_EQ(contracts.size(), 2) << contracts.join(u',').toStdString();
    // The report is archived under the data root, named by VIN and time.
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(QFileInfo(reports[0]).fileName().startsWith(QStringLiteral("NMVTIS") + kVin));
    EXPECT_TRUE(PdfText(reports[0]).contains(kVin)) << PdfText(reports[0]).toStdString();
    if (noViewer) {
        const QString told = QStringLiteral("No program to show the file is installed here; it was saved as %1.")
                                 .arg(QDir::toNativeSeparators(reports[0]));
        EXPECT_TRUE(ws.Modals().Shown().join(u'\n').contains(told)) << told.toStdString();
    }
    EXPECT_EQ(ReportedAgain(ws), QStringList({"CLERK1/ANN OWNER"}))
        << "the acceptance reported at a later start is on record under the clerk's name";
}

} // namespace
