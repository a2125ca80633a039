// The engine over a real table of the dataset layer: typing into a field runs that field's rules (a plain
// write into the table does not), moves run record passes, posts run one before writing, and a query rule
// reads the database.
#include "EngineFixture.h"
#include "Lib/validation/CDVDbDataSet.h"
#include "Lib/validation/CDVSessionQueryRunner.h"
#include "platform/db/Schema.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace kyx::db;

namespace
{

const char* kProfile = R"([INIT]
actOptional=*
actCopyFromTo=Control,Lease2Id
actNotInListOf=Control,dbData,"select count(*) from RegtPg where Control = ?",Control
actRange=Fee,0,100
actZipExplosion=OwnZIP,OwnCity,OwnState,,PA
actMap=MapDealType,VehColor
[END]
[MapDealType=TR1]
actRequire=Plate
actSetQuery=PlateTagCode,TRANSTYPES
[END]
[MapDealType=TO]
actOptional=Plate
actSetQuery=PlateTagCode,TITLEONLY
[END]
[MapDealType=]
[END]
)";

class RealTable : public ::testing::Test
{
protected:
    RealTable() : session(QStringLiteral("cdv-engine-real-table"))
    {
        QDir().mkpath(dir.file("DATA"));
        QDir().mkpath(dir.file("TBLS"));
        session.OpenDatabase(Session::dbData, dir.file("DATA"));
        session.OpenDatabase(Session::dbTbls, dir.file("TBLS"));
        const FieldDefList regt{{"Id", ftInteger, 0, true},       {"Control", ftString, 8, false},
                                {"VehColor", ftString, 4, false}, {"Plate", ftString, 8, false},
                                {"Lease2Id", ftString, 8, false}, {"PlateTagCode", ftString, 4, false},
                                {"OwnZIP", ftString, 10, false},  {"OwnCity", ftString, 20, false},
                                {"OwnState", ftString, 2, false}, {"Fee", ftCurrency, 0, false}};
        CreateTable(session, Session::dbData, "Regt.db", regt, {{QString(), "Id", ixPrimary | ixUnique}});
        CreateTable(session, Session::dbData, "RegtPg.db", {{"Control", ftString, 8, false}}, {});
        CreateTable(
            session, Session::dbTbls, "Lookup.db",
            {{"TableName", ftString, 12, false}, {"Code", ftString, 4, false}, {"Description", ftString, 20, false}},
            {});
        session.ExecSQL(
            "insert into Regt.db (Id, Control, VehColor, Fee) values (1, 'C1', NULL, 1000001), (2, 'C2', 'TO', NULL)",
            {}, Session::dbData);
        session.ExecSQL("insert into RegtPg.db (Control) values ('USED')", {}, Session::dbData);
        session.ExecSQL("insert into Lookup.db values ('TRANSTYPES','N','N'),('TRANSTYPES','TR','TFR W/REPLCMNT'),"
                        "('TITLEONLY','L','TITLE ONLY')",
                        {}, Session::dbTbls);

        lists.SetQueryRunner(&runner);
        for (const char* name : {"TRANSTYPES", "TITLEONLY"}) {
            TQueryParams p;
            p.QueryName = QString::fromLatin1(name);
            p.dbName = "dbTbls";
            p.SQL = "select Code, Description from Lookup where TableName = ? order by Code";
            p.Parameter = p.QueryName;
            lists.SetQuery(p);
        }
        scheme.SetProfileName(dir.write("CDV_Profile.txt", kProfile));
        engine.SetCDVScheme(&scheme);
        engine.SetComboList(&lists);
        engine.SetQueryRunner(&runner);
        engine.OnZipExplosion = [this](TCDV*, const QString& zip, QStringList& cities, QString&, QString&, int&) {
            exploded << zip;
            cities = {"HARRISBURG"};
        };
        engine.OnAfterValidation = [this](TCDV*) { ++recordPasses; };

        table = std::make_unique<Table>(&session, Session::dbData, "Regt.db");
        table->Open();
        link = std::make_unique<CDVDbDataSet>(table.get());
        engine.SetActive(true);
        link->AddCDV(&engine);
        combo = new cdvtest::FakeControl("cbPlateTagCode", "PlateTagCode", cctCombo, &root);
        engine.SetRootContainer(&root);
        engine.ApplyProfile("INIT");
    }
    ~RealTable() override
    {
        engine.SetRootContainer(nullptr);
        link.reset();
        table.reset();
        lists.Clear();
    }

    Field* Db(const char* name) const { return table->FieldByName(QString::fromLatin1(name)); }
    // What a rule-aware control does when the clerk types and leaves: the engine hears the value first, then
    // the control writes it into the field.
    void Type(const char* name, const char* value)
    {
        engine.ValidateUIField(QString::fromLatin1(name), QString::fromLatin1(value), true);
        Db(name)->SetText(QString::fromLatin1(value));
    }
    TCDVFieldState State(const char* name) const { return engine.FieldByName(QString::fromLatin1(name))->FieldState(); }
    QVariant Stored(const char* sql) { return session.SelectValue(QString::fromLatin1(sql), {}, Session::dbData); }

    cdvtest::ScratchErrorLog log;
    cdvtest::MessageCatcher boxes;
    kyxtest::ScratchDir dir;
    Session session;
    CDVSessionQueryRunner runner{&session};
    TCDVComboItemList lists;
    TCDVScheme scheme;
    cdvtest::RootObject root;
    TCDV engine;
    std::unique_ptr<Table> table;
    std::unique_ptr<CDVDbDataSet> link;
    cdvtest::FakeControl* combo = nullptr;
    QStringList exploded;
    int recordPasses = 0;
};

TEST_F(RealTable, TypingMakesFieldsRequiredRepointsListsAndCopiesValues)
{
    ASSERT_EQ(engine.Fields().Count(), 10);
    EXPECT_EQ(Db("Lease2Id")->AsString(), QStringLiteral("C1")); // the profile copied at once
    EXPECT_EQ(State("Plate"), cfsOptional);
    EXPECT_EQ(engine.Errors(), QStringList{"Fee: Data is out of range."}); // 100.0001 is read exactly
    const qsizetype reports = root.engines.size();

    Type("VehColor", "TR1");
    EXPECT_EQ(State("Plate"), cfsRequired);
    EXPECT_EQ(combo->m_codes, (QStringList{"N", "TR"}));
    EXPECT_TRUE(engine.Errors().contains("Plate: requirement was failed."));
    EXPECT_EQ(root.engines.size(), reports + 1);

    Type("Control", "NEW1");
    EXPECT_EQ(Db("Lease2Id")->AsString(), QStringLiteral("NEW1"));
    Type("Control", "USED");
    EXPECT_TRUE(engine.FieldByName("Control")->AnyActionFailed()); // found by the query: already used
    Type("Control", "NEW1");
    EXPECT_FALSE(engine.FieldByName("Control")->AnyActionFailed());

    Type("PlateTagCode", "X");
    Type("VehColor", "TO");
    EXPECT_EQ(State("Plate"), cfsOptional);
    EXPECT_EQ(combo->m_codes, QStringList{"L"});
    EXPECT_EQ(Db("PlateTagCode")->AsString(), QString()); // not a code of the new list

    table->Post();
    EXPECT_EQ(Stored("select Lease2Id from Regt.db where Id = 1").toString(), QStringLiteral("NEW1"));
    EXPECT_TRUE(log.Entries().isEmpty());
}

TEST_F(RealTable, AChangeSeesTheValueBeforeIt)
{
    Type("OwnZIP", "17101");
    EXPECT_EQ(exploded, QStringList{"17101"});
    EXPECT_EQ(Db("OwnCity")->AsString(), QStringLiteral("HARRISBURG"));
    EXPECT_EQ(Db("OwnState")->AsString(), QStringLiteral("PA"));
    Db("OwnCity")->SetText("OTHER"); // another field: the ZIP is not exploded again
    Type("OwnZIP", "17101");         // the same value again: no change
    EXPECT_EQ(exploded, QStringList{"17101"});
    engine.RecordValidations();
    EXPECT_EQ(exploded, QStringList{"17101"});
    EXPECT_EQ(Db("OwnCity")->AsString(), QStringLiteral("OTHER"));
    // A program's write of another ZIP is no typed change: the city it wrote stays, nothing is copied.
    Db("OwnZIP")->SetText("19103");
    Db("Control")->SetText("HOST1");
    EXPECT_EQ(exploded, QStringList{"17101"});
    EXPECT_EQ(Db("OwnCity")->AsString(), QStringLiteral("OTHER"));
    EXPECT_EQ(Db("Lease2Id")->AsString(), QStringLiteral("C1"));
}

TEST_F(RealTable, MovesRunRecordPassesAndPostsRunOneFirst)
{
    const int before = recordPasses;
    ASSERT_EQ(table->State(), dsEdit); // the profile copied a value into the record
    table->Post();
    EXPECT_EQ(recordPasses, before + 1);
    table->Next();
    EXPECT_EQ(recordPasses, before + 2);
    EXPECT_FALSE(engine.Suspended());
    EXPECT_EQ(Db("Control")->AsString(), QStringLiteral("C2"));
    EXPECT_EQ(State("Plate"), cfsOptional);
    EXPECT_EQ(combo->m_codes, QStringList{"L"}); // the stored map ran with this record's key
    EXPECT_EQ(Db("Lease2Id")->AsString(), QStringLiteral("C2"));

    table->Post();
    EXPECT_EQ(recordPasses, before + 3);

    table->DisableControls();
    table->First();
    EXPECT_EQ(recordPasses, before + 3);
    table->EnableControls();
}

TEST_F(RealTable, DisabledFieldsAreClearedOnPostWhenAsked)
{
    engine.SetDisableAction(cdaClearOnDataPost);
    engine.ExecuteActionName("actDisable", {"Control"});
    EXPECT_EQ(Db("Control")->AsString(), QStringLiteral("C1"));
    table->Post();
    EXPECT_TRUE(Stored("select Control from Regt.db where Id = 1").isNull());
}

TEST_F(RealTable, TheEngineLetsGoOfAGoneTableOrLink)
{
    table.reset();
    EXPECT_FALSE(link->Active());
    EXPECT_EQ(link->FieldCount(), 0);
    engine.ApplyValidation(); // no dataset fields any more: nothing to read, nothing breaks
    engine.RecordValidations();
    link.reset();
    EXPECT_EQ(engine.Table(), nullptr);
    EXPECT_EQ(engine.Fields().Count(), 0);
}

TEST_F(RealTable, ALinkIsFoundFromItsDatasetUntilEitherIsGone)
{
    const Dataset* dataset = table.get();
    EXPECT_EQ(CDVDbDataSet::ForDataset(dataset), QList<CDVDbDataSet*>{link.get()});
    {
        CDVDbDataSet second(table.get());
        EXPECT_EQ(CDVDbDataSet::ForDataset(dataset), (QList<CDVDbDataSet*>{link.get(), &second}));
    }
    EXPECT_EQ(CDVDbDataSet::ForDataset(dataset).size(), 1);
    table.reset();
    EXPECT_TRUE(CDVDbDataSet::ForDataset(dataset).isEmpty()); // the link lives on, its dataset does not
}

} // namespace
