// Lookup lists: the file grammar, loading through SQL, look-ups, item edits and attached controls.
#include "CDVFakes.h"

#include "Lib/validation/CDVComboItems.h"
#include "Lib/validation/CDVQueryRunner.h"
#include "framework/cAppFolders.h"

#include <sqlite3.h>

#include "support/FuzzInput.h"

#include <gtest/gtest.h>

namespace {

using cdvtest::FakeControl;

// Runs a whole SQL text, which may hold several statements. A failure is a non-fatal expectation
// that names the SQL and SQLite's message, so the calling fixture or test goes on.
void Exec(sqlite3* db, const char* sql)
{
    // Stays null on success, hence the check before it is streamed. The text belongs to SQLite's
    // allocator and is released with sqlite3_free, which accepts null.
    char* message = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &message), SQLITE_OK) << sql << ": " << (message ? message : "");
    sqlite3_free(message);
}

// One input line with the outcome expected of it. The fields after kind are compared for Valid
// lines alone; in the other cases they are fillers.
struct LineCase {
    const char* line;
    CDVQueryLine kind;
    const char* name;
    int comboType;
    const char* sql;
    const char* parameter;
};

class QueryLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(QueryLine, IsReadByTheGrammar)
{
    const LineCase& c = GetParam();
    TQueryParams params;
    // Must be fatal: with the wrong kind, the comparisons below would read fields the parser may
    // not have set.
    ASSERT_EQ(CDVParseQueryLine(QString::fromUtf8(c.line), &params), c.kind) << c.line;
    if (c.kind != CDVQueryLine::Valid)
        return;
    EXPECT_EQ(params.QueryName, QString::fromUtf8(c.name));
    EXPECT_EQ(int(params.ComboType), c.comboType);
    EXPECT_EQ(params.SQL, QString::fromUtf8(c.sql));
    EXPECT_EQ(params.Parameter, QString::fromUtf8(c.parameter));
}

// The comment mark counts only in the first column: " *X" is a list named "*X" because the blank
// is dropped later, by the item split. A combo type that is no number (x) or is out of range (7)
// becomes 0 and does not reject the line. In the last case the SQL is unquoted and splits at its
// blanks into A, dbTbls, 1, select, Code, from, T; the fourth item is the SQL, the fifth the
// parameter, and the rest is dropped.
INSTANTIATE_TEST_SUITE_P(
    Cases, QueryLine,
    ::testing::Values(
        LineCase{"* a comment", CDVQueryLine::Comment, "", 0, "", ""},
        LineCase{"*TRANSTYPES,dbTbls,1,\"select 1\"", CDVQueryLine::Comment, "", 0, "", ""},
        LineCase{" *X,dbTbls,1,\"select 1\"", CDVQueryLine::Valid, "*X", 1, "select 1", ""}, // not stripped first
        LineCase{"", CDVQueryLine::Blank, "", 0, "", ""}, LineCase{"   ", CDVQueryLine::Blank, "", 0, "", ""},
        LineCase{"A,dbTbls,1", CDVQueryLine::TooFewItems, "", 0, "", ""},
        LineCase{"A,dbTbls,3,\"select a, b from t\"", CDVQueryLine::Valid, "A", 3, "select a, b from t", ""},
        LineCase{"A,dbTbls,x,\"s\"", CDVQueryLine::Valid, "A", 0, "s", ""},
        LineCase{"A,dbTbls,7,\"s\"", CDVQueryLine::Valid, "A", 0, "s", ""},
        LineCase{"A,dbTbls,2,\"s ?\",P1", CDVQueryLine::Valid, "A", 2, "s ?", "P1"},
        LineCase{"A,dbTbls,1,select Code from T", CDVQueryLine::Valid, "A", 1, "select", "Code"}));

// A statement and the number of values that have to be bound to run it.
struct CountCase {
    const char* sql;
    int count;
};

class SqlParameters : public ::testing::TestWithParam<CountCase> {};

TEST_P(SqlParameters, AreCountedOutsideLiterals)
{
    EXPECT_EQ(CDVCountSqlParameters(QString::fromUtf8(GetParam().sql)), GetParam().count) << GetParam().sql;
}

// A repeated name is one parameter: ":a, :b, :a" gives 2. A question mark inside single or double
// quotes, brackets, a line comment or a block comment does not count, so the fourth case gives 0.
// The doubled quote in 'it''s' does not end the literal, so the mark after it is still found and
// the count is 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, SqlParameters,
    ::testing::Values(CountCase{"select 1", 0}, CountCase{"select ? , ?", 2}, CountCase{"select :a, :b, :a", 2},
                      CountCase{"select '?', \"a?\", [b?] -- ?\n /* ? */", 0}, CountCase{"select @p, $q, ?1", 3},
                      CountCase{"select 'it''s', ?", 1}, CountCase{"select x from t where a = :name or b = :name", 1}));

// Gives each test a fresh in-memory database, a scratch folder that stands in for the program
// folder, and an empty registry wired to a runner. Tests fill the registry either through LoadFile
// or directly with Params and SetQuery.
class LookupLists : public ::testing::Test {
protected:
    LookupLists()
    {
        // Bare names such as CDVQuery.Txt are looked up beside the program file, so this path must
        // point into the scratch folder before a list file is loaded.
        SetProgramFilePath(m_dir.file(QStringLiteral("XOQKYX")));
        EXPECT_EQ(sqlite3_open(":memory:", &m_db), SQLITE_OK);
        Exec(m_db, "create table Lookup (TableName text, Code text, Description text)");
        // Seven rows in all. Several tests depend on these counts, for example two rows for
        // OWNTYPE and one for VEHCONDITION.
        Exec(m_db, "insert into Lookup values ('OWNTYPE','I','Individual'),('OWNTYPE','C','Company'),"
                   "('VEHSTATUS','N','New'),('VEHSTATUS','U','Used'),('VEHCONDITION','F','Flood'),"
                   "('VCTRANS','PA','01'),('POLKMOTIVE','G','GAS')");
        Exec(m_db, "create table Make (DMVMakeCode text, FullName text)");
        Exec(m_db, "insert into Make values ('FORD','Ford'),('CHEV','Chevrolet')");
        // The saved insurers and lienholders of the data folder.
        Exec(m_db, "create table InsCo (Code text, Name text)");
        Exec(m_db, "create table Lien (LienCode text, Name text)");
        // Both names share one connection, so a table created above is found under either. The
        // fixture keeps ownership of the handle and closes it once.
        m_runner.AddDatabase(QStringLiteral("dbTbls"), m_db);
        m_runner.AddDatabase(QStringLiteral("dbData"), m_db);
        m_lists.SetQueryRunner(&m_runner);
    }
    ~LookupLists() override
    {
        // The lists go first, while the database they query is still open.
        m_lists.Clear();
        sqlite3_close_v2(m_db);
        // The path is shared by the whole process; without the reset, later tests would still look
        // in this test's scratch folder.
        SetProgramFilePath(QString());
    }

    // Writes the list file and makes it current. The first call only names the file, so its lines
    // are read at the next question to the registry; later calls reload at once through
    // LoadQueries. A test that needs the first file's lists in place must therefore ask for one
    // before it calls this again.
    void LoadFile(const QByteArray& text)
    {
        m_dir.write(QStringLiteral("CDVQuery.Txt"), text);
        if (m_lists.QueryFileName().isEmpty())
            m_lists.SetQueryFileName(QStringLiteral("CDVQuery.Txt")); // the first question loads the file
        else
            m_lists.LoadQueries();
    }

    // Builds the parameters of a list on dbTbls. ComboType keeps the default of TQueryParams; a
    // test that needs another one sets it on the result.
    TQueryParams Params(const char* name, const char* sql, const char* parameter = "")
    {
        TQueryParams p;
        p.QueryName = QString::fromUtf8(name);
        p.dbName = QStringLiteral("dbTbls");
        p.SQL = QString::fromUtf8(sql);
        p.Parameter = QString::fromUtf8(parameter);
        return p;
    }

    // The order of these members matters. They are destroyed from the last to the first, so
    // m_lists goes before the runner it points to, and the error log outlives everything that
    // might still write to it.
    cdvtest::ScratchErrorLog m_log;
    kyxtest::ScratchDir m_dir;
    sqlite3* m_db = nullptr;
    CDVSqlQueryRunner m_runner;
    TCDVComboItemList m_lists;
};

TEST_F(LookupLists, LoadEveryUsableLineAndLogTheOthers)
{
    LoadFile("* lists\n"
             "OWNTYPE,dbTbls,0,\"select Code, Description from Lookup where TableName = 'OWNTYPE' order by Code\"\n"
             "SHORT,dbTbls,1\n"
             "BROKEN,dbTbls,0,\"select nothing from nowhere\"\n"
             "UNQUOTED,dbTbls,0,select Code, Description from Lookup\n"
             "COND,dbTbls,0,\"select Code, Description from Lookup where TableName = ?\",VEHCONDITION\n"
             "NOPARAM,dbTbls,0,\"select Code, Description from Lookup where TableName = ?\"\n"
             "TWOPARAMS,dbTbls,0,\"select Code, Description from Lookup where TableName = ? and Code = ?\",VEHSTATUS\n"
             "ONECOLUMN,dbTbls,0,\"select Code from Lookup\"\n"
             "ELSEWHERE,dbCompany,0,\"select 1, 2\"\n"
             "owntype,dbTbls,0,\"select broken\"\n"
             "MAKES,dbTbls,2,\"select DMVMakeCode, FullName from Make order by FullName\"\n");

    // Lines after the failures still load.
    ASSERT_NE(m_lists.LookupListByName(QStringLiteral("MAKES")), nullptr);
    // The rows keep the order the query gives them: Chevrolet sorts before Ford, so CHEV comes
    // first although it was inserted second.
    EXPECT_EQ(m_lists.LookupListByName(QStringLiteral("MAKES"))->CodeList(), (QStringList{"CHEV", "FORD"}));
    EXPECT_EQ(m_lists.LookupListByName(QStringLiteral("OWNTYPE"))->DescList(), (QStringList{"Company", "Individual"}));
    EXPECT_EQ(m_lists.LookupListByName(QStringLiteral("COND"))->CodeList(), QStringList{"F"});
    EXPECT_EQ(m_lists.LookupListByName(QStringLiteral("SHORT")), nullptr);
    // A list whose query failed stays registered, empty, so that a reload can fill it.
    ASSERT_NE(m_lists.LookupListByName(QStringLiteral("BROKEN")), nullptr);
    EXPECT_EQ(m_lists.LookupListByName(QStringLiteral("BROKEN"))->Count(), 0);
    // Eleven lines follow the comment. SHORT is ignored and owntype reuses the entry of OWNTYPE,
    // which leaves 9 names.
    EXPECT_EQ(m_lists.Count(), 9);

    const QStringList entries = m_log.Entries();
    // Looks for a fragment in any entry, so the checks do not depend on the full wording or on the
    // order of the log.
    const auto logged = [&](const char* text) {
        for (const QString& e : entries) {
            if (e.contains(QString::fromUtf8(text)))
                return true;
        }
        return false;
    };
    EXPECT_TRUE(logged("fewer than four items; line ignored (CDVQuery.Txt line 3: SHORT,dbTbls,1)"));
    EXPECT_TRUE(logged("line 4: BROKEN"));
    EXPECT_TRUE(logged("line 5: UNQUOTED")); // the SQL is only its first word
    EXPECT_TRUE(logged("line 7: NOPARAM"));  // its parameter has no value
    EXPECT_TRUE(logged("line 8: TWOPARAMS")); // the fifth item sets no parameter of a two-parameter query
    EXPECT_TRUE(logged("line 9: ONECOLUMN"));
    EXPECT_TRUE(logged("Database dbCompany not found"));
    EXPECT_TRUE(logged("list owntype is defined again")); // and its query still ran:
    EXPECT_TRUE(logged("line 11: owntype"));
    EXPECT_EQ(entries.size(), 9);
    EXPECT_EQ(entries.first().left(18), QStringLiteral("CDV: LoadQueries: "));
}

// The parameter of one line must not carry over to the next, shorter one; otherwise B would hold
// OWNTYPE as a value for a query without a parameter.
TEST_F(LookupLists, AFourItemLineHasNoParameterAfterAFiveItemLine)
{
    LoadFile("A,dbTbls,0,\"select Code, Description from Lookup where TableName = ?\",OWNTYPE\n"
             "B,dbTbls,0,\"select Code, Description from Make\"\n");
    TQueryParams b;
    // This question loads the file. The lower-case b finds the list B.
    ASSERT_TRUE(m_lists.GetQueryParams(QStringLiteral("b"), &b));
    EXPECT_TRUE(b.Parameter.isEmpty());
    EXPECT_EQ(m_lists.PairName(0), QStringLiteral("A"));
    EXPECT_EQ(m_lists.IndexOf(QStringLiteral("B")), 1);
    EXPECT_EQ(m_lists.LookupLists(1), m_lists.LookupListByName(QStringLiteral("B")));
    // With two lists the valid indexes are 0 and 1. Past the end, LookupLists gives null and
    // PairName an empty string, with no need to check the index first.
    EXPECT_EQ(m_lists.LookupLists(2), nullptr);
    EXPECT_TRUE(m_lists.PairName(5).isEmpty());
}

TEST_F(LookupLists, ReloadingTheFileReplacesEveryListAndAMissingFileChangesNothing)
{
    LoadFile("A,dbTbls,0,\"select Code, Description from Make\"\n");
    LoadFile("B,dbTbls,0,\"select Code, Description from Make\"\n");
    EXPECT_EQ(m_lists.LookupListByName(QStringLiteral("A")), nullptr);
    EXPECT_NE(m_lists.LookupListByName(QStringLiteral("B")), nullptr);
    // A new name takes effect at the next question. That load finds no file, and B must survive
    // it.
    m_lists.SetQueryFileName(QStringLiteral("Absent.txt"));
    EXPECT_NE(m_lists.LookupListByName(QStringLiteral("B")), nullptr);
}

// Naming the file runs no query: the first question loads it, with the rows the tables hold by then. A list
// added before that comes after the file's lists, and a registry cleared before that stays empty.
TEST_F(LookupLists, TheFileLoadsAtTheFirstQuestionAndKeepsItsPlace)
{
    LoadFile("MAKES,dbTbls,0,\"select DMVMakeCode, FullName from Make order by FullName\"\n"
             "BROKEN,dbTbls,0,\"select nothing from nowhere\"\n");
    // BROKEN would have left an entry had its query run, so the empty log shows that naming the
    // file did not load it.
    EXPECT_TRUE(m_log.Entries().isEmpty()) << "no query ran yet";
    // Added between naming and loading, so AUDI can appear in the list only if the query runs
    // after this point.
    Exec(m_db, "insert into Make values ('AUDI','Audi')");
    m_lists.SetQuery(Params("EXTRA", "select Code, Description from Lookup where TableName = 'OWNTYPE'"));

    // This question triggers the load. The file's two lists take places 0 and 1, and EXTRA moves
    // to 2 although it was registered first.
    EXPECT_EQ(m_lists.PairName(0), QStringLiteral("MAKES"));
    EXPECT_EQ(m_lists.PairName(2), QStringLiteral("EXTRA"));
    EXPECT_EQ(m_lists.LookupListByName(QStringLiteral("MAKES"))->CodeList(), (QStringList{"AUDI", "CHEV", "FORD"}));
    // Four questions have been asked by now; a single entry means the file was loaded once and not
    // again for each of them.
    EXPECT_EQ(m_log.Entries().size(), 1) << "the broken line is logged once";

    // Naming the file before it exists is fine here, because nothing is read yet. Clear then
    // cancels the pending load, so the later questions find no list A even though the file is
    // there by then.
    m_lists.SetQueryFileName(QStringLiteral("Other.txt"));
    m_dir.write(QStringLiteral("Other.txt"), "A,dbTbls,0,\"select 1, 2\"\n");
    m_lists.Clear();
    EXPECT_EQ(m_lists.Count(), 0);
    EXPECT_EQ(m_lists.LookupListByName(QStringLiteral("A")), nullptr);
}

TEST_F(LookupLists, AnswerCodesAndDescriptionsIgnoringCase)
{
    // NR and nr are the same code when case is ignored. The first row wins, so "nR" gives IN
    // TRANSIT and never "second".
    m_lists.SetQuery(Params("TRANSTYPES", "values ('NR','IN TRANSIT'),('MA','AMENDMENT'),('nr','second')"));
    EXPECT_EQ(m_lists.GetDescription(QStringLiteral("transtypes"), QStringLiteral("nR")), QStringLiteral("IN TRANSIT"));
    EXPECT_EQ(m_lists.GetCode(QStringLiteral("TRANSTYPES"), QStringLiteral("amendment")), QStringLiteral("MA"));
    EXPECT_TRUE(m_lists.GetDescription(QStringLiteral("TRANSTYPES"), QStringLiteral("XX")).isEmpty());
    EXPECT_TRUE(m_lists.GetDescription(QStringLiteral("NOLIST"), QStringLiteral("NR")).isEmpty());
    EXPECT_TRUE(m_lists.GetCode(QStringLiteral("NOLIST"), QStringLiteral("x")).isEmpty());
    // Filled with a marker text first, to show that a failed look-up leaves the caller's structure
    // as it was.
    TQueryParams untouched = Params("keep", "keep");
    EXPECT_FALSE(m_lists.GetQueryParams(QStringLiteral("NOLIST"), &untouched));
    EXPECT_EQ(untouched.SQL, QStringLiteral("keep"));
}

TEST_F(LookupLists, AMissingListReadsAsEmptyAndIsLogged)
{
    // Returns a reference even for an unknown name, so a caller can read the list without a null
    // check. The log entry replaces the null that LookupListByName would give.
    const TCDVComboItem& list = m_lists.ListOrEmpty(QStringLiteral("DEALTYPEOLA"));
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(m_log.Entries(), QStringList{"CDV: LookupListByName: list DEALTYPEOLA is not defined"});
}

// Pasted into the SQL, this value would turn the condition into TableName = 'x' or '1'='1' and
// return all seven rows. Bound as a value it is just an odd table name that matches none.
TEST_F(LookupLists, ParametersAreBoundNeverSpliced)
{
    TCDVComboItem* list = m_lists.SetQuery(
        Params("OWN", "select Code, Description from Lookup where TableName = ?", "x' or '1'='1"));
    EXPECT_EQ(list->Count(), 0);
    QString error;
    // Setting another parameter runs the query again at once: OWNTYPE has two rows.
    EXPECT_TRUE(list->SetParameter(QStringLiteral("OWNTYPE"), &error)) << qPrintable(error);
    EXPECT_EQ(list->Count(), 2);
}

TEST_F(LookupLists, ItemEditsKeepCodesAndDescriptionsTogether)
{
    TCDVComboItem* list = m_lists.SetQuery(Params("L", "values ('A','Alpha'),('B','Beta'),('C','Gamma')"));
    // Codes are matched without regard to case. Both columns must lose the same position, or the
    // look-ups of C and Gamma below would give the neighbouring text.
    list->DeleteItem(QStringLiteral("b"));
    EXPECT_EQ(list->CodeList(), (QStringList{"A", "C"}));
    EXPECT_EQ(list->GetDesc(QStringLiteral("C")), QStringLiteral("Gamma"));
    EXPECT_EQ(list->GetCode(QStringLiteral("gamma")), QStringLiteral("C"));
    list->AddItem(QStringLiteral("D"), QStringLiteral("Delta"));
    list->AddItem(QStringLiteral("E"), QString()); // both texts are needed
    list->EditItem(QStringLiteral("a"), QStringLiteral("First"));
    // Editing an unknown code changes nothing and adds no item, just as deleting one does further
    // down.
    list->EditItem(QStringLiteral("Z"), QStringLiteral("none"));
    EXPECT_EQ(list->CodeList(), (QStringList{"A", "C", "D"}));
    EXPECT_EQ(list->DescList(), (QStringList{"First", "Gamma", "Delta"}));
    list->DeleteItem(QStringLiteral("none"));
    EXPECT_EQ(list->Count(), 3);
}

// Covers the whole life of an attachment: the first fill, item edits, a new query, a control that
// is destroyed while attached, and the release by Clear.
TEST_F(LookupLists, AttachedListControlsFollowEveryChange)
{
    TQueryParams p = Params("L", "values ('A','Alpha'),('B','Beta')");
    p.ComboType = cbtShowCode;
    TCDVComboItem* list = m_lists.SetQuery(p);
    FakeControl combo(QStringLiteral("cb"), QStringLiteral("F"), cctCombo);
    FakeControl radio(QStringLiteral("rg"), QStringLiteral("F"), cctRadio);
    FakeControl edit(QStringLiteral("ed"), QStringLiteral("F"), cctEdit);
    QObject plain;
    // Attaching fills the control straight away. The second call for the same control neither adds
    // it again nor refills it, so m_assigns stays at 1.
    list->AddControl(&combo);
    list->AddControl(&combo); // once
    list->AddControl(&radio);
    list->AddControl(&edit);
    list->AddControl(&plain);
    // The combo, the radio group, the edit and the plain object. Attaching is not limited to
    // controls that can show a list.
    EXPECT_EQ(list->ControlCount(), 4);
    EXPECT_EQ(combo.m_assigns, 1);
    EXPECT_EQ(combo.m_codes, (QStringList{"A", "B"}));
    EXPECT_EQ(combo.m_comboType, cbtShowCode);
    EXPECT_EQ(edit.m_assigns, 0); // attached, but receives nothing

    list->AddItem(QStringLiteral("C"), QStringLiteral("Gamma"));
    EXPECT_EQ(radio.m_descs, (QStringList{"Alpha", "Beta", "Gamma"}));
    EXPECT_TRUE(list->SetSQL(QStringLiteral("values ('X','Ex')")));
    EXPECT_EQ(combo.m_codes, QStringList{"X"});
    // Remembered because the count has grown with the changes so far; what matters is that an
    // unchanged SQL text adds nothing to it.
    const int assigns = combo.m_assigns;
    list->SetSQL(QStringLiteral("values ('X','Ex')")); // the same text does not reload
    EXPECT_EQ(combo.m_assigns, assigns);

    {
        // Lives in its own block so that it is destroyed while the list still refers to it. The
        // count goes to 5 and back to 4; a pointer left behind would be called by the DeleteItem
        // that follows.
        FakeControl gone(QStringLiteral("gone"), QStringLiteral("F"), cctCombo);
        list->AddControl(&gone);
    }
    list->DeleteItem(QStringLiteral("X")); // the destroyed control is dropped, not called
    EXPECT_EQ(list->ControlCount(), 4);
    list->Clear();
    EXPECT_EQ(list->ControlCount(), 0);
}

TEST_F(LookupLists, RadioGroupsTakeOneColumnPerCodeOnlyWhenNormal)
{
    EXPECT_EQ(CDVRadioColumns(cbtNormal, 4), 4);
    // An empty list still gets one column, never zero.
    EXPECT_EQ(CDVRadioColumns(cbtNormal, 0), 1);
    EXPECT_EQ(CDVRadioColumns(cbtShowCode, 4), 1);
    // Codes are compared whole and without regard to case; -1 means not found.
    EXPECT_EQ(CDVIndexOfCode({"TR1", "TR2"}, QStringLiteral("tr2")), 1);
    EXPECT_EQ(CDVIndexOfCode({"TR1", "TR2"}, QStringLiteral("TO")), -1);
}

TEST_F(LookupLists, AddAQueryReplacesTheParametersOfANamedList)
{
    TCDVComboItem* first = m_lists.AddAQuery(Params("L", "values ('A','Alpha')"));
    TCDVComboItem* again = m_lists.AddAQuery(Params("l", "values ('B','Beta')"));
    // The name matches without regard to case and the existing object is reused, so a pointer
    // taken from the first call stays valid while its rows change from A to B.
    EXPECT_EQ(first, again);
    EXPECT_EQ(first->CodeList(), QStringList{"B"});
    EXPECT_EQ(m_lists.Count(), 1);
    QString error;
    EXPECT_TRUE(m_lists.LoadAQuery(QStringLiteral("L"), &error));
    // An unknown name is reported through the return value and the error text, and no list is
    // created for it.
    EXPECT_FALSE(m_lists.LoadAQuery(QStringLiteral("none"), &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(LookupLists, WithoutADatabaseEveryLoadFails)
{
    m_lists.SetQueryRunner(nullptr);
    QString error;
    // The list is still created and returned when its load fails. Callers tell failure by the
    // error text, not by a null pointer.
    TCDVComboItem* list = m_lists.SetQuery(Params("L", "values ('A','Alpha')"), &error);
    EXPECT_EQ(list->Count(), 0);
    EXPECT_FALSE(error.isEmpty());
}

// The runner itself: values by type, each given value bound as text, and every failure an error without rows.
TEST_F(LookupLists, TheRunnerGivesTypedRowsOrAnErrorWithoutRows)
{
    QList<QVariantList> rows;
    QString error;
    // The database name is matched without regard to case. ?1 stands twice in the statement but is
    // one parameter, so one value is given and "ab" comes back as "abab".
    ASSERT_TRUE(m_runner.Run(QStringLiteral("DBTBLS"), QStringLiteral("select 7, 2.5, 'x', null, x'0102', ?1 || ?1"),
                             {QStringLiteral("ab")}, &rows, &error))
        << error.toStdString();
    ASSERT_EQ(rows.size(), 1);
    const QVariantList& row = rows.first();
    EXPECT_EQ(row.at(0).typeId(), QMetaType::LongLong);
    EXPECT_EQ(row.at(0).toLongLong(), 7);
    EXPECT_EQ(row.at(1).toDouble(), 2.5);
    EXPECT_EQ(row.at(2).toString(), QStringLiteral("x"));
    EXPECT_TRUE(row.at(3).isNull());
    EXPECT_EQ(row.at(4).toByteArray(), QByteArray("\x01\x02"));
    EXPECT_EQ(row.at(5).toString(), QStringLiteral("abab"));
    // The unnamed mark is one parameter and the repeated :a is another, hence 2.
    EXPECT_EQ(m_runner.ParameterCount(QStringLiteral("dbData"), QStringLiteral("select ?, :a, :a"), &error), 2);

    struct Failure {
        const char* db;
        const char* sql;
        QStringList params;
        const char* error;
    };
    // The number of values must match the number of parameters exactly, and both too few and too
    // many are refused. A blank statement is an error too, not an empty result.
    const Failure failures[] = {
        {"dbCompany", "select 1", {}, "Database dbCompany not found"},
        {"dbTbls", "select ?", {}, "Statement has 1 parameter(s), 0 value(s) given"},
        {"dbTbls", "select 1", {QStringLiteral("x")}, "Statement has 0 parameter(s), 1 value(s) given"},
        {"dbTbls", "select Code from Nowhere", {}, "no such table: Nowhere"},
        {"dbTbls", "   ", {}, "No statement to run"},
        // Fails at its second row, after the first was read.
        {"dbTbls", "select json(v) from (select '1' v union all select '{' v)", {}, "malformed JSON"},
    };
    for (const Failure& f : failures) {
        SCOPED_TRACE(f.sql);
        // A leftover row from an earlier call. It has to be gone after the failure, so that a
        // caller cannot take old rows, or the first half of a broken result, for an answer.
        rows = {{QVariant(1)}};
        EXPECT_FALSE(m_runner.Run(QString::fromUtf8(f.db), QString::fromUtf8(f.sql), f.params, &rows, &error));
        EXPECT_EQ(error.toStdString(), f.error);
        EXPECT_TRUE(rows.isEmpty());
    }
    // The value -1 keeps an unknown database apart from a statement with no parameters, which
    // gives 0.
    EXPECT_EQ(m_runner.ParameterCount(QStringLiteral("dbCompany"), QStringLiteral("select ?"), &error), -1);
    EXPECT_EQ(error, QStringLiteral("Database dbCompany not found"));
}

// ---- the lookup-list file that ships with the program

TEST_F(LookupLists, ShippedFileDefinesEveryListTheProgramReads)
{
    QFile file(kyxtest::programDir() + QStringLiteral("/CDVQuery.Txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Copied into the scratch folder because the fixture has moved the program path there; the
    // shipped file itself is only read.
    m_dir.write(QStringLiteral("CDVQuery.Txt"), file.readAll());
    m_lists.SetQueryFileName(QStringLiteral("CDVQuery.Txt"));
    ASSERT_GT(m_lists.Count(), 0); // loads the file
    // An empty log means that each line was accepted and its query ran on the fixture's tables. A
    // new line in the shipped file that reads another table or column needs that table or column
    // in the fixture as well.
    EXPECT_TRUE(m_log.Entries().isEmpty()) << qPrintable(m_log.Entries().join(u'\n'));

    for (const char* name : {"TRANSTYPES", "VEHSTATUS", "VEHMAKE", "OWNTYPE", "VCTRANS", "POLKMOTIVE", "DEALTYPE1",
                             "DEALTYPE2", "DEALTYPEA", "DEALTYPEB", "DEALTYPESALVAGE", "DEALTYPEOLA"}) {
        const TCDVComboItem* list = m_lists.LookupListByName(QString::fromUtf8(name));
        ASSERT_NE(list, nullptr) << name;
        EXPECT_GT(list->Count(), 0) << name;
        EXPECT_EQ(list->CodeList().size(), list->DescList().size()) << name;
    }
    EXPECT_EQ(m_lists.GetDescription(QStringLiteral("DEALTYPE1"), QStringLiteral("TR1")),
              QStringLiteral("1 Step Title and Registration"));
    EXPECT_EQ(m_lists.GetDescription(QStringLiteral("DEALTYPEB"), QStringLiteral("NR")),
              QStringLiteral("Temporary In-transit"));
    EXPECT_EQ(m_lists.GetDescription(QStringLiteral("TRANSTYPES"), QStringLiteral("lm")),
              QStringLiteral("LIEN MAINTENANCE"));
    EXPECT_EQ(m_lists.GetCode(QStringLiteral("POLKMOTIVE"), QStringLiteral("GAS")), QStringLiteral("G"));
    EXPECT_EQ(m_lists.LookupListByName(QStringLiteral("TRANSTYPES"))->ComboType(), cbtShowCode);
    EXPECT_EQ(m_lists.LookupListByName(QStringLiteral("VEHCOND"))->CodeList(), QStringList{"F"});
}

} // namespace

// A lookup-list file with a NUL byte is refused whole, naming the file and line; the lists loaded before stay.
TEST_F(LookupLists, AFileWithControlBytesIsRefusedAndTheListsStay)
{
    LoadFile("OWNTYPE,dbTbls,0,\"select Code, Description from Lookup where TableName = 'OWNTYPE'\"\n");
    // This question is needed to load the first file. Without it there would be no earlier list
    // for the refused file to leave in place.
    ASSERT_NE(m_lists.LookupListByName(QStringLiteral("OWNTYPE")), nullptr);
    LoadFile(QByteArray("A,dbTbls,0,\"select 1, 2\"\nB,dbTbls,") + '\0' + "0,\"select 1, 2\"\n");
    EXPECT_NE(m_lists.LookupListByName(QStringLiteral("OWNTYPE")), nullptr);
    EXPECT_EQ(m_lists.LookupListByName(QStringLiteral("A")), nullptr);
    bool logged = false;
    for (const QString& e : m_log.Entries())
        logged = logged || e.contains(QStringLiteral("CDVQuery.Txt line 2: control character 0x00"));
    EXPECT_TRUE(logged) << m_log.Entries().join(u'\n').toStdString();

    // There is no expectation on the result. The file name is already set, so each call parses its
    // bytes at once, and the test passes if every load returns.
    for (const QByteArray& bytes : kyxtest::FuzzInputs("A,dbTbls,0,\"select 1, 2\",P\n* c\n", 7, 100))
        LoadFile(bytes); // ends, whatever the bytes
}
