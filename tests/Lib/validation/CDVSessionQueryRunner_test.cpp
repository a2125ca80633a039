// Lookup lists and rule queries through the dataset layer's session.
#include "CDVFakes.h"

#include "Lib/validation/CDVComboItems.h"
#include "Lib/validation/CDVSessionQueryRunner.h"
#include "framework/cAppFolders.h"
#include "platform/db/Session.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

class SessionRunner : public ::testing::Test {
protected:
    SessionRunner() : m_session(QStringLiteral("cdv-session-runner"))
    {
        m_session.OpenDatabase(QStringLiteral("dbTbls"), m_dir.path());
        m_session.ExecSQL(QStringLiteral("create table Lookup (TableName text, Code text, Description text)"), {},
                          QStringLiteral("dbTbls"));
        // Two rows belong to OWNTYPE and one to another list, so a query that ignored its filter
        // would show up as three rows.
        m_session.ExecSQL(QStringLiteral("insert into Lookup values ('OWNTYPE','I','Individual'),"
                                         "('OWNTYPE','C','Company'),('VEHSTATUS','U','Used')"),
                          {}, QStringLiteral("dbTbls"));
    }

    cdvtest::ScratchErrorLog m_log;
    // The order of these members matters. The runner is given a pointer to the session, and the
    // session has its database in the scratch folder, so they must be destroyed in the order
    // runner, session, folder, which is the reverse of their declaration.
    kyxtest::ScratchDir m_dir;
    kyx::db::Session m_session;
    CDVSessionQueryRunner m_runner{&m_session};
};

TEST_F(SessionRunner, RunsOnANamedDatabaseWithBoundValues)
{
    QList<QVariantList> rows;
    QString error;
    const QString sql = QStringLiteral("select Code, Description from Lookup where TableName = ? order by Code");
    // The database was opened as dbTbls, so its name is matched without regard to letter case.
    // Sorting by Code puts C before I, which fixes what the first row holds.
    ASSERT_TRUE(m_runner.Run(QStringLiteral("DBTBLS"), sql, {"OWNTYPE"}, &rows, &error)) << qPrintable(error);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows.at(0).at(0).toString(), QStringLiteral("C"));
    EXPECT_EQ(m_runner.ParameterCount(QStringLiteral("dbTbls"), sql, &error), 1);

    // A bound value is only compared, quotes and all, and no TableName equals this text. Pasted
    // between quotes in the SQL, the same text would make the condition true for every row. The
    // list still holds two rows from the run above, so Run must also replace the old contents.
    EXPECT_TRUE(m_runner.Run(QStringLiteral("dbTbls"), sql, {"x' or '1'='1"}, &rows, &error));
    EXPECT_TRUE(rows.isEmpty());
}

TEST_F(SessionRunner, ReportsWhatCannotRun)
{
    QList<QVariantList> rows;
    QString error;
    EXPECT_FALSE(m_runner.Run(QStringLiteral("dbCompany"), QStringLiteral("select 1"), {}, &rows, &error));
    EXPECT_EQ(error, QStringLiteral("Database dbCompany not found"));
    // A folder is no database name here: rule files cannot open folders.
    EXPECT_FALSE(m_runner.Run(m_dir.path(), QStringLiteral("select 1"), {}, &rows, &error));
    // A failed count is -1, which no real number of placeholders can be.
    EXPECT_EQ(m_runner.ParameterCount(m_dir.path(), QStringLiteral("select ?"), &error), -1);
    EXPECT_FALSE(m_runner.Run(QStringLiteral("dbTbls"), QStringLiteral("select nothing from nowhere"), {}, &rows, &error));
    EXPECT_FALSE(error.isEmpty());
    // The statement has one placeholder and gets no value, which is a failure and not a query with
    // a null in it.
    EXPECT_FALSE(m_runner.Run(QStringLiteral("dbTbls"), QStringLiteral("select ?"), {}, &rows, &error));
}

TEST_F(SessionRunner, FillsLookupLists)
{
    TCDVComboItemList lists;
    lists.SetQueryRunner(&m_runner);
    TQueryParams params;
    params.QueryName = QStringLiteral("OWNTYPE");
    params.dbName = QStringLiteral("dbTbls");
    params.SQL = QStringLiteral("select Code, Description from Lookup where TableName = 'OWNTYPE' order by Description");
    QString error;
    lists.SetQuery(params, &error);
    EXPECT_TRUE(error.isEmpty()) << qPrintable(error);
    // Both the list name and the code are found whatever their letter case: owntype finds OWNTYPE
    // and i finds I.
    EXPECT_EQ(lists.GetDescription(QStringLiteral("owntype"), QStringLiteral("i")), QStringLiteral("Individual"));
}

TEST_F(SessionRunner, LoadsTheShippedListsWithoutErrors)
{
    // This table and the two below stay empty. The load is judged by the error log, and selecting
    // from an empty table is no error.
    m_session.ExecSQL(QStringLiteral("create table Make (DMVMakeCode text, FullName text)"), {}, QStringLiteral("dbTbls"));
    // The saved insurers and lienholders of the data folder.
    kyxtest::ScratchDir data;
    m_session.OpenDatabase(QStringLiteral("dbData"), data.path());
    m_session.ExecSQL(QStringLiteral("create table InsCo (Code text, Name text)"), {}, QStringLiteral("dbData"));
    m_session.ExecSQL(QStringLiteral("create table Lien (LienCode text, Name text)"), {}, QStringLiteral("dbData"));
    QFile shipped(kyxtest::programDir() + QStringLiteral("/CDVQuery.Txt"));
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    kyxtest::ScratchDir program;
    program.write(QStringLiteral("CDVQuery.Txt"), shipped.readAll());
    // The path is changed only after the last ASSERT of this test, so an early return cannot leave
    // it pointing at a scratch folder that is gone.
    SetProgramFilePath(program.file(QStringLiteral("XOQKYX")));

    TCDVComboItemList lists;
    lists.SetQueryRunner(&m_runner);
    // The runner is set before the file name, so it is there for the queries in the file. The
    // program path is cleared right after this call, so the file must be found and read before
    // then.
    lists.SetQueryFileName(QStringLiteral("CDVQuery.Txt"));
    SetProgramFilePath(QString());

    EXPECT_TRUE(m_log.Entries().isEmpty()) << qPrintable(m_log.Entries().join(u'\n'));
    // None of the rows inserted by this test class holds this text, so it must come from the
    // shipped file itself.
    EXPECT_EQ(lists.GetDescription(QStringLiteral("DEALTYPEA"), QStringLiteral("TR2")),
              QStringLiteral("2 Step Title and Registration"));
    // The two entries are the Individual and Company rows of the fixture, which shows that this
    // list was filled by a query.
    EXPECT_EQ(lists.LookupListByName(QStringLiteral("OWNTYPE"))->Count(), 2);
}

} // namespace
