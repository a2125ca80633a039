/*
 * Runs RebuildCompany and RebuildTableID against a scratch company and template, each holding a
 * small Regt table. The fixture opens both in one Session, and a fake program supplies the
 * callbacks that close windows, close and reopen tables, and write the log. Those callbacks record
 * what they are called with, so a test compares the order of calls and the log text as well as the
 * returned result. The cases cover success, a missing template, a refused window close, the
 * database server's page check and the renumbering of repeated ids.
 */
#include "../AdminFixture.h"
#include "admin/repair/uRebuildAll.h"
#include "platform/db/Schema.h"
#include "platform/db/Session.h"
#include "platform/db/pg/PgEngine.h"

#include <gtest/gtest.h>

namespace
{
using namespace kyx::db;

// Records the calls made through a TAdminEnvironment. The lambdas from env() hold a pointer to
// this object, so it must outlive each environment it hands out; as a fixture member it lives for
// the whole test.
struct Program {
    // The answer KillAll gives. False plays a program whose windows refuse to close.
    bool windowsClose = true;
    QStringList calls, log;
    TAdminEnvironment env()
    {
        TAdminEnvironment e;
        e.KillAll = [this] { calls << QStringLiteral("KillAll"); return windowsClose; };
        e.CloseTables = [this] { calls << QStringLiteral("CloseTables"); return true; };
        e.ReopenTables = [this] { calls << QStringLiteral("ReopenTables"); return true; };
        e.Log = [this](TLogType type, TMsgDlgType, const QString& text, bool) {
            // An entry is the numeric log type, a space and the text, so an expected string such
            // as "2 Table maintenance complete." checks the type and the wording together.
            log << QString::number(type) + QLatin1Char(' ') + text;
        };
        return e;
    }
};

class RebuildAllTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A file is put into each company folder before the session opens it, so both paths are
        // there for OpenDatabase and for the request.
        dir.write(QStringLiteral("Company 1/x"), "");
        dir.write(QStringLiteral("COMPANY/x"), "");
        session.OpenDatabase(Session::dbCompany, dir.file(QStringLiteral("Company 1")));
        session.OpenDatabase(QStringLiteral("template"), dir.file(QStringLiteral("COMPANY")));
        const FieldDefList fields{FieldDef{QStringLiteral("Id"), ftInteger, 0, false}};
        // Both databases get the same layout, so the tests start with a company that agrees with
        // its template.
        for (const QString& db : {Session::dbCompany, QStringLiteral("template")})
            CreateTable(session, db, QStringLiteral("Regt"), fields, {});
    }
    // The folder named by templ need not exist, which is how a test asks for a rebuild without a
    // template. The server part stays unset, and a test that wants the server's page check fills
    // it in.
    TRebuildRequest request(const QString& templ = QStringLiteral("COMPANY"))
    {
        return {dir.file(QStringLiteral("Company 1")), dir.file(templ), std::nullopt};
    }
    kyxtest::ScratchDir dir;
    Session session{QStringLiteral("rebuild")};
    Program program;
};

TEST_F(RebuildAllTest, SuccessIsLoggedAsComplete)
{
    const TAdminResult result = RebuildCompany(program.env(), session, request());
    EXPECT_TRUE(result.Ok);
    EXPECT_EQ(result.Message, QStringLiteral("Current company rebuild has been successful"));
    // The whole list is compared, so an extra, missing or reordered call fails: the windows close
    // first, then the tables, and the tables are reopened at the end.
    EXPECT_EQ(program.calls, (QStringList{QStringLiteral("KillAll"), QStringLiteral("CloseTables"),
                                          QStringLiteral("ReopenTables")}));
    EXPECT_EQ(program.log.last(), QStringLiteral("2 Table maintenance complete."));
}

TEST_F(RebuildAllTest, NoTemplateFailsToTheErrorLogAndNeverReadsComplete)
{
    const TAdminResult result = RebuildCompany(program.env(), session, request(QStringLiteral("missing")));
    EXPECT_FALSE(result.Ok);
    EXPECT_EQ(result.Message, QStringLiteral("Current company rebuild failed"));
    // An ASSERT, because the checks below call first(), which must not run on an empty list.
    ASSERT_EQ(program.log.size(), 1);
    EXPECT_TRUE(program.log.first().startsWith(QStringLiteral("3 Current company rebuild failed:") +
                                               dir.file(QStringLiteral("Company 1"))));
    EXPECT_TRUE(program.log.first().contains(QStringLiteral("template company is missing")));
    // The tables are reopened even though the rebuild failed; otherwise the program would be left
    // without them.
    EXPECT_EQ(program.calls.last(), QStringLiteral("ReopenTables"));
}

// On the database server its own check of the tables' pages runs as well: without the amcheck extension the daily
// log says that it could not, and the rebuild stands; with it, sound tables pass.
TEST_F(RebuildAllTest, OnTheServerThePagesAreCheckedWhereTheDatabaseCan)
{
    // The cast gives null for an engine that is not a PgEngine, and the test is then skipped.
    auto* server = dynamic_cast<PgEngine*>(&session.GetEngine());
    if (!server)
        GTEST_SKIP() << "the database server only: its own check of its pages";
    // An extension left in the database would hide the first case, so it is dropped before the run
    // that expects the check to be unavailable.
    server->ExecServer(QStringLiteral("DROP EXTENSION IF EXISTS amcheck"), QStringLiteral("test"));
    TRebuildRequest checked = request();
    checked.Server = TPgServer{};
    // Assigns just the connection options, the base part of TPgServer. Its other fields keep their
    // default values.
    static_cast<PgConnectionOptions&>(*checked.Server) = server->Options();
    TAdminResult result = RebuildCompany(program.env(), session, checked);
    ASSERT_TRUE(result.Ok) << program.log.join(u'\n').toStdString();
    EXPECT_EQ(program.log.filter(QStringLiteral("amcheck")).size(), 1) << program.log.join(u'\n').toStdString();
    EXPECT_EQ(program.log.last(), QStringLiteral("2 Table maintenance complete."));

    server->ExecServer(QStringLiteral("CREATE EXTENSION amcheck"), QStringLiteral("test"));
    // The first run logged a line that mentions amcheck; without the clear it would fail the
    // isEmpty check below.
    program.log.clear();
    result = RebuildCompany(program.env(), session, checked);
    // Dropped before the assertions, since a failing ASSERT leaves the test at once and would
    // leave the extension in the server's database.
    server->ExecServer(QStringLiteral("DROP EXTENSION amcheck"), QStringLiteral("test"));
    ASSERT_TRUE(result.Ok) << program.log.join(u'\n').toStdString();
    EXPECT_TRUE(program.log.filter(QStringLiteral("amcheck")).isEmpty()) << program.log.join(u'\n').toStdString();
    EXPECT_EQ(program.log.last(), QStringLiteral("2 Table maintenance complete."));
}

TEST_F(RebuildAllTest, ARefusedWindowStopsBeforeAnything)
{
    program.windowsClose = false;
    EXPECT_FALSE(RebuildCompany(program.env(), session, request()).Ok);
    // KillAll is the sole call: after a refusal no table has been closed, so none has to be
    // reopened, and nothing is logged.
    EXPECT_EQ(program.calls, QStringList{QStringLiteral("KillAll")});
    EXPECT_TRUE(program.log.isEmpty());
}

TEST_F(RebuildAllTest, RepeatedIdsGetTheNextIdsInStoredOrder)
{
    // The last argument of RebuildTableID, 10, is the first id to give out. The first row with an
    // id keeps it: the second 2 becomes 10 and the second 3 becomes 11, while the NULL row stays
    // NULL and reads as "-" in the query below.
    session.ExecSQL(QStringLiteral("INSERT INTO Regt (Id) VALUES (1), (2), (2), (3), (3), (NULL)"), {}, Session::dbCompany);
    const TAdminResult result = RebuildTableID(session, Session::dbCompany, QStringLiteral("Regt"), 10);
    EXPECT_TRUE(result.Ok);
    EXPECT_EQ(result.Message, QStringLiteral("Regt was repaired successfully."));
    EXPECT_EQ(admintest::joined(session, QStringLiteral("SELECT coalesce(CAST(Id AS TEXT), '-') FROM Regt ORDER BY rowid"),
                                Session::dbCompany),
              QStringLiteral("1,2,10,3,11,-"));
    // Notes has no Id column, so there is nothing to renumber and the call must report failure.
    CreateTable(session, Session::dbCompany, QStringLiteral("Notes"),
                {FieldDef{QStringLiteral("Text"), ftString, 10, false}}, {});
    const TAdminResult noId = RebuildTableID(session, Session::dbCompany, QStringLiteral("Notes"), 1);
    EXPECT_FALSE(noId.Ok);
    EXPECT_EQ(noId.Message, QStringLiteral("Notes cannot be repair."));
}

} // namespace
