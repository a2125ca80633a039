// Record numbering: ids unique over a table and its archive, stepped past ids other workstations took, an
// error instead of a taken id, references of eight digits 0 to 8, and control-number renaming.
#include "platform/db/Schema.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"
#include "platform/db/Transaction.h"
#include "platform/db/DbError.h"
#include "processing/records/udmdXoqProcess.h"
#include "support/TestSupport.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace kyx;
using kyx::db::Session;

namespace
{

// The numbering over one workstation's tables.
class TestProcess : public TdmdXoqProcess
{
public:
    // The base class is constructed before the four tables, so it can reach them only later,
    // through the overridden getters below. All of them use the session passed in, which is what
    // makes one object stand for one workstation.
    explicit TestProcess(Session& session)
        : TdmdXoqProcess(QStringLiteral("dmTestProcess"), &session), regt(&session, Session::dbCompany, kRegtTable),
          regtPg(&session, Session::dbCompany, kRegtPgTable), inq(&session, Session::dbCompany, kInquiryTable),
          inqArch(&session, Session::dbCompany, kInquiryArchTable)
    {
        // As the registration table does: a row posted without an id draws one.
        regt.BeforePost = [this](db::Dataset& d) {
            // The draw happens during the post, while PostNewReg holds the write lock, so no other
            // station can take the number between the draw and the save. An id that was set
            // beforehand is left alone.
            if (d.FieldByName(QStringLiteral("Id"))->IsNull())
                d.FieldByName(QStringLiteral("Id"))->SetAsInteger(NextReg());
        };
    }
    db::Dataset* InqTable() override { return &inq; }
    db::Dataset* InqArchTable() override { return &inqArch; }
    db::Dataset* RegTable() override { return &regt; }
    // The numbering runs without this table in these tests, so the getter returns null.
    db::Dataset* RegCommTable() override { return nullptr; }
    db::Dataset* RegPgTable() override { return &regtPg; }
    // Messages are collected instead of written out, so a test can check both their text and that
    // there were none. The method is const, which is why the list is mutable.
    void LogError(const QString& message) const override { log << message; }

    // Posts a new registration through the write-locked path.
    void addRegistration(const QString& control, std::optional<int> id = std::nullopt)
    {
        // A company change closes the table, so it is opened when needed and not once in the
        // constructor.
        if (!regt.Active())
            regt.Open();
        regt.Append();
        regt.FieldByName(QStringLiteral("Control"))->SetAsString(control);
        if (id)
            regt.FieldByName(QStringLiteral("Id"))->SetAsInteger(*id);
        PostNewReg();
    }

    db::Table regt, regtPg, inq, inqArch;
    mutable QStringList log;
};

// Several sessions opened on one scratch directory play several workstations sharing a company.
// The first one creates the tables and carries the process under test; a test that needs a rival
// opens a second session with its own TestProcess, whose counters are separate.
class NumberingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        station1 = openStation();
        createTables();
        process = std::make_unique<TestProcess>(*station1);
    }

    // The numbered tables in the company database station1 has open.
    void createTables()
    {
        // The unique key makes the database refuse a duplicate id within one table. It can't see
        // across a table and its archive, so uniqueness over the pair rests on the numbering
        // alone.
        const db::IndexDefList key = {{QString(), QStringLiteral("Id"), db::ixPrimary | db::ixUnique}};
        for (const QString& table : {kRegtTable, kRegtPgTable})
            db::CreateTable(*station1, Session::dbCompany, table,
                            {{QStringLiteral("Id"), db::ftInteger, 0, false},
                             {QStringLiteral("Control"), db::ftString, 8, false}},
                            key);
        for (const QString& table : {kInquiryTable, kInquiryArchTable})
            db::CreateTable(*station1, Session::dbCompany, table,
                            {{QStringLiteral("Id"), db::ftInteger, 0, false},
                             {QStringLiteral("Reference"), db::ftString, 8, false}},
                            key);
        db::CreateTable(*station1, Session::dbCompany, kDefaultsTable,
                        {{QStringLiteral("Id"), db::ftInteger, 0, false},
                         {QStringLiteral("DefaultName"), db::ftString, 30, false}},
                        key);
    }

    std::unique_ptr<Session> openStation()
    {
        auto s = std::make_unique<Session>();
        // A station waits this long for another's lock before it gives up with an error, so a
        // short overlap does not fail a test.
        s->SetBusyTimeout(2000);
        s->OpenDatabase(Session::dbCompany, dir.path());
        return s;
    }

    // Writes a row by SQL, past the before-post event and the counters of the process, just as a
    // save from elsewhere would look to it. An empty value is stored as null. The table and column
    // names are put into the text, the values are bound.
    void insert(const QString& table, int id, const QString& column = QStringLiteral("Control"),
                const QString& value = {})
    {
        station1->ExecSQL(QStringLiteral("insert into %1 (Id, %2) values (:Id, :Value)").arg(table, column),
                          {id, value.isEmpty() ? QVariant() : QVariant(value)}, Session::dbCompany);
    }

    kyxtest::ScratchDir dir;
    std::unique_ptr<Session> station1;
    std::unique_ptr<TestProcess> process;
};

TEST_F(NumberingTest, FirstRegistrationIdIsOne)
{
    // Registrations, inquiries and templates are counted apart, so each series starts at 1.
    EXPECT_EQ(process->NextReg(), 1);
    EXPECT_EQ(process->NextInq(), 1);
    EXPECT_EQ(process->NextDefault(), 1);
}

TEST_F(NumberingTest, IdsFollowTheHighestOfTableAndArchive)
{
    // The archive holds the higher id, so the next number is 21 and not 11.
    insert(kRegtTable, 10);
    insert(kRegtPgTable, 20);
    process->addRegistration(QStringLiteral("C21"));
    EXPECT_EQ(process->regt.FieldByName(QStringLiteral("Id"))->AsInteger(), 21);
    process->addRegistration(QStringLiteral("C22"));
    EXPECT_EQ(process->regt.FieldByName(QStringLiteral("Id"))->AsInteger(), 22);
}

TEST_F(NumberingTest, IdsTakenByAnotherStationAreSteppedOver)
{
    insert(kRegtTable, 10);
    insert(kRegtPgTable, 20);
    // The counter grows by one per draw and does not jump to the id handed out. After 21 its
    // candidate is 22; 22 and 23 are taken, so 24 is given. The next draw starts at 23, passes 23
    // and 24 and gives 25.
    EXPECT_EQ(process->NextReg(), 21);
    process->addRegistration(QStringLiteral("C21"), 21);
    insert(kRegtTable, 22); // another workstation
    insert(kRegtTable, 23);
    EXPECT_EQ(process->NextReg(), 24); // candidate 22
    process->addRegistration(QStringLiteral("C24"), 24);
    EXPECT_EQ(process->NextReg(), 25); // candidate 23
}

TEST_F(NumberingTest, TemplateIdsCountOnFromTheHighest)
{
    insert(kDefaultsTable, 5, QStringLiteral("DefaultName"), QStringLiteral("STANDARD DEFAULT"));
    // The counter moves on although 6 was never saved, so two draws in a row differ.
    EXPECT_EQ(process->NextDefault(), 6);
    EXPECT_EQ(process->NextDefault(), 7);
}

TEST_F(NumberingTest, TemplateIdsStepOverOnesSavedElsewhere)
{
    EXPECT_EQ(process->NextDefault(), 1);
    // The counter stands at 1 when 9 appears in the table. The next draw must go by the new
    // highest id and give 10, not 2.
    insert(kDefaultsTable, 9, QStringLiteral("DefaultName"), QStringLiteral("ANOTHER STATION'S"));
    EXPECT_EQ(process->NextDefault(), 10);
}

// Two workstations saving a template at once: the second one's draw waits for the first one's template to be
// saved and then counts on from it; it never hands out the id the first one is saving.
TEST_F(NumberingTest, TwoWorkstationsSavingTemplatesNeverDrawTheSameId)
{
    insert(kDefaultsTable, 5, QStringLiteral("DefaultName"), QStringLiteral("STANDARD DEFAULT"));
    auto station2 = openStation();
    // The lock failure is expected below, so the second station gives up after a shorter wait and
    // the test stays quick.
    station2->SetBusyTimeout(200);
    TestProcess process2(*station2);
    {
        // The transaction is opened before the draw and held until the template is saved. Drawing
        // first and locking afterwards would let both stations read 5 as the highest id and take
        // 6.
        db::Transaction saving(*station1, QStringLiteral("Template"));
        const int first = process->NextDefault();
        EXPECT_EQ(first, 6);
        EXPECT_THROW(
            {
                db::Transaction other(*station2, QStringLiteral("Template"));
                process2.NextDefault();
            },
            db::LockError);
        // The save goes through the session that holds the lock. Once it is committed, 6 is
        // visible to the second station, whose draw then gives 7.
        station1->ExecSQL(QStringLiteral("insert into %1 (Id, DefaultName) values (:Id, :Name)").arg(kDefaultsTable),
                          {first, QStringLiteral("FIRST STATION'S")}, Session::dbCompany);
        saving.Commit();
    }
    db::Transaction other(*station2, QStringLiteral("Template"));
    EXPECT_EQ(process2.NextDefault(), 7);
}

// The clerk switches to another company: its numbers come from its own tables, not from the counters of the
// company before (a template of the second company would otherwise take an id far above its own, or one
// already in use there).
TEST_F(NumberingTest, CountersFollowTheCompany)
{
    insert(kDefaultsTable, 40, QStringLiteral("DefaultName"), QStringLiteral("FIRST COMPANY"));
    insert(kRegtTable, 30);
    insert(kInquiryTable, 20, QStringLiteral("Reference"), QStringLiteral("00000001"));
    EXPECT_EQ(process->NextDefault(), 41);
    EXPECT_EQ(process->NextReg(), 31);
    EXPECT_EQ(process->NextInq(), 21);

    kyxtest::ScratchDir second;
    // The same session now has the second company open under the same database name, so only the
    // change itself can tell the process that its counters no longer apply.
    station1->OpenDatabase(Session::dbCompany, second.path());
    createTables();
    insert(kDefaultsTable, 2, QStringLiteral("DefaultName"), QStringLiteral("SECOND COMPANY"));
    // Only the archive of the second company has a registration, and its 60 leads to 61. It has no
    // inquiries, so that series begins again at 1.
    insert(kRegtPgTable, 60);
    EXPECT_EQ(process->NextDefault(), 3);
    EXPECT_EQ(process->NextReg(), 61);
    EXPECT_EQ(process->NextInq(), 1);

    // Back in the first company the numbers are 41 and 31 again: the ids drawn earlier were not
    // saved, and the counters start afresh from its tables.
    station1->OpenDatabase(Session::dbCompany, dir.path());
    EXPECT_EQ(process->NextDefault(), 41);
    EXPECT_EQ(process->NextReg(), 31);
}

TEST_F(NumberingTest, FiftyTakenIdsGiveAnErrorNotATakenId)
{
    EXPECT_EQ(process->NextReg(), 1); // the counter is seeded; then another workstation fills 2 to 51
    // Odd ids go to the live table and even ones to the archive, so both must be checked at each
    // step.
    for (int id = 2; id <= 51; ++id)
        insert(id % 2 ? kRegtTable : kRegtPgTable, id);
    // The candidate is 2, and fifty tries cover 2 to 51, all taken. The message names 52, the
    // first id that was not tried. The failed request still moved the counter, so the next one
    // covers 3 to 52 and succeeds on its last try.
    EXPECT_THROW(process->NextReg(), TNumberingError);
    ASSERT_EQ(process->log.size(), 1);
    EXPECT_EQ(process->log[0], QStringLiteral("Unable to retrieve Next ID number for RegT.db: 52"));
    // One more free id and the next request finds it.
    EXPECT_EQ(process->NextReg(), 52);
}

TEST_F(NumberingTest, ARowPostedAfterAnotherStationPostedFiftyMoreStillGetsTheNextFreeId)
{
    process->addRegistration(QStringLiteral("A1")); // the counter is seeded and moves to 1
    // The sixty ids from 2 to 61 lie beyond what fifty steps from 2 can pass, as those end at 51.
    // A draw made during a post must still reach 62, and without logging an error.
    for (int id = 2; id <= 61; ++id)
        insert(id % 2 ? kRegtTable : kRegtPgTable, id); // another workstation keys 60 deals meanwhile
    ASSERT_NO_THROW(process->addRegistration(QStringLiteral("A62")));
    EXPECT_EQ(process->regt.FieldByName(QStringLiteral("Id"))->AsInteger(), 62);
    EXPECT_TRUE(process->log.isEmpty());
}

TEST_F(NumberingTest, TwoStationsPostingTheSameDrawnIdGetDifferentIds)
{
    auto station2 = openStation();
    TestProcess other(*station2);
    const int mine = process->NextReg();
    const int theirs = other.NextReg();
    EXPECT_EQ(mine, theirs); // both drew 1 before either posted
    // The first post keeps 1. The second station's row arrives with the same id already set, and
    // its post has to notice that 1 is taken and give the row 2 instead of failing on the key.
    process->addRegistration(QStringLiteral("A1"), mine);
    other.addRegistration(QStringLiteral("B1"), theirs);
    EXPECT_EQ(other.regt.FieldByName(QStringLiteral("Id"))->AsInteger(), 2);
    // And rows that draw in their before-post event, one after the other.
    process->addRegistration(QStringLiteral("A2"));
    other.addRegistration(QStringLiteral("B2"));
    // Four posts must leave four different ids, whether the id was drawn ahead or during the post.
    const QVariant count = station1->SelectValue(QStringLiteral("select count(distinct Id) from Regt"), {},
                                                 Session::dbCompany);
    EXPECT_EQ(count.toInt(), 4);
}

TEST_F(NumberingTest, RandomReferencesHaveEightDigitsWithoutNine)
{
    QSet<QChar> seen;
    // Five hundred references give 4000 digits, so a digit missing from the set at the end points
    // to the generator and not to chance.
    for (int i = 0; i < 500; ++i) {
        const QString reference = process->GetRandomInq();
        ASSERT_EQ(reference.size(), 8);
        for (QChar c : reference) {
            ASSERT_TRUE(c >= QLatin1Char('0') && c <= QLatin1Char('8')) << reference.toStdString();
            seen.insert(c);
        }
    }
    EXPECT_EQ(seen.size(), 9); // every digit 0 to 8 occurs
}

TEST_F(NumberingTest, TakenReferencesAreDrawnAgain)
{
    // One taken reference is in the live table and one in the archive, so a draw that checked only
    // one of them would stop too early.
    insert(kInquiryTable, 1, QStringLiteral("Reference"), QStringLiteral("00000000"));
    insert(kInquiryArchTable, 2, QStringLiteral("Reference"), QStringLiteral("11111111"));
    quint32 draws = 0;
    // The counter is shared by reference: calls 0 to 7 return 0, calls 8 to 15 return 1 and calls
    // 16 to 23 return 2. Each block of eight makes one reference, and the third is the first free
    // one.
    process->SetRandomDigits([&draws](quint32) { return (draws++ / 8) % 3; }); // 00000000, 11111111, 22222222
    EXPECT_EQ(process->NextRandomInq(), QStringLiteral("22222222"));

    process->SetRandomDigits([](quint32) { return 0u; }); // always the taken one
    // The tries are limited, so a generator that keeps giving a taken number ends in an error and
    // a log entry instead of an endless loop.
    EXPECT_THROW(process->NextRandomInq(), TNumberingError);
    ASSERT_EQ(process->log.size(), 1);
    EXPECT_EQ(process->log[0], QStringLiteral("Unable to retrieve Next Reference number for Inquiry.db: 00000000"));
}

TEST_F(NumberingTest, ControlNumberChangeChecksBothRegistrationTables)
{
    insert(kRegtPgTable, 7, QStringLiteral("Control"), QStringLiteral("ARCHIVED"));
    insert(kRegtTable, 8, QStringLiteral("Control"), QStringLiteral("OTHER"));
    // The row just posted stays current, and it is the one the renaming below works on.
    process->addRegistration(QStringLiteral("MINE"));
    for (const char* taken : {"ARCHIVED", "OTHER"}) {
        EXPECT_FALSE(process->ChangeRegtCtrlNumber(QString::fromLatin1(taken))) << taken;
        // A refused change must leave the row out of edit state and its number as it was, so the
        // caller has nothing to undo.
        EXPECT_EQ(process->regt.State(), db::dsBrowse);
        EXPECT_EQ(process->regt.FieldByName(QStringLiteral("Control"))->AsString(), QStringLiteral("MINE"));
    }
    EXPECT_TRUE(process->ChangeRegtCtrlNumber(QStringLiteral("NEW1")));
    EXPECT_EQ(process->regt.State(), db::dsEdit); // left for the caller to post
    EXPECT_EQ(process->regt.FieldByName(QStringLiteral("Control"))->AsString(), QStringLiteral("NEW1"));
}

TEST_F(NumberingTest, ReferenceChange)
{
    insert(kInquiryTable, 1, QStringLiteral("Reference"), QStringLiteral("12345678"));
    insert(kInquiryTable, 2, QStringLiteral("Reference"), QStringLiteral("55555555"));
    process->inq.Open();
    // The change applies to the current inquiry, so the table is first placed on the row with
    // 12345678. The reference 55555555 belongs to the other row and is refused.
    ASSERT_TRUE(process->inq.Locate(QStringLiteral("Id"), 1));
    EXPECT_FALSE(process->ChangeInqCtrlNumber(QStringLiteral("55555555")));
    EXPECT_TRUE(process->ChangeInqCtrlNumber(QStringLiteral("87654321")));
    EXPECT_EQ(process->inq.FieldByName(QStringLiteral("Reference"))->AsString(), QStringLiteral("87654321"));
}

} // namespace
