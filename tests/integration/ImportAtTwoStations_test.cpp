// Two workstations of one company import on the XML road at the same moment, each a process of its own (on the
// database server when the suites run there): every deal of both is stored once, with "retain deals" on and off,
// and a deal that is not stored stays staged and its clerk is told. Both pick from the one staging table: a deal
// the other workstation stored is said to be stored there, never listed as not stored.
#include "ImportFixture.h"
#include "XmlRoadFiles.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QRegularExpression>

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

    // The controls of what a workstation said, from the boxes whose text begins with heading: the "Control <n>:"
    // lines of the box of deals not stored, the list after the heading of the deals stored elsewhere.
    static QStringList told(const QString& said, const QString& heading)
    {
        static const QRegularExpression line(QStringLiteral("Control (\\S+):"));
        QStringList controls;
        for (const QString& box : said.split(u'\n')) {
            const qsizetype at = box.indexOf(heading);
            if (at < 0)
                continue;
            const QString text = box.mid(at + heading.size());
            if (heading.contains(QLatin1String("not stored"))) {
                for (auto it = line.globalMatch(text.section(QStringLiteral("These deals"), 0, 0)); it.hasNext();)
                    controls << it.next().captured(1);
            } else {
                // The box's text is said in double quotes.
                QString list = text.section(QStringLiteral(" | "), -1).trimmed();
                if (list.endsWith(u'"'))
                    list.chop(1);
                controls << list.split(QStringLiteral(", "), Qt::SkipEmptyParts);
            }
        }
        return controls;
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
            QStringList notStoredButStored, elsewhereButNotStored;
            for (const QString& said1 : said) {
                for (const QString& control :
                     told(said1, QStringLiteral("These deals were not stored in the registrations:")))
                    if (count(QStringLiteral("Regt"), control) > 0)
                        notStoredButStored << control;
                for (const QString& control : told(
                         said1, QStringLiteral("These deals were stored in the registrations at another workstation:")))
                    if (count(QStringLiteral("Regt"), control) != 1)
                        elsewhereButNotStored << control;
            }
            EXPECT_EQ(notStoredButStored, QStringList()) << "stored, but its clerk was told it was not\n"
                                                         << said[0].toStdString() << said[1].toStdString();
            EXPECT_EQ(elsewhereButNotStored, QStringList()) << "said to be stored at the other workstation, but not\n"
                                                            << said[0].toStdString() << said[1].toStdString();
            EXPECT_EQ(twice, QStringList()) << "stored twice";
            EXPECT_EQ(lost, QStringList()) << "neither stored nor staged with the clerk told\n"
                                           << said[0].toStdString() << said[1].toStdString();
            EXPECT_EQ(rowCount(), int(controls.size())) << said[0].toStdString() << said[1].toStdString();
        }
    }
}
