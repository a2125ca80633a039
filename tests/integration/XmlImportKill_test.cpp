// A workstation ended while it stages deals on the XML road: the next Get Deals imports every deal once, leaves
// nothing staged and reports no file as failed, whether the end came between one-deal files or inside a file of
// many deals.
#include "ImportFixture.h"
#include "XmlRoadFiles.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

using namespace kyxtest;

namespace
{

class XmlImportKill : public ImportTest
{
protected:
    void SetUp() override
    {
        ImportTest::SetUp();
        settings.ImportXMLFile = dir.write(QStringLiteral("deals.map"), kXmlRoadMap);
        settings.ImportXSLTFile = dir.write(QStringLiteral("deals.xsl"), kXmlRoadStyle);
        settings.ActiveCompanyId = 3;
    }

    // Files of deals K<file>-<deal>; returns every control.
    QStringList writeDealFiles(int files, int dealsPerFile)
    {
        QStringList controls;
        for (int f = 0; f < files; ++f) {
            QStringList file;
            for (int d = 0; d < dealsPerFile; ++d)
                file << QStringLiteral("K%1-%2").arg(f).arg(d);
            dir.write(QStringLiteral("dms/deals%1.csv").arg(f, 4, 10, QLatin1Char('0')), XmlRoadDeals(file));
            controls << file;
        }
        return controls;
    }

    int count(const QString& sql)
    {
        return session.SelectValue(sql, {}, kyx::db::Session::dbCompany).toInt();
    }

    // Runs the import in a process of its own and ends it at once when `staged` deals are staged.
    void importEndedAfter(int staged)
    {
        QProcess runner;
        runner.setProcessChannelMode(QProcess::ForwardedChannels);
        StartXmlImportRunner(runner, {company, tbls, importDir, settings.ImportXMLFile, settings.ImportXSLTFile,
                                      QStringLiteral("retain")});
        ASSERT_TRUE(runner.waitForStarted(10000));
        QElapsedTimer limit;
        limit.start();
        while (count(QStringLiteral("select count(*) from RegtImport")) < staged && limit.elapsed() < 60000 &&
               runner.state() == QProcess::Running)
            QThread::msleep(2);
        ASSERT_EQ(runner.state(), QProcess::Running) << "the import ended before the chosen point";
        runner.kill();
        ASSERT_TRUE(runner.waitForFinished(30000));
    }
};

} // namespace

TEST_F(XmlImportKill, GetDealsAfterAnImportEndedWhileStagingImportsEveryDealOnce)
{
    struct Case {
        const char* what;
        int files, dealsPerFile, endAfter;
    } cases[] = {
        {"one-deal files", 120, 1, 40},
        {"one file of many deals", 1, 10000, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TDialogService::Instance().Reset();
        for (const char* table : {"Regt", "RegtImport"})
            session.ExecSQL(QStringLiteral("delete from %1").arg(QLatin1String(table)), {}, kyx::db::Session::dbCompany);
        const QStringList controls = writeDealFiles(c.files, c.dealsPerFile);
        importEndedAfter(c.endAfter);
        const int left = count(QStringLiteral("select count(*) from RegtImport"));
        ASSERT_GE(left, c.endAfter);
        ASSERT_LT(left, int(controls.size())) << "the import was ended while it staged";
        ASSERT_EQ(rowCount(), 0) << "the import was ended before it copied any deal";

        // The clerk's Get Deals on the next start.
        EXPECT_EQ(import->ImportXML(), int(controls.size()));
        EXPECT_EQ(rowCount(), int(controls.size()));
        EXPECT_EQ(count(QStringLiteral("select count(distinct Control) from Regt")), int(controls.size()))
            << "a deal was imported twice";
        EXPECT_EQ(count(QStringLiteral("select count(*) from Regt where Control like 'K%'")), int(controls.size()));
        EXPECT_EQ(rowCount(QStringLiteral("RegtImport")), 0) << "a deal stays staged to come back again";
        EXPECT_FALSE(QDir(importDir + QStringLiteral("Failed")).exists()) << "a file was reported as failed";
        EXPECT_TRUE(QDir(importDir).entryList({QStringLiteral("*.csv")}, QDir::Files).isEmpty());
        for (const TDialogRecord& box : TDialogService::Instance().Shown())
            ADD_FAILURE() << "box shown: " << box.text.toStdString();
    }
}
