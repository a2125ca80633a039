// Two workstations of one company import on the XML road at the same moment, each a process of its own (on the
// database server when the suites run there): every deal of both is stored once, with "retain deals" on and off,
// and a deal that is not stored stays staged and its clerk is told.
#include "ImportFixture.h"
#include "XmlRoadFiles.h"

#include <QDeadlineTimer>
#include <QProcess>

using namespace kyxtest;

namespace
{

class ImportAtTwoStations : public ImportTest
{
protected:
    // One file of deals <prefix>000, <prefix>001, ... in the workstation's own import folder; returns the folder.
    QString writeDeals(const QString& prefix, int deals, QStringList& controls)
    {
        QStringList file;
        for (int d = 0; d < deals; ++d)
            file << prefix + QStringLiteral("%1").arg(d, 3, 10, QLatin1Char('0'));
        dir.write(QStringLiteral("dms%1/deals.csv").arg(prefix), XmlRoadDeals(file));
        controls << file;
        return dir.file(QStringLiteral("dms%1").arg(prefix)) + QStringLiteral("/");
    }

    int count(const QString& table, const QString& control)
    {
        return session
            .SelectValue(QStringLiteral("select count(*) from %1 where Control = :c").arg(table), {control},
                         kyx::db::Session::dbCompany)
            .toInt();
    }
};

} // namespace

TEST_F(ImportAtTwoStations, EveryDealIsStoredOnceWhileBothImport)
{
    constexpr int kDeals = 200;
    constexpr int kRounds = 3;
    const QString map = dir.write(QStringLiteral("deals.map"), kXmlRoadMap);
    const QString style = dir.write(QStringLiteral("deals.xsl"), kXmlRoadStyle);
    for (const char* retain : {"retain", "flush"}) {
        for (int round = 0; round < kRounds; ++round) {
            SCOPED_TRACE(std::string(retain) + " round " + std::to_string(round));
            for (const char* table : {"Regt", "RegtImport"})
                session.ExecSQL(QStringLiteral("delete from %1").arg(QLatin1String(table)), {},
                                kyx::db::Session::dbCompany);
            QStringList controls;
            QProcess stations[2];
            QString said[2];
            for (int s = 0; s < 2; ++s) {
                const QString folder = writeDeals(QStringLiteral("S%1R%2").arg(s).arg(round), kDeals, controls);
                stations[s].setProcessChannelMode(QProcess::ForwardedErrorChannel);
                StartXmlImportRunner(stations[s], {company, tbls, folder, map, style, QString::fromLatin1(retain)});
            }
            // Both are waited on by turns, so that neither stops on a full pipe while the other is waited for.
            const QDeadlineTimer deadline(300000);
            while ((stations[0].state() != QProcess::NotRunning || stations[1].state() != QProcess::NotRunning) &&
                   !deadline.hasExpired())
                for (QProcess& station : stations)
                    station.waitForFinished(50);
            for (int s = 0; s < 2; ++s) {
                ASSERT_EQ(stations[s].state(), QProcess::NotRunning) << "workstation " << s << " did not end";
                ASSERT_EQ(stations[s].exitCode(), 0);
                said[s] = QString::fromUtf8(stations[s].readAllStandardOutput());
            }
            QStringList twice, lost;
            for (const QString& control : controls) {
                const int stored = count(QStringLiteral("Regt"), control);
                if (stored > 1)
                    twice << control;
                const QString told = QStringLiteral("Control ") + control + u':';
                if (stored == 0 && !(count(QStringLiteral("RegtImport"), control) > 0 &&
                                     (said[0].contains(told) || said[1].contains(told))))
                    lost << control;
            }
            EXPECT_EQ(twice, QStringList()) << "stored twice";
            EXPECT_EQ(lost, QStringList()) << "neither stored nor staged with the clerk told\n"
                                           << said[0].toStdString() << said[1].toStdString();
            EXPECT_EQ(rowCount(), int(controls.size())) << said[0].toStdString() << said[1].toStdString();
        }
    }
}
