// Copying and moving records between open tables: common fields only, never the source's auto-increment id,
// the source record deleted only once the destination record is stored, and nothing changed on a closed table.
#include "admin/RecUtils.h"

#include "../platform/db/DbTestFixture.h"
#include "platform/db/DbError.h"
#include "platform/db/Field.h"
#include "platform/db/Schema.h"
#include "platform/db/Table.h"

#include <gtest/gtest.h>

namespace
{

using namespace kyx::db;

class RecUtilsTest : public kyxtest::DbFixture
{
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        CreateTable(*session, Session::dbCompany, QStringLiteral("Live.db"),
                    {{QStringLiteral("ID"), ftAutoInc, 0, false},
                     {QStringLiteral("Control"), ftString, 8, false},
                     {QStringLiteral("Status"), ftString, 1, false},
                     {QStringLiteral("OnlyLive"), ftString, 10, false}},
                    {{QString(), QStringLiteral("ID"), ixPrimary | ixUnique}});
        CreateTable(*session, Session::dbCompany, QStringLiteral("Archive.db"),
                    {{QStringLiteral("ID"), ftAutoInc, 0, false},
                     {QStringLiteral("Control"), ftString, 8, false},
                     {QStringLiteral("Status"), ftString, 1, false},
                     {QStringLiteral("OnlyArchive"), ftString, 10, false}},
                    {{QString(), QStringLiteral("ID"), ixPrimary | ixUnique},
                     {QStringLiteral("ByControl"), QStringLiteral("Control"), ixUnique}});
        session->ExecSQL(QStringLiteral("insert into Live.db (ID, Control, Status, OnlyLive) values (7, 'A1', 'C', 'x'), (8, 'A2', 'C', 'y')"),
                         {}, Session::dbCompany);
        session->ExecSQL(QStringLiteral("insert into Archive.db (ID, Control, Status) values (1, 'A2', 'P')"), {},
                         Session::dbCompany);
        liveTable = std::make_unique<Table>(session.get(), Session::dbCompany, QStringLiteral("Live.db"));
        archiveTable = std::make_unique<Table>(session.get(), Session::dbCompany, QStringLiteral("Archive.db"));
        live().Open();
        archive().Open();
    }
    QString rows(const char* table)
    {
        return session
            ->SelectValue(QStringLiteral("select group_concat(ID || ':' || Control || Status, ',') from (select * from %1 order by ID)")
                              .arg(QLatin1String(table)),
                          {}, Session::dbCompany)
            .toString();
    }

    void TearDown() override
    {
        liveTable.reset();
        archiveTable.reset();
    }

    std::unique_ptr<Table> liveTable, archiveTable;
    Table& live() { return *liveTable; }
    Table& archive() { return *archiveTable; }
    TRecUtils utils;
};

TEST_F(RecUtilsTest, MoveAppendCopiesTheCommonFieldsUnderANewIdAndThenDeletesTheSource)
{
    live().First();
    utils.MoveAppendRecord(live(), archive());
    EXPECT_EQ(rows("Live.db"), QStringLiteral("8:A2C"));
    EXPECT_EQ(rows("Archive.db"), QStringLiteral("1:A2P,2:A1C")); // numbered by the archive, not 7
}

TEST_F(RecUtilsTest, ASourceIsKeptWhenItsCopyCannotBeStored)
{
    live().Last(); // A2: the archive already holds that control number
    EXPECT_THROW(utils.MoveAppendRecord(live(), archive()), DbError);
    archive().Cancel();
    EXPECT_EQ(rows("Live.db"), QStringLiteral("7:A1C,8:A2C"));
    EXPECT_EQ(rows("Archive.db"), QStringLiteral("1:A2P"));
}

TEST_F(RecUtilsTest, CopyOverwritesTheCurrentDestinationRecord)
{
    live().First();
    archive().First();
    utils.CopyRecord(live(), archive());
    EXPECT_EQ(rows("Archive.db"), QStringLiteral("1:A1C"));
    EXPECT_EQ(rows("Live.db"), QStringLiteral("7:A1C,8:A2C"));
}

TEST_F(RecUtilsTest, EveryOperationOnAClosedTableRaisesItsTextAndChangesNothing)
{
    using Op = void (TRecUtils::*)(Dataset&, Dataset&);
    const std::pair<Op, const char*> ops[] = {
        {&TRecUtils::CopyRecord, "Cannot copy when source or destination table is closed"},
        {&TRecUtils::AppendRecord, "Cannot append when source or destination table is closed"},
        {&TRecUtils::InsertRecord, "Cannot insert when source or destination table is closed"},
        {&TRecUtils::MoveRecord, "Cannot move when source or destination table is closed"},
        {&TRecUtils::MoveAppendRecord, "Cannot move/append when source or destination table is closed"},
        {&TRecUtils::MoveInsertRecord, "Cannot move/insert when source or destination table is closed"}};
    archive().Close();
    for (const auto& [op, text] : ops) {
        try {
            (utils.*op)(live(), archive());
            ADD_FAILURE() << text;
        } catch (const DbError& e) {
            EXPECT_STREQ(e.what(), text);
        }
        EXPECT_EQ(live().State(), dsBrowse);
    }
    EXPECT_EQ(rows("Live.db"), QStringLiteral("7:A1C,8:A2C"));
    EXPECT_EQ(rows("Archive.db"), QStringLiteral("1:A2P"));
}

} // namespace
