// The validated table and query: the encryptor's hooks on the listed fields at every open, engines suspended
// across a move and run after it, disabled fields cleared before a post, and nothing of it while the
// controls are disabled.
#include "Lib/encryption/CDVEncBase.h"
#include "Lib/validation/CDVEngine.h"
#include "Lib/validation/CDVScheme.h"
#include "Lib/encryption/CDVValidatedDataSet.h"
#include "platform/db/Schema.h"
#include "platform/db/Session.h"
#include "support/TestSupport.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace kyx::db;

namespace {

// The only section of the scheme. Its actDisable line names the column Name, which the post test
// below expects to be cleared or kept. The section name has to match the string passed to
// ApplyProfile.
const char* kProfile = "[DISABLENAME]\nactDisable=Name\n[END]\n";

// Each test makes its tables and queries as locals, so they are gone before the engine, the
// scheme, the encryptor and the session they point to. Within the fixture, dir is declared first
// and so destroyed last, after the session has let go of the files in it.
class ValidatedDataSet : public ::testing::Test {
protected:
    ValidatedDataSet() : session(QStringLiteral("ddv-validated-dataset"))
    {
        session.OpenDatabase(Session::dbCompany, dir.path());
        CreateTable(session, Session::dbCompany, "Regt.db",
                    {{"Id", ftInteger, 0, true}, {"Name", ftString, 20, false}, {"Own1Id", ftMemo, 0, false},
                     {"Own1MiddleName", ftMemo, 0, false}},
                    {{QString(), "Id", ixPrimary | ixUnique}});
        // The two memo columns are left out and so stay null. The grid test relies on that for its
        // row 1.
        session.ExecSQL("insert into Regt.db (Id, Name) values (1, 'A'), (2, 'B'), (3, 'C')", {}, Session::dbCompany);
        enc.SetKey(QByteArray(32, '\x42'));
        enc.OnLog = [this](const QString& line) { log << line; };
        scheme.SetProfileName(dir.write("CDV_Profile.txt", kProfile));
        engine.SetCDVScheme(&scheme);
        // The counter runs for the whole life of the fixture, so a test sets it to 0 just before
        // the step it measures.
        engine.OnAfterValidation = [this](TCDV*) { ++passes; };
    }
    // Reads the column by SQL, past the field hooks of any open dataset, so it returns the text as
    // stored. The column name is pasted into the statement and only the id is bound: pass fixed
    // column names.
    QVariant Stored(const QString& column, int id)
    {
        return session.SelectValue("select " + column + " from Regt.db where Id = ?", {id}, Session::dbCompany);
    }

    kyxtest::ScratchDir dir;
    Session session;
    TCDVEncBase enc;
    TCDVScheme scheme;
    TCDV engine;
    QStringList log;
    int passes = 0;
};

} // namespace

TEST_F(ValidatedDataSet, ListedFieldsShowPlainTextAndStoreCipherTextAfterEveryOpen)
{
    TCDVTable table(&session, Session::dbCompany, "Regt.db");
    table.SetEncryptFields({"own1id", "Own1MiddleName", "NoSuchField"}); // any letter case; unknown names skipped
    table.SetEncBase(&enc);
    // The second round shows that the hooks are back after a Close and that a row which already
    // holds cipher text can be edited and stored again.
    for (int open = 0; open < 2; ++open) {
        SCOPED_TRACE(open);
        table.Open();
        ASSERT_TRUE(table.FieldByName("Own1Id")->OnGetText);
        EXPECT_FALSE(table.FieldByName("Name")->OnGetText);
        table.Edit();
        // SetText takes the typed text through the encrypting hook, so the field holds cipher text
        // even before the post.
        table.FieldByName("Own1Id")->SetText("123-45-6789");
        table.FieldByName("Own1MiddleName")->SetText("01/02/1990");
        table.Post();
        const QString stored = Stored("Own1Id", 1).toString();
        // Only the prefix is compared directly. The rest of the stored text is checked by
        // decrypting it with the same encryptor.
        EXPECT_TRUE(stored.startsWith("v2:"));
        EXPECT_EQ(enc.DecryptString(stored).toString(), "123-45-6789");
        EXPECT_EQ(table.FieldByName("Own1Id")->DisplayText(), "123-45-6789");
        EXPECT_EQ(table.FieldByName("Own1MiddleName")->Text(), "01/02/1990");
        table.Close();
    }
}

TEST_F(ValidatedDataSet, NullPlainAndUnreadableValuesNeverBreakAGrid)
{
    // Row 2 holds text without the "v2:" prefix, as a value stored before encryption would look.
    // It has to be shown unchanged.
    session.ExecSQL("update Regt.db set Own1Id = 'PLAIN-7' where Id = 2", {}, Session::dbCompany);
    // Row 3 has the prefix and valid base64 behind it, but the 40 bytes are no cipher text of this
    // key, so decryption fails.
    session.ExecSQL("update Regt.db set Own1Id = ? where Id = 3",
                    {QString("v2:") + QString::fromLatin1(QByteArray(40, 'x').toBase64())}, Session::dbCompany);
    TCDVQuery query(&session, Session::dbCompany, "select * from Regt.db order by Id");
    query.SetEncryptFields(CDVOwnerEncryptFields());
    query.SetEncBase(&enc);
    query.Open();
    QStringList shown;
    for (; !query.Eof(); query.Next())
        shown << query.FieldByName("Own1Id")->DisplayText();
    // Row by row: the null gives an empty text, the plain value comes through, and the unreadable
    // one gives an empty text instead of an exception or its raw content.
    EXPECT_EQ(shown, (QStringList{"", "PLAIN-7", ""}));
    // One line for three rows: a null and a plain value are normal and log nothing, while the
    // failed decryption logs the column it happened in.
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log.first().contains("Own1Id"));
}

TEST_F(ValidatedDataSet, ANewEncryptorClosesTheDatasetAndAGoneOneTakesItsHooksAlong)
{
    TCDVTable table(&session, Session::dbCompany, "Regt.db");
    table.SetEncryptFields({"Own1Id"});
    table.SetEncBase(&enc);
    table.Open();
    table.SetEncBase(&enc);
    EXPECT_TRUE(table.Active()); // the same encryptor: nothing happens
    auto other = std::make_unique<TCDVEncBase>();
    // A different encryptor closes the dataset, so the caller has to open it again. The hooks of
    // the new encryptor are in place after that Open.
    table.SetEncBase(other.get());
    EXPECT_FALSE(table.Active());
    table.Open();
    ASSERT_TRUE(table.FieldByName("Own1Id")->OnGetText);
    // The encryptor is destroyed while the table is still open. A hook left behind would call into
    // a freed object at the next display of the field, so the table must drop both the hook and
    // its pointer.
    other.reset();
    EXPECT_FALSE(table.FieldByName("Own1Id")->OnGetText);
    EXPECT_EQ(table.EncBase(), nullptr);
}

TEST_F(ValidatedDataSet, EnginesAreSuspendedAcrossAMoveAndRunAfterIt)
{
    TCDVTable table(&session, Session::dbCompany, "Regt.db");
    table.Open();
    table.AddCDV(&engine);
    EXPECT_EQ(table.CDV(), QList<TCDV*>{&engine});
    // An engine is bound to the CDVDataSet inside the table, not to the table itself. Compare the
    // two with that object.
    EXPECT_EQ(engine.Table(), table.CDVDataSet());
    engine.SetActive(true);
    // Starts as false, so the test also fails if AfterScroll is not called at all.
    bool suspendedDuringMove = false;
    table.AfterScroll = [&](Dataset&) { suspendedDuringMove = engine.Suspended(); }; // runs before the engines'
    // Only the pass caused by the move may count, whatever binding and activation did before.
    passes = 0;
    table.Next();
    EXPECT_TRUE(suspendedDuringMove);
    EXPECT_FALSE(engine.Suspended());
    EXPECT_EQ(passes, 1);

    // The second move runs with the controls disabled and adds no pass, and EnableControls does
    // not make up for it: the count stays at 1.
    table.DisableControls();
    table.Next();
    table.EnableControls();
    EXPECT_EQ(passes, 1);
}

TEST_F(ValidatedDataSet, TheTableResumesEveryEngineTheQueryOnlyActiveOnes)
{
    TCDVTable table(&session, Session::dbCompany, "Regt.db");
    TCDVQuery query(&session, Session::dbCompany, "select * from Regt.db");
    TCDV queryEngine;
    queryEngine.SetCDVScheme(&scheme);
    table.Open();
    query.Open();
    engine.SetTable(table.CDVDataSet()); // either side may bind
    query.AddCDV(&queryEngine);
    EXPECT_EQ(table.CDV(), QList<TCDV*>{&engine});
    // Both engines get the same state, inactive and suspended, so a different outcome after the
    // move can come only from the kind of dataset they are bound to.
    for (TCDV* e : {&engine, &queryEngine}) {
        e->SetActive(false);
        e->SetSuspended(true);
    }
    table.Next();
    query.Next();
    EXPECT_FALSE(engine.Suspended());
    EXPECT_TRUE(queryEngine.Suspended());
}

TEST_F(ValidatedDataSet, DisabledFieldsAreClearedBeforeAPostOnlyWhenTheEngineSaysSo)
{
    struct Case {
        TCDVDisableAction action;
        bool active;
        bool controlsDisabled;
        bool cleared;
    } const cases[] = {
        {cdaClearOnDataPost, true, false, true},
        {cdaKeepData, true, false, false},
        {cdaClearOnDataPost, true, true, false},  // batch work with the controls disabled
        {cdaClearOnDataPost, false, false, false}, // the query leaves inactive engines alone
    };
    for (const Case& c : cases) {
        // Packs the case into one number for the failure message: the last two digits are active
        // and controlsDisabled, so an ending of 11 is an active engine with the controls disabled.
        SCOPED_TRACE(int(c.action) * 100 + c.active * 10 + c.controlsDisabled);
        // The case before left either null or X in the row. Without this reset a case could pass
        // on its predecessor's result.
        session.ExecSQL("update Regt.db set Name = 'A' where Id = 1", {}, Session::dbCompany);
        TCDVQuery query(&session, Session::dbCompany, "select * from Regt.db order by Id");
        query.SetRequestLive(true);
        TCDV e;
        e.SetCDVScheme(&scheme);
        e.SetDisableAction(c.action);
        query.Open();
        query.AddCDV(&e);
        // The profile is applied while the engine is active and the case's own state is set
        // afterwards. In the inactive case the field is therefore already disabled, and only the
        // engine's state keeps it from being cleared.
        e.SetActive(true);
        e.ApplyProfile("DISABLENAME");
        e.SetActive(c.active);
        if (c.controlsDisabled)
            query.DisableControls();
        query.Edit();
        query.FieldByName("Name")->SetAsString("X");
        query.Post();
        // Cleared means null in the table, not an empty text. In the other cases the X typed above
        // is stored.
        EXPECT_EQ(Stored("Name", 1).isNull(), c.cleared) << Stored("Name", 1).toString().toStdString();
    }
}

TEST_F(ValidatedDataSet, EveryValidatedDatasetIsFoundFromItsDatasetWhileItLives)
{
    const Dataset* gone = nullptr;
    {
        TCDVTable table(&session, Session::dbCompany, "Regt.db");
        TCDVQuery query(&session, Session::dbCompany, "select * from Regt.db");
        EXPECT_EQ(CDVDbDataSet::ForDataset(&table), QList<CDVDbDataSet*>{table.CDVDataSet()});
        EXPECT_EQ(CDVDbDataSet::ForDataset(&query), QList<CDVDbDataSet*>{query.CDVDataSet()});
        EXPECT_TRUE(CDVDbDataSet::ForDataset(nullptr).isEmpty());
        // The address is kept only as a key for the lookup after the block. The table is gone by
        // then, so it must not be dereferenced.
        gone = &table;
    }
    EXPECT_TRUE(CDVDbDataSet::ForDataset(gone).isEmpty());
}
