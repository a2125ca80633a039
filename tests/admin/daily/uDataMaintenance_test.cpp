/*
 * Runs TDataMaintenance against a scratch database and checks where registration rows end up:
 * moved from Regt to RegtPg, deleted, or left alone. The fixture opens one session, creates the
 * tables and hands that same session to the object under test, so the passes work on the rows a
 * test has inserted and the checks read back the result. UpdateRegT archives by station type,
 * status, plate code and date; PurgeRegTPurge and PurgeInquiry delete old rows from the archives.
 * Messages from the passes collect in a list that some tests compare. The pass day or moment is an
 * argument, which keeps the expected dates fixed.
 */
#include "../AdminFixture.h"
#include "admin/daily/uDataMaintenance.h"
#include "platform/db/DbError.h"
#include "platform/db/Schema.h"
#include "platform/db/Session.h"
#include "support/TestClock.h"

#include <gtest/gtest.h>

namespace
{
using kyx::db::Session;

// GoogleTest builds a new fixture object for each test, so rows, refusals and log lines of one
// test do not reach the next.
class DataMaintenanceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        using namespace kyx::db;
        // Writing an empty file brings the folder into being before the database is opened in it.
        dir.write(QStringLiteral("Company 1/x"), "");
        session.OpenDatabase(Session::dbCompany, dir.file(QStringLiteral("Company 1")));
        // DMVDate is made with this helper too, so in these tables it is a 20-character string and
        // the tests store dates as ISO text, which sorts in date order.
        const auto text = [](const char* name) { return FieldDef{QLatin1String(name), ftString, 20, false}; };
        const FieldDefList archived{FieldDef{QStringLiteral("ID"), ftInteger, 0, false},
                                    text("Control"),
                                    text("TransactionStatus"),
                                    text("PlateTagCode"),
                                    text("Own1Id"),
                                    text("DMVDate")};
        // ID is the primary key in both registration tables, so a row cannot enter RegtPg while
        // another row there holds its ID.
        const IndexDefList byId{IndexDef{QString(), QStringLiteral("ID"), ixPrimary | ixUnique}};
        // Regt has one column more than RegtPg. A move that simply copied all columns would fail
        // on OnlyHere, so each archiving test on these tables also covers a difference in layout.
        CreateTable(session, Session::dbCompany, QStringLiteral("Regt"), FieldDefList(archived) << text("OnlyHere"), byId);
        CreateTable(session, Session::dbCompany, QStringLiteral("RegtPg"), archived, byId);
        CreateTable(session, Session::dbCompany, QStringLiteral("InquiryArch"), {text("Reference"), text("DMVDate")}, {});
    }
    void exec(const QString& sql) { session.ExecSQL(sql, {}, Session::dbCompany); }
    // The value comes back as text, which is why the tests compare counts with strings such as
    // "1".
    QString column(const QString& sql)
    {
        return session.SelectValue(sql, {}, Session::dbCompany).toString();
    }
    QString joined(const QString& sql) { return admintest::joined(session, sql, Session::dbCompany); }
    // Has the engine refuse an insert into (or a delete from) the table of a row whose column holds the value.
    void refuse(const char* event, const QString& table, const QString& column, const QString& value)
    {
        admintest::refuseRows(session, Session::dbCompany, QLatin1String(event), table, column, value);
    }
    // The order of the members matters: maintenance takes a reference to session and its callback
    // appends to lines, so both are declared before it. Destruction runs the other way, and the
    // scratch folder goes last, after the session that has its database open there.
    kyxtest::ScratchDir dir;
    Session session{QStringLiteral("maintenance")};
    QStringList lines;
    TDataMaintenance maintenance{session, Session::dbCompany,
                                 [this](TMsgDlgType, const QString& line) { lines << line; }};
    const QDate passDay{2026, 3, 10};
};

// Station type x status x plate code -> archived (A), deleted (D) or kept (K).
TEST_F(DataMaintenanceTest, ArchivingByStationTypeStatusAndPlateCode)
{
    struct Case {
        TStationType station;
        const char* status;
        const char* plate;
        char outcome;
    };
    // The inserted row has no DMVDate and is therefore due on any pass day, which leaves station,
    // status and plate code to decide. At stFnI, for example, status T is kept with an empty plate
    // code but deleted with NR, and nothing is archived.
    const Case cases[] = {
        {stSingle, "T", "", 'A'},      {stSingle, "X", "", 'A'},      {stSingle, "U", "", 'A'},
        {stSingle, "P", "", 'K'},      {stSingle, "I", "NR", 'K'},    {stTitleClerk, "T", "NR", 'A'},
        {stRemoteTC, "X", "", 'A'},    {stService, "T", "", 'A'},     {stFnI, "T", "", 'K'},
        {stFnI, "T", "NR", 'D'},       {stFnI, "P", "", 'D'},         {stFnI, "E", "", 'D'},
        {stFnI, "R", "", 'D'},         {stFnI, "X", "", 'K'},         {stDLDV, "T", "", 'K'},
        {stSupport, "T", "", 'K'},     {stSalvage, "T", "", 'K'},     {stOLA, "T", "", 'K'},
    };
    for (const Case& c : cases) {
        // Both tables are emptied because each case inserts the same ID 7 and Control C7; a row
        // left by the case before would spoil the outcome.
        exec(QStringLiteral("DELETE FROM Regt"));
        exec(QStringLiteral("DELETE FROM RegtPg"));
        session.ExecSQL(QStringLiteral("INSERT INTO Regt(ID, Control, TransactionStatus, PlateTagCode, Own1Id) "
                                       "VALUES(7, 'C7', ?, ?, 'v2:secret==')"),
                        {QString::fromLatin1(c.status), QString::fromLatin1(c.plate)}, Session::dbCompany);
        maintenance.UpdateRegT(c.station, passDay);
        const bool inRegt = column(QStringLiteral("SELECT count(*) FROM Regt")) == u"1";
        const bool inArchive = column(QStringLiteral("SELECT count(*) FROM RegtPg")) == u"1";
        // The archive is asked first, so D stands for a row found in neither table.
        const char outcome = inArchive ? 'A' : inRegt ? 'K' : 'D';
        EXPECT_EQ(outcome, c.outcome) << c.station << ' ' << c.status << ' ' << c.plate;
        if (inArchive) {
            // The column must arrive in the archive exactly as it was stored, without being
            // converted on the way.
            EXPECT_EQ(column(QStringLiteral("SELECT Own1Id FROM RegtPg")), QStringLiteral("v2:secret=="));
        }
    }
}

// A deal finished on the day of the pass is still the clerk's work of the day: it stays in the current list (and
// can still be backed out) until the next day's pass archives it.
TEST_F(DataMaintenanceTest, TheDaysOwnFinishedDealsStayUntilTheNextPass)
{
    exec(QStringLiteral("INSERT INTO Regt(ID, Control, TransactionStatus, DMVDate) VALUES(1, 'TODAY', 'T', '2026-03-10'), "
                        "(2, 'YDAY', 'T', '2026-03-09'), (3, 'NODATE', 'X', NULL), (4, 'BLANK', 'T', ''), "
                        "(5, 'LATER', 'T', '2026-03-11'), (6, 'VOIDTODAY', 'X', '2026-03-10')"));
    // Only a date before 10 March counts as past. YDAY qualifies, and so do NODATE and BLANK,
    // since NULL and an empty string are both treated as finished earlier; that makes 3.
    EXPECT_EQ(maintenance.UpdateRegT(stTitleClerk, passDay), 3);
    EXPECT_EQ(joined(QStringLiteral("SELECT Control FROM Regt ORDER BY ID")),
              QStringLiteral("TODAY,LATER,VOIDTODAY"));
    EXPECT_EQ(joined(QStringLiteral("SELECT Control FROM RegtPg ORDER BY ID")),
              QStringLiteral("YDAY,NODATE,BLANK"));
    // The next day's pass takes them.
    EXPECT_EQ(maintenance.UpdateRegT(stTitleClerk, passDay.addDays(2)), 3);
    // The second pass ran for 12 March, two days on, so LATER of the 11th went together with the
    // two rows of the 10th.
    EXPECT_EQ(column(QStringLiteral("SELECT count(*) FROM Regt")), QStringLiteral("0"));
}

// The registrations' date is a date column where the engine has one (the database server): a finished deal
// without a date or dated before the pass day is archived there as well.
TEST_F(DataMaintenanceTest, DealsWithADateColumnAreArchivedByTheirDate)
{
    using namespace kyx::db;
    // Both tables are laid out again under the names SetUp used, now with DMVDate as ftDate. The
    // dates are bound as QDate values instead of text, and there is no empty string to test, only
    // NULL.
    const FieldDefList fields{FieldDef{QStringLiteral("ID"), ftInteger, 0, false},
                              FieldDef{QStringLiteral("Control"), ftString, 20, false},
                              FieldDef{QStringLiteral("TransactionStatus"), ftString, 1, false},
                              FieldDef{QStringLiteral("DMVDate"), ftDate, 0, false}};
    const IndexDefList byId{IndexDef{QString(), QStringLiteral("ID"), ixPrimary | ixUnique}};
    CreateTable(session, Session::dbCompany, QStringLiteral("Regt"), fields, byId);
    CreateTable(session, Session::dbCompany, QStringLiteral("RegtPg"), fields, byId);
    session.ExecSQL(QStringLiteral("INSERT INTO Regt(ID, Control, TransactionStatus, DMVDate) VALUES (1, 'TODAY', 'T', ?), "
                                   "(2, 'YDAY', 'T', ?), (3, 'NODATE', 'T', NULL)"),
                    {passDay, passDay.addDays(-1)}, Session::dbCompany);
    EXPECT_EQ(maintenance.UpdateRegT(stTitleClerk, passDay), 2);
    EXPECT_EQ(joined(QStringLiteral("SELECT Control FROM RegtPg ORDER BY ID")), QStringLiteral("YDAY,NODATE"));
    EXPECT_EQ(joined(QStringLiteral("SELECT Control FROM Regt ORDER BY ID")), QStringLiteral("TODAY"));
}

// An archived row with the same Control as an incoming one is replaced, whatever its ID. An
// archived row that merely holds the incoming ID belongs to another deal, so it is kept and
// renumbered, and the incoming row keeps its own ID.
TEST_F(DataMaintenanceTest, SameControlIsReplacedAndAClashingIdMovesAboveEveryId)
{
    exec(QStringLiteral("INSERT INTO RegtPg(ID, Control, TransactionStatus) VALUES(5, 'OLD5', 'T'), (9, 'C1', 'T'), "
                        "(3, 'OLD3', 'T')"));
    exec(QStringLiteral("INSERT INTO Regt(ID, Control, TransactionStatus) VALUES(5, 'N5', 'T'), (3, 'N3', 'X'), "
                        "(10, 'C1', 'T'), (11, 'P11', 'P')"));
    EXPECT_EQ(maintenance.UpdateRegT(stSingle, passDay), 3);
    // C1 arrives with ID 10 and the old C1 under 9 is gone. N3 and N5 take 3 and 5, so OLD3 and
    // OLD5 move to 12 and 13. Numbering starts above 11, the ID of P11, which stays in Regt: the
    // highest ID of both tables counts, not just that of the archive.
    EXPECT_EQ(joined(QStringLiteral("SELECT ID || Control FROM RegtPg ORDER BY ID")),
              QStringLiteral("3N3,5N5,10C1,12OLD3,13OLD5"));
    EXPECT_EQ(joined(QStringLiteral("SELECT Control FROM Regt")), QStringLiteral("P11"));
}

// The pass is all or nothing: when the insert of BAD is refused, the error reaches the caller and
// the row OK, which could have been moved, is still in Regt and not in the archive.
TEST_F(DataMaintenanceTest, AFailedMoveMovesNothing)
{
    refuse("INSERT", QStringLiteral("RegtPg"), QStringLiteral("Control"), QStringLiteral("BAD"));
    exec(QStringLiteral("INSERT INTO Regt(ID, Control, TransactionStatus) VALUES(1, 'OK', 'T'), (2, 'BAD', 'T')"));
    EXPECT_THROW(maintenance.UpdateRegT(stSingle, passDay), kyx::db::DbError);
    EXPECT_EQ(column(QStringLiteral("SELECT count(*) FROM Regt")), QStringLiteral("2"));
    EXPECT_EQ(column(QStringLiteral("SELECT count(*) FROM RegtPg")), QStringLiteral("0"));
}

TEST_F(DataMaintenanceTest, PurgeDateLimits)
{
    // 30 days on 31 March: rows dated before 1 March go.
    exec(QStringLiteral("INSERT INTO RegtPg(ID, DMVDate) VALUES(1, '2024-02-29'), (2, '2024-03-01'), (3, '2024-03-31'), "
                        "(4, NULL)"));
    // The hour plays no part here. Thirty days back from 23:00 is 1 March 23:00, yet the row of 1
    // March stays because whole days are compared. A row without a date stays as well, unlike in
    // UpdateRegT, where it counts as due.
    const QDateTime now(QDate(2024, 3, 31), QTime(23, 0));
    EXPECT_EQ(maintenance.PurgeRegTPurge(stSingle, 30, now), 1);
    EXPECT_EQ(joined(QStringLiteral("SELECT ID FROM RegtPg ORDER BY ID")), QStringLiteral("2,3,4"));
    EXPECT_EQ(lines.last(), QStringLiteral("1 Registration record(s) purged"));
    // Row 2 of 1 March is far beyond a limit of one day, so the 0 comes from the station type and
    // not from the dates.
    EXPECT_EQ(maintenance.PurgeRegTPurge(stService, 1, now), 0); // counter service keeps its archive
    EXPECT_EQ(maintenance.PurgeRegTPurge(stDLDV, 1, now), 0);
}

// A refused delete must not end the purge or be tried again and again: R1 and R3 still go, R2
// stays, and the error appears once. The count covers only rows really deleted.
TEST_F(DataMaintenanceTest, AnUndeletableRowIsLoggedAndPassedOnce)
{
    exec(QStringLiteral("INSERT INTO InquiryArch (Reference, DMVDate) VALUES('R1', '2020-01-01'), ('R2', '2020-01-02'), ('R3', '2020-01-03')"));
    refuse("DELETE", QStringLiteral("InquiryArch"), QStringLiteral("Reference"), QStringLiteral("R2"));
    EXPECT_EQ(maintenance.PurgeInquiry(30, QDateTime(QDate(2024, 3, 31), QTime(1, 0)), QStringLiteral("/c1")), 2);
    EXPECT_EQ(lines.first(), QStringLiteral("Purging inquiry records greater than 30 days old) from /c1"));
    EXPECT_EQ(lines.filter(QStringLiteral("Database error: ")).size(), 1);
    EXPECT_EQ(lines.last(), QStringLiteral("2 Inquiry record(s) purged"));
    EXPECT_EQ(joined(QStringLiteral("SELECT Reference FROM InquiryArch")), QStringLiteral("R2"));
}

// Without an archive table the finished deal must stay in Regt; deleting it there would lose it.
// Both calls return 0 instead of throwing.
TEST_F(DataMaintenanceTest, MissingTablesDoNothing)
{
    exec(QStringLiteral("DROP TABLE RegtPg"));
    exec(QStringLiteral("INSERT INTO Regt(ID, Control, TransactionStatus) VALUES(1, 'C', 'T')"));
    EXPECT_EQ(maintenance.UpdateRegT(stSingle, passDay), 0);
    EXPECT_EQ(maintenance.PurgeRegTPurge(stSingle, 1, kyxtest::kSetMoment), 0);
    EXPECT_EQ(column(QStringLiteral("SELECT count(*) FROM Regt")), QStringLiteral("1"));
}

} // namespace
