#pragma once
// One clerk's workstation as a program of its own (clerk_station.cpp) on a data root of its own whose workstation
// INI names the shared server database; the suite hands it one command at a time and reads what it says.
#include "framework/cCompany.h"
#include "support/PgTestCluster.h"
#include "support/QStringPrinter.h"
#include "support/TestClock.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <gtest/gtest.h>
#include <ostream>

// What the workstations say reads as text in a failure.
inline void PrintTo(const QStringList& lines, std::ostream* out)
{
    *out << "{\n" << lines.join(u'\n').toStdString() << "\n}";
}

namespace twostation
{

// The first control number of the suites' company; ControlAfter: the number `steps` numbers after it.
inline const QString kFirstControl = QStringLiteral("10000001");
inline QString ControlAfter(int steps)
{
    QString number = kFirstControl;
    for (int i = 0; i < steps; ++i)
        TCompany::DetermineNewControlNumber(number);
    return number;
}

// The DMS export the station's import reads: a CSV file of seven columns, one REGT element per record after the
// style sheet.
inline const QByteArray kDealsMap = "FieldDelimiter=,\nHeaderLines=1\nField=Control\nField=Own1LastName\n"
                                    "Field=VehYear\nField=Lien1Amount\nField=Lien1Date\nField=VehVIN\nField=Nonsense\n";
inline const QByteArray kDealsStyle =
    R"(<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
<xsl:output method="xml" encoding="UTF-16"/>
<xsl:template match="/"><DEALS><xsl:for-each select="Records/Record"><REGT><xsl:copy-of select="*"/></REGT></xsl:for-each></DEALS></xsl:template>
</xsl:stylesheet>
)";

// A workstation INI that names the server database.
inline QByteArray StationIni(const kyxtest::PgTestCluster& cluster, const QString& database)
{
    return QStringLiteral("[Database]\r\nHost=%1\r\nPort=%2\r\nDatabase=%3\r\nUser=%4\r\n")
        .arg(cluster.SocketDir())
        .arg(cluster.Port())
        .arg(database, kyxtest::PgTestCluster::Role())
        .toUtf8();
}

// A workstation's data root as the program names it (a folder XOQKYX) in scratch, its INI naming the database.
inline QString StationRoot(kyxtest::ScratchDir& scratch, const kyxtest::PgTestCluster& cluster, const QString& database,
                           const QString& station)
{
    scratch.write(station + QStringLiteral("/XOQKYX/XOCONFIG.INI"), StationIni(cluster, database));
    return scratch.file(station + QStringLiteral("/XOQKYX"));
}

// The running test's name, as the name of its database: the server keeps 63 characters of a name, so it is cut
// well short of that, and a database named after it with a suffix stays a database of its own.
inline QString TestDatabaseName()
{
    return QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name()).toLower().left(40);
}

class StationProcess
{
public:
    StationProcess(const kyxtest::PgTestCluster& cluster, const QString& database) : m_rootPath(m_scratch.path())
    {
        QFile ini(m_scratch.file(QStringLiteral("XOCONFIG.INI")));
        if (ini.open(QIODevice::WriteOnly))
            ini.write(StationIni(cluster, database));
        Start();
    }
    // A workstation on a data root set up beforehand, with the settings its XOCONFIG.INI holds.
    explicit StationProcess(const QString& root) : m_rootPath(root) { Start(); }
    ~StationProcess()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.write("quit\n");
        if (!m_process.waitForFinished(10000)) {
            m_process.kill();
            m_process.waitForFinished(10000);
        }
    }
    StationProcess(const StationProcess&) = delete;
    StationProcess& operator=(const StationProcess&) = delete;

    QString Root() const { return m_rootPath; }
    qint64 Pid() const { return m_process.processId(); }

    void Send(const QString& command) { m_process.write(command.toUtf8() + '\n'); }

    // The next line the workstation says; empty when it says nothing within ms or has ended.
    QString Line(int ms = 120000)
    {
        const QDeadlineTimer deadline(ms);
        while (!m_process.canReadLine()) {
            if (deadline.hasExpired() || m_process.state() == QProcess::NotRunning)
                return {};
            m_process.waitForReadyRead(100);
        }
        return QString::fromUtf8(m_process.readLine()).trimmed();
    }

    // The lines up to the command's end; `ended` is that last line ("ok", "failed <why>", or empty when the
    // workstation fell silent).
    QStringList Until(QString& ended, int ms = 240000)
    {
        QStringList lines;
        for (;;) {
            ended = Line(ms);
            if (ended.isEmpty() || ended == u"ok" || ended.startsWith(QStringLiteral("failed ")))
                return lines;
            lines << ended;
        }
    }

    // Runs a command to its end; the lines it said. A command that fails fails the test.
    QStringList Do(const QString& command, int ms = 240000)
    {
        Send(command);
        return Finish(command, ms);
    }

    // The end of a command sent before.
    QStringList Finish(const QString& command, int ms = 240000)
    {
        QString ended;
        const QStringList lines = Until(ended, ms);
        EXPECT_EQ(ended.toStdString(), "ok") << command.toStdString() << "\n" << lines.join(u'\n').toStdString();
        return lines;
    }

private:
    void Start()
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QCoreApplication::applicationDirPath() + QStringLiteral("/kyx_clerk_station"),
                        {m_rootPath, kyxtest::programDir(), kyxtest::kSetMoment.toString(Qt::ISODate)});
        m_process.waitForStarted(10000);
    }

    kyxtest::ScratchDir m_scratch;
    QString m_rootPath;
    QProcess m_process;
};

} // namespace twostation
