// The company's station table: unique names and terminal ids, the undeletable title-clerk station, its
// read-only name, and the terminal id that row 1 gets from this workstation.
#include "admin/session/uStations.h"

#include "../../platform/db/DbTestFixture.h"
#include "platform/db/DbError.h"
#include "platform/db/Field.h"
#include "platform/db/Schema.h"
#include "platform/db/Table.h"
#include "platform/ui/DialogService.h"

#include <gtest/gtest.h>

namespace
{

using kyx::db::DbError;
using kyx::db::Session;

// Runs the station table on a real company database with scripted dialogs. A test queues the
// answers it expects to be asked for; any other dialog lands in unanswered, which most tests check
// to be empty at the end.
class StationsTest : public kyxtest::DbFixture
{
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        using namespace kyx::db;
        // The only index is the primary key on the id. The database itself would accept a repeated
        // name or terminal id, so the refusals tested below have to come from TStationTable.
        CreateTable(*session, Session::dbCompany, QStringLiteral("STATIONS.DB"),
                    {{QStringLiteral("IvStationIdCode"), ftAutoInc, 0, false},
                     {QStringLiteral("Name"), ftString, 35, false},
                     {QStringLiteral("IvTerminalId"), ftString, 8, false}},
                    {{QString(), QStringLiteral("IvStationIdCode"), ixPrimary | ixUnique}});
        // Row 1 starts without a terminal id so that GetTerminalID has one to fill; row 2 holds
        // the name and id that other rows collide with.
        session->ExecSQL(QStringLiteral("insert into STATIONS.DB (IvStationIdCode, Name, IvTerminalId) values "
                                        "(1, 'TITLE CLERK', ''), (2, 'DESK TWO', 'T0000002')"),
                         {}, Session::dbCompany);
        // The dialog service is one instance shared by all tests, so answers and messages left by
        // an earlier test are cleared first.
        svc.Reset();
        svc.SetMode(TDialogService::Mode::Scripted);
        svc.SetUnansweredHandler([this](const QString& what) { unanswered.append(what); });
        // The terminal id comes from a callback; a fixed machine name makes it the same on every
        // run.
        stations = std::make_unique<TStationTable>(session.get(), [] { return StationTerminalId(QStringLiteral("machine-7")); });
        stations->tblStation().Open();
    }
    void TearDown() override
    {
        stations.reset();
        // The handler captures this fixture, and the service outlives it, so the handler must be
        // taken out before the fixture is gone.
        svc.SetUnansweredHandler({});
        svc.Reset();
    }
    kyx::db::Table& t() { return stations->tblStation(); }
    // Reads with its own query and not from the open table, so it shows what was stored and not
    // what is being edited. A row that does not exist gives an empty text.
    QString value(int id, const char* field)
    {
        return session->SelectValue(QStringLiteral("select %1 from STATIONS.DB where IvStationIdCode = %2").arg(QLatin1String(field)).arg(id),
                                    {}, Session::dbCompany)
            .toString();
    }
    // A failed ASSERT leaves only this helper; the calling test carries on with whatever row is
    // current.
    void go(int id) { ASSERT_TRUE(t().Locate(QStringLiteral("IvStationIdCode"), id)); }
    // Changes only the row being edited: the caller needs Edit or Append before it and Post after
    // it.
    void set(const char* field, const QString& v) { t().FieldByName(QLatin1String(field))->SetValue(v); }

    TDialogService& svc = TDialogService::Instance();
    QStringList unanswered;
    std::unique_ptr<TStationTable> stations;
};

// The cases share one table and run in order. A refused row leaves nothing behind, while row 2
// becomes "DESK 2" and "DESK THREE" is added, so the two rows of the fixture end as three.
TEST_F(StationsTest, ANameOrTerminalIdAnotherStationHoldsIsRefused)
{
    const struct {
        int id; // 0: a new row
        const char *name, *terminal;
        const QString* refusal;
    } cases[] = {{2, "TITLE CLERK", "T0000002", &TStationTable::NameTaken},
                 {0, "DESK TWO", "T0000009", &TStationTable::NameTaken},
                 {0, "DESK THREE", "T0000002", &TStationTable::TerminalTaken},
                 {2, "DESK 2", "T0000002", nullptr}, // its own name and terminal id may stay
                 {0, "DESK THREE", "T0000003", nullptr}};
    for (const auto& c : cases) {
        if (c.id == 0)
            t().Append();
        else {
            go(c.id);
            t().Edit();
        }
        set("Name", QLatin1String(c.name));
        set("IvTerminalId", QLatin1String(c.terminal));
        if (c.refusal == nullptr) {
            EXPECT_NO_THROW(t().Post()) << c.name;
            continue;
        }
        // The refusal is shown as a message and then thrown with the same text. Post does both, so
        // the answer has to be queued before it.
        svc.QueueAnswer(mrOk, *c.refusal);
        try {
            t().Post();
            ADD_FAILURE() << c.name << " was stored";
        } catch (const DbError& e) {
            EXPECT_EQ(QString::fromUtf8(e.what()), *c.refusal);
        }
        // A refused row is still being edited; without this the next case could not start from a
        // settled table.
        t().Cancel();
    }
    EXPECT_EQ(value(2, "Name"), QStringLiteral("DESK 2"));
    EXPECT_EQ(session->SelectValue(QStringLiteral("select count(*) from STATIONS.DB"), {}, Session::dbCompany).toInt(), 3);
    EXPECT_TRUE(unanswered.isEmpty()) << unanswered.join(QLatin1Char('|')).toStdString();
}

TEST_F(StationsTest, TheTitleClerkStationCannotBeDeletedOthersOnlyWhenConfirmed)
{
    go(1);
    // The name's read-only state follows the current row: set on row 1, and cleared again once the
    // table moves to row 2.
    EXPECT_TRUE(t().FieldByName(QStringLiteral("Name"))->ReadOnly());
    // Row 1 is refused through the station table and through a direct Delete alike. No answer is
    // queued, and unanswered stays empty, so it is refused without a question.
    EXPECT_THROW(stations->DeleteCurrent(), DbError);
    EXPECT_THROW(t().Delete(), DbError);
    go(2);
    EXPECT_FALSE(t().FieldByName(QStringLiteral("Name"))->ReadOnly());
    svc.QueueAnswer(mrCancel, QStringLiteral("Delete Record?"));
    EXPECT_FALSE(stations->DeleteCurrent());
    EXPECT_EQ(value(2, "Name"), QStringLiteral("DESK TWO"));
    svc.QueueAnswer(mrOk, QStringLiteral("Delete Record?"));
    EXPECT_TRUE(stations->DeleteCurrent());
    EXPECT_TRUE(value(2, "Name").isEmpty());
    EXPECT_FALSE(value(1, "Name").isEmpty());
    EXPECT_TRUE(unanswered.isEmpty());
}

TEST_F(StationsTest, AnEmptyTerminalIdOfTheFirstStationIsFilledOnceFromThisWorkstation)
{
    const QString expected = StationTerminalId(QStringLiteral("machine-7"));
    // Eight characters is the full width of the IvTerminalId column.
    ASSERT_EQ(expected.size(), 8);
    EXPECT_EQ(stations->GetTerminalID(), expected);
    EXPECT_EQ(value(1, "IvTerminalId"), expected);
    // The stored id is replaced behind the table's back, and the second object's callback would
    // give "OTHER". Getting KEPT0001 shows that a filled id is returned and the callback's is not
    // used.
    session->ExecSQL(QStringLiteral("update STATIONS.DB set IvTerminalId = 'KEPT0001' where IvStationIdCode = 1"), {},
                     Session::dbCompany);
    TStationTable again(session.get(), [] { return QStringLiteral("OTHER"); });
    EXPECT_EQ(again.GetTerminalID(), QStringLiteral("KEPT0001"));
    EXPECT_NE(StationTerminalId(QStringLiteral("machine-8")), expected);
}

// A new workstation's company has no station yet: asking for the terminal id makes this station row 1.
TEST_F(StationsTest, AnEmptyTableGetsThisStationWithThisWorkstationsTerminalId)
{
    session->ExecSQL(QStringLiteral("delete from STATIONS.DB"), {}, Session::dbCompany);
    stations.reset();
    const QString expected = StationTerminalId(QStringLiteral("machine-7"));
    TStationTable fresh(session.get(), [] { return StationTerminalId(QStringLiteral("machine-7")); });
    EXPECT_EQ(fresh.GetTerminalID(), expected);
    EXPECT_EQ(fresh.GetTerminalID(), expected) << "asked again, the same station answers";
    const auto rows = session->SelectValue(QStringLiteral("select count(*) from STATIONS.DB"), {}, Session::dbCompany);
    EXPECT_EQ(rows.toInt(), 1);
    // The added row has id 1 although the deleted rows had used 1 and 2.
    EXPECT_EQ(value(1, "Name"), QStringLiteral("THIS STATION"));
    EXPECT_EQ(value(1, "IvTerminalId"), expected);
    // The row was posted, not left half inserted for the next caller to trip over.
    EXPECT_EQ(fresh.tblStation().State(), kyx::db::dsBrowse);
    EXPECT_TRUE(unanswered.isEmpty()) << unanswered.join(QLatin1Char('|')).toStdString();
}

TEST_F(StationsTest, NoStationTableGivesAnEmptyTerminalId)
{
    // The fixture's object has the table open, so it goes before the table is dropped.
    stations.reset();
    kyx::db::DropTable(*session, Session::dbCompany, QStringLiteral("STATIONS.DB"));
    TStationTable none(session.get(), [] { return QStringLiteral("X"); });
    EXPECT_TRUE(none.GetTerminalID().isEmpty());
}

// On the options' Station page every row stored is checked: row 1 gets its name back with a warning, a row
// without a name or without a terminal id is refused with the reason and stays being edited.
TEST_F(StationsTest, OnTheStationPageRowOneKeepsItsNameAndEveryRowNeedsNameAndTerminal)
{
    bool onPage = true;
    // The callback is asked again at each Post and reads onPage by reference, so setting it to
    // false further down switches the extra checks off.
    stations->SetRowChecks([&] { return onPage; });
    const QString first = QStringLiteral("This station name must be THIS STATION and cannot be edited.");
    const QString noName = QStringLiteral("A station name is required, use Delete to delete a station.");
    const QString noTerminal = QStringLiteral("A terminal ID is required for the purchase order system.");
    // The rows build on each other: the first case stores THIS STATION with T0000001 in row 1, and
    // the refused cases after it must leave that name and DESK TWO as stored.
    const struct {
        int id; // 0: a new row
        const char *name, *terminal;
        QStringList told;  // the messages, in order
        bool stored;
        const char* storedName;
    } cases[] = {{1, "TITLE CLERK", "T0000001", {first}, true, "THIS STATION"},
                 {1, "THIS STATION", "", {noTerminal}, false, "THIS STATION"},
                 {2, "", "T0000002", {noName}, false, "DESK TWO"},
                 {2, "DESK 2", "  ", {noTerminal}, false, "DESK TWO"},
                 {0, "DESK THREE", "", {noTerminal}, false, nullptr},
                 {0, "DESK THREE", "T0000003", {}, true, "DESK THREE"}};
    for (const auto& c : cases) {
        if (c.id == 0)
            t().Append();
        else {
            go(c.id);
            t().Edit();
        }
        auto* name = t().FieldByName(QStringLiteral("Name"));
        name->SetReadOnly(false); // a test may type over row 1's name, which the grid does not allow
        set("Name", QLatin1String(c.name));
        set("IvTerminalId", QLatin1String(c.terminal));
        for (const QString& text : c.told)
            svc.QueueAnswer(mrOk, text);
        // Shown keeps the messages of the earlier cases too, so only the increase belongs to this
        // one.
        const int shownBefore = int(svc.Shown().size());
        bool refused = false;
        try {
            t().Post();
        } catch (const TStationRefused& e) {
            refused = true;
            // The exception carries the text of the last message shown.
            EXPECT_EQ(QString::fromUtf8(e.what()), c.told.value(c.told.size() - 1)) << c.name;
            EXPECT_NE(t().State(), kyx::db::dsBrowse) << "a refused row stays being edited";
            t().Cancel();
        }
        EXPECT_EQ(int(svc.Shown().size()) - shownBefore, int(c.told.size())) << c.name;
        EXPECT_EQ(refused, !c.stored) << c.name;
        if (c.storedName != nullptr) {
            // The refused append before it used up no id, so the one new row that is stored gets
            // id 3.
            EXPECT_EQ(value(c.id == 0 ? 3 : c.id, "Name"), QLatin1String(c.storedName)) << c.name;
        }
    }
    // Off the page only the unique names and terminal ids are asked for.
    onPage = false;
    go(2);
    t().Edit();
    set("IvTerminalId", QString());
    EXPECT_NO_THROW(t().Post());
    EXPECT_TRUE(unanswered.isEmpty()) << unanswered.join(QLatin1Char('|')).toStdString();
}

TEST_F(StationsTest, AStationAddedToAnEmptyTableWithoutANameIsThisStation)
{
    session->ExecSQL(QStringLiteral("delete from STATIONS.DB"), {}, Session::dbCompany);
    // The rows were deleted by a query behind the open table; reopening makes it see that it is
    // empty before the append.
    t().Close();
    t().Open();
    t().Append();
    set("IvTerminalId", QStringLiteral("T0000001"));
    t().Post();
    EXPECT_EQ(session->SelectValue(QStringLiteral("select Name from STATIONS.DB"), {}, Session::dbCompany).toString(),
              QStringLiteral("THIS STATION"));
    // On the Station page the first station added is row 1 whatever is typed: its name is put back.
    session->ExecSQL(QStringLiteral("delete from STATIONS.DB"), {}, Session::dbCompany);
    t().Close();
    t().Open();
    stations->SetRowChecks([] { return true; });
    t().Append();
    set("Name", QStringLiteral("FRONT DESK"));
    set("IvTerminalId", QStringLiteral("T0000001"));
    // For row 1 a wrong name brings only a warning: the name is put back and Post goes through,
    // unlike a missing name in another row, which is refused.
    svc.QueueAnswer(mrOk, QStringLiteral("This station name must be THIS STATION and cannot be edited."));
    EXPECT_NO_THROW(t().Post());
    EXPECT_EQ(session->SelectValue(QStringLiteral("select Name from STATIONS.DB"), {}, Session::dbCompany).toString(),
              QStringLiteral("THIS STATION"));
    EXPECT_TRUE(unanswered.isEmpty()) << unanswered.join(QLatin1Char('|')).toStdString();
}

} // namespace
