// The shared data module: its connections and their re-pointing, the path macros, ids drawn by two
// workstations at once, the master-row events, the standard template, the quick filter under hostile text,
// the currency text, and the company deletion order.
#include "DDVFixture.h"
#include "support/MoneyHalves.h"

#include "platform/db/DbError.h"
#include "platform/db/Field.h"
#include "platform/db/Transaction.h"
#include "platform/db/WorkstationLocks.h"

#include <QFileInfo>

#include <gtest/gtest.h>

using namespace kyx::db;
using ddvtest::Workstation;

namespace {

// The reference dm points into the module that ws owns. It is declared after ws because it is set
// from it, and it is dangling as soon as ws is reset.
class DDV : public ::testing::Test, public ddvtest::DataRoot {
protected:
    DDV() : ws(std::make_unique<Workstation>("ddv-a", state)), dm(*ws->module) {}
    // Closes the module and its connection while the folders of the base class still exist.
    ~DDV() override { ws.reset(); }

    QVariant Value(const QString& sql, const QList<QVariant>& params = {}, const QString& db = Session::dbData)
    {
        return ws->session.SelectValue(sql, params, db);
    }
    // Inserts by SQL, past the events of qryOwner: no id is drawn, and columns such as Migration
    // stay null.
    void AddOwner(int id, const QString& name)
    {
        ws->session.ExecSQL("insert into Owner.db (Id, Name) values (?, ?)", {id, name}, Session::dbData);
    }

    std::unique_ptr<Workstation> ws;
    TdmDDV& dm;
};

} // namespace

TEST_F(DDV, OpensTheThreeDatabasesOnTheirFoldersAndFollowsTheCompany)
{
    Session& s = ws->session;
    // Compared as QDir, so a slash at the end of one path makes no difference.
    EXPECT_EQ(QDir(s.Folder(Session::dbTbls)), QDir(state.tbls));
    EXPECT_EQ(QDir(s.Folder(Session::dbData)), QDir(state.data));
    EXPECT_EQ(QDir(s.Folder(Session::dbCompany)), QDir(dir.file("DATA/Company 1"))); // no company yet
    // Has to come before the first CompanyQuery() call, because that call opens the list and binds
    // the engine.
    EXPECT_EQ(dm.exCompany.Table(), nullptr) << "the company list waits for its first use";
    EXPECT_TRUE(dm.CompanyQuery().Active());
    EXPECT_EQ(dm.exCompany.Table(), dm.CompanyQuery().CDVDataSet());
    EXPECT_TRUE(state.errors.isEmpty()) << state.errors.join('\n').toStdString();

    // A company change: the template query on the old company is closed, the macros follow.
    state.companyPath = dir.file("DATA/Company 2");
    QDir().mkpath(state.companyPath);
    CreateTable(s, Session::dbData, "Company 2 marker", {{"X", ftInteger, 0, false}}, {}); // unrelated table
    // Opened on the first company, so that the change of folder finds a query it has to close.
    dm.qryDefault->Open();
    dm.ResetCompanyDBPath();
    EXPECT_FALSE(dm.qryDefault->Active());
    EXPECT_EQ(QDir(s.Folder(Session::dbCompany)), QDir(state.companyPath));
    CreateTable(s, Session::dbCompany, "Defaults.db", {{"Id", ftInteger, 0, true}, {"DefaultName", ftString, 30, false}}, {});
    s.ExecSQL("insert into Defaults.db values (7, 'SECOND')", {}, Session::dbCompany);
    // The first company's Defaults.db is empty and would give 0. Reading 7 shows that the macro,
    // here in small letters, leads to the new folder.
    const QString sql = dm.SQLStringReplace("select max(Id) from \":company:Defaults.db\"", {}, {}, rrtPath);
    EXPECT_EQ(s.SelectValue(sql).toInt(), 7);
}

// Until the dictionary has made the company table there is no company list: its first use says so in the log
// and leaves it closed, and a later use, once the table is there, opens it and binds the company engine.
TEST_F(DDV, TheCompanyListTriesAgainWhenItCouldNotOpen)
{
    // The layout is read before the table is dropped, so that the same table can be made again
    // below.
    const FieldDefList company = TableColumns(ws->session, Session::dbData, "Company.db");
    DropTable(ws->session, Session::dbData, "Company.db");
    EXPECT_FALSE(dm.CompanyQuery().Active());
    EXPECT_EQ(dm.exCompany.Table(), nullptr);
    // One call, one line: the failed open above logs once, and the later successful one adds
    // nothing to it.
    ASSERT_EQ(state.errors.size(), 1);
    EXPECT_TRUE(state.errors.first().startsWith("The company list cannot be opened: "));

    CreateTable(ws->session, Session::dbData, "Company.db", company, {{QString(), "Id", ixPrimary | ixUnique}});
    ws->session.ExecSQL("insert into Company.db (Id, Name1) values (3, 'ACME')", {}, Session::dbData);
    // There is no separate retry to call: the accessor tries to open the list again because it is
    // still closed.
    TCDVQuery& list = dm.CompanyQuery();
    ASSERT_TRUE(list.Active());
    EXPECT_EQ(dm.exCompany.Table(), list.CDVDataSet());
    EXPECT_EQ(list.FieldByName("Name1")->AsString(), "ACME");
    EXPECT_EQ(state.errors.size(), 1);
}

TEST_F(DDV, ACompanyFolderThatDoesNotExistYetIsMade)
{
    state.companyPath = dir.file("DATA/Company 9");
    dm.ResetCompanyDBPath();
    EXPECT_TRUE(QFileInfo(state.companyPath).isDir());
}

TEST_F(DDV, MacroExpansionRaisesTheCompanyIdAndBindsHostileTextAsALiteral)
{
    // Every path expansion leaves a company id of at least 1, also for a text without macros.
    state.activeCompanyId = 0;
    EXPECT_EQ(dm.SQLStringReplace("select 1", {}, {}, rrtPath), "select 1");
    EXPECT_EQ(state.activeCompanyId, 1);
    const int writes = state.activeCompanyWrites;
    dm.SQLStringReplace("select * from \":DATA:Owner.db\"", {}, {}, rrtPath);
    EXPECT_EQ(state.activeCompanyWrites, writes); // at 1 or more nothing is written
    state.activeCompanyId = 3;
    dm.SQLStringReplace("select 1", {}, {}, rrtPath);
    EXPECT_EQ(state.activeCompanyId, 3);
    // A negative id is treated like 0. The parameter-only expansion leaves it alone, and the next
    // path expansion raises it to 1.
    state.activeCompanyId = -2;
    dm.SQLStringReplace("select 1", "1", "2", rrtParameter); // no path expansion: no setting
    EXPECT_EQ(state.activeCompanyId, -2);
    dm.SQLStringReplace("select 1", {}, {}, rrtPath);
    EXPECT_EQ(state.activeCompanyId, 1);

    AddOwner(1, "SMITH");
    // Pasted in unquoted, this text would turn the condition into one that is true for every row,
    // and SMITH would be counted. A count of 0 shows that it was compared as one name.
    const QString hostile = "x' or '1'='1";
    const QString sql = dm.SQLStringReplace("select count(*) from Owner.db where Name = :NAME", ":NAME", hostile,
                                            rrtParameter);
    EXPECT_EQ(Value(sql).toInt(), 0);
    // The same for the mode that also expands paths. The parameter is found without regard to
    // letter case, :n for :N, and the table check below shows that the second statement did not
    // run.
    const QString drop = dm.SQLStringReplace("select count(*) from Owner.db where Name = :N", ":n",
                                             "'; drop table Owner; --", rrtParamNPath);
    EXPECT_EQ(Value(drop).toInt(), 0);
    EXPECT_TRUE(ws->session.TableExists(Session::dbData, "Owner.db"));
}

TEST_F(DDV, MaxIdReadsTheFirstColumnOrZero)
{
    // The maximum over an empty table is null and counts as 0, so the first owner gets 1. With 41
    // stored the next is 42.
    EXPECT_EQ(dm.MaxId(Session::dbData, "select max(id) from owner.db"), 0);
    EXPECT_EQ(dm.NextOwner(), 1);
    AddOwner(41, "A");
    EXPECT_EQ(dm.MaxId("dbdata", "select max(id) from owner.db"), 41);
    EXPECT_EQ(dm.MaxId(Session::dbData, "select Name from owner.db"), 0); // not a number
    EXPECT_EQ(dm.NextOwner(), 42);
}

TEST_F(DDV, TwoWorkstationsAddingOwnersTogetherGetDifferentIds)
{
    // A second module with a connection of its own, on the same folders and the same host state.
    Workstation other("ddv-b", state);
    for (TdmDDV* module : {&dm, other.module.get()}) {
        module->qryOwner->Open();
        module->qryOwner->Append();
        // The id shown after Append is only a proposal. Neither row is stored yet, so both
        // workstations read the same maximum and show 1.
        EXPECT_EQ(module->qryOwner->FieldByName("Id")->AsInteger(), 1); // both see an empty table
    }
    dm.qryOwner->FieldByName("Name")->SetAsString("FIRST");
    other.module->qryOwner->FieldByName("Name")->SetAsString("SECOND");
    dm.qryOwner->Post();
    // The id 1 is taken by now, so this post must move to 2 instead of failing on the key or
    // overwriting the first row.
    other.module->qryOwner->Post();
    EXPECT_EQ(Value("select Name from Owner.db where Id = 1").toString(), "FIRST");
    EXPECT_EQ(Value("select Name from Owner.db where Id = 2").toString(), "SECOND");
    EXPECT_EQ(other.module->qryOwner->FieldByName("Id")->AsInteger(), 2); // the row shows its stored id
    EXPECT_EQ(Value("select Migration from Owner.db where Id = 2").toString(), "Y");
    // The second workstation edits its row afterwards: the change reaches the row it stored.
    other.module->qryOwner->Edit();
    other.module->qryOwner->FieldByName("Name")->SetAsString("SECOND2");
    other.module->qryOwner->Post();
    // Had the dataset kept its first proposal as the key, this edit would have gone to row 1 and
    // replaced FIRST.
    EXPECT_EQ(Value("select Name from Owner.db where Id = 2").toString(), "SECOND2");
    EXPECT_EQ(Value("select count(*) from Owner.db").toInt(), 2);
}

TEST_F(DDV, AnIdIsNotDrawnWhileAnotherWorkstationHoldsTheWriteLock)
{
    Workstation other("ddv-b", state);
    // The transaction stays open on the first connection, so the lock is held while the other
    // workstation tries to draw.
    Transaction held(ws->session, "held");
    // The server has no write lock of the whole database: there the draw's own lock is what is held.
    kyx::db::LockDraw(ws->session, Session::dbData, "Owner.db");
    bool wrote = false;
    // The other session waits for its busy timeout and then gives up. The callback that would
    // write the row is not called, so a failed draw leaves nothing behind.
    EXPECT_THROW(other.module->DrawId(Session::dbData, "Owner.db", 1, [&](int) { wrote = true; }), LockError);
    EXPECT_FALSE(wrote);
    held.Rollback();
    // The third argument is the id wished for. The table is empty here, so 5 instead of 1 shows
    // that a free wish is granted. The callback then stores the row with it, which makes the next
    // wish for 5 fail over to 6.
    EXPECT_EQ(other.module->DrawId(Session::dbData, "Owner.db", 5, [&](int id) {
        other.session.ExecSQL("insert into Owner.db (Id) values (?)", {id}, Session::dbData);
    }),
              5);
    EXPECT_EQ(other.module->DrawId(Session::dbData, "Owner.db", 5, [](int) {}), 6); // taken: highest + 1
}

TEST_F(DDV, NewMasterRowsGetTheirDefaults)
{
    // Differs from the dealer type the state starts with. The value P of SalvageInd is checked
    // under the salvage type.
    state.companyType = ctSalvage;
    dm.qryOwner->Open();
    dm.qryOwner->Append();
    EXPECT_EQ(dm.qryOwner->FieldByName("OwnerType")->AsString(), "C");
    EXPECT_EQ(dm.qryOwner->FieldByName("SalvageInd")->AsString(), "P");
    // Drops the row, so that only the defaults are tested and no owner is stored.
    dm.qryOwner->Cancel();

    dm.qryLien->Open();
    dm.qryLien->Append();
    EXPECT_TRUE(dm.qryLien->FieldByName("Private")->AsBoolean());
    dm.qryLien->FieldByName("Name")->SetAsString("BANK");
    // The test sets no id itself. The row is found under 1 below, so the module has numbered it.
    dm.qryLien->Post();
    EXPECT_EQ(Value("select Migration from Lien.db where Id = 1").toString(), "Y");

    // The flag for all companies and the one for registration are on, but the one for inquiry is
    // off. So UseAutoControl starts as true and UseInqAutoControl as false.
    state.alwaysUseAutoControl = state.runRegistration = true;
    dm.CompanyQuery().Append();
    EXPECT_EQ(dm.CompanyQuery().FieldByName("Id")->AsInteger(), 1);
    EXPECT_EQ(dm.CompanyQuery().FieldByName("MaxPrice")->AsString(), "9999900");
    EXPECT_TRUE(dm.CompanyQuery().FieldByName("UseAutoControl")->AsBoolean());
    EXPECT_FALSE(dm.CompanyQuery().FieldByName("UseInqAutoControl")->AsBoolean());
    // Equal to the id of the row about to be posted, which makes it the current company. That is
    // why the post asks the host to reload company 1.
    state.companyId = 1;
    dm.CompanyQuery().Post();
    EXPECT_EQ(state.reloaded, QList<int>{1}); // the current company reloads itself

    dm.qryDefault->Open();
    dm.qryDefault->Append();
    EXPECT_EQ(dm.qryDefault->FieldByName("OwnCheck")->AsString(), "N");
    dm.qryDefault->Post();
    EXPECT_EQ(Value("select count(*) from Defaults.db", {}, Session::dbCompany).toInt(), 1);
}

TEST_F(DDV, TheStandardTemplateIsAddedOnceAndNotWhileTheTemplatesAreOpen)
{
    // While the template query is open the call does nothing, and the count stays 0 until the
    // query is closed.
    dm.qryDefault->Open();
    dm.AlwaysHaveDefault();
    EXPECT_EQ(Value("select count(*) from Defaults.db", {}, Session::dbCompany).toInt(), 0);
    dm.qryDefault->Close();
    dm.AlwaysHaveDefault();
    // The second call finds the template of the first and adds none, so the method can be called
    // at every start.
    dm.AlwaysHaveDefault();
    EXPECT_EQ(Value("select count(*) from Defaults.db where DefaultName = 'STANDARD DEFAULT'", {}, Session::dbCompany)
                  .toInt(),
              1);
    // The query still has its usual statement afterwards, ready for the next Open.
    EXPECT_EQ(dm.qryDefault->SQL(), "select * from Defaults.db");
}

TEST_F(DDV, QuickFilterComparesTextNeverSql)
{
    // Besides two plain names there is one with an apostrophe, one that looks like a condition and
    // one that is only the SQL wildcard. Used as a pattern, the last would match all five rows.
    const char* names[] = {"SMITH", "ASMITH", "O'BRIEN", "X' OR '1'='1", "%"};
    int id = 0;
    for (const char* name : names)
        AddOwner(++id, QString::fromLatin1(name));
    TCDVQuery& q = *dm.qryOwner;
    q.Open();
    // Both filter handlers compare this field with GenericFilterText, so the field has to be set
    // first.
    dm.SetGenericFilterField(q.FieldByName("Name"));
    // ASMITH is expected before SMITH although it was stored after it: the owner query runs in
    // name order, not in id order.
    struct Case {
        QString text;
        QStringList startsWith;
        QStringList contains;
    } const cases[] = {
        {"SM", {"SMITH"}, {"ASMITH", "SMITH"}},
        {"X' OR '1'='1", {"X' OR '1'='1"}, {"X' OR '1'='1"}},
        {"O'", {"O'BRIEN"}, {"O'BRIEN"}},
        {"%", {"%"}, {"%"}},
        {"sm", {}, {}}, // case-sensitive
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        dm.GenericFilterText = c.text;
        QStringList starts, contains;
        for (q.First(); !q.Eof(); q.Next()) {
            bool accept = false;
            // The handlers are called directly while the dataset is unfiltered, so the loop sees
            // all rows. For SM and the row ASMITH the first handler leaves accept false, since the
            // text is not at the start, and the second sets it to true.
            dm.qryDefaultFilterRecord(q, accept);
            if (accept)
                starts << q.FieldByName("Name")->AsString();
            dm.GenericFilterData(q, accept);
            if (accept)
                contains << q.FieldByName("Name")->AsString();
        }
        EXPECT_EQ(starts, c.startsWith);
        EXPECT_EQ(contains, c.contains);
    }
    // The filter of the dataset is the one that compares the start: SM leaves only SMITH, where
    // the other would also keep ASMITH.
    q.SetFiltered(true);
    dm.GenericFilterText = "SM";
    q.Refresh();
    EXPECT_EQ(q.RecordCount(), 1);
    // An empty text lets all rows through. Filtering only hides rows, as the stored count shows.
    dm.GenericFilterText.clear();
    q.Refresh();
    EXPECT_EQ(q.RecordCount(), 5);
    EXPECT_EQ(Value("select count(*) from Owner.db").toInt(), 5);
}

TEST_F(DDV, CurrencyColumnsShowMoneyAndRefuseWhatIsNotAnAmount)
{
    // The same digits go into Name2, a column in cents, and CompL2, an ordinary text, so that the
    // two can be told apart by their display.
    ws->session.ExecSQL("insert into Company.db (Id, Name1, Name2, MaxPrice, CompL2) values (5, 'ACME', '1999', "
                        "'9999900', '1999')",
                        {}, Session::dbData);
    dm.CompanyQuery().Close();
    dm.CompanyQuery().Open();
    ASSERT_TRUE(dm.CompanyQuery().Locate("Id", 5));
    // The five cent-valued columns show money; the value stored stays the cents; other columns are text.
    EXPECT_EQ(dm.CompanyQuery().FieldByName("Name2")->DisplayText(), "$19.99");
    EXPECT_EQ(dm.CompanyQuery().FieldByName("Name2")->AsString(), "1999");
    EXPECT_EQ(dm.CompanyQuery().FieldByName("MaxPrice")->Text(), "$99,999.00");
    EXPECT_EQ(dm.CompanyQuery().FieldByName("CompL2")->DisplayText(), "1999");
    EXPECT_EQ(dm.CompanyQuery().FieldByName("Name1")->DisplayText(), "ACME");
    for (const QString& column : TdmDDV::CompanyCentColumns()) {
        Field& f = *dm.CompanyQuery().FieldByName(column);
        EXPECT_TRUE(f.OnGetText && f.OnSetText) << column.toStdString();
    }

    dm.CompanyQuery().Edit();
    // County of this table is one of the columns in cents, so it takes and shows amounts.
    Field& f = *dm.CompanyQuery().FieldByName("County");
    // For 1,234.5 the separator is dropped and the missing digit filled up: 1234.50 is stored as
    // 123450 and shown as $1,234.50. A whole number counts as dollars, so 7 becomes 700. An empty
    // entry stores 0, not null.
    struct Case {
        QString typed;
        QString stored;
        QString shown;
    } const cases[] = {
        {"$19.99", "1999", "$19.99"}, {"1,234.5", "123450", "$1,234.50"}, {"7", "700", "$7.00"},
        {"", "0", "$0.00"},
    };
    for (const Case& c : cases) {
        f.SetText(c.typed);
        EXPECT_EQ(f.AsString(), c.stored) << c.typed.toStdString();
        EXPECT_EQ(f.DisplayText(), c.shown) << c.typed.toStdString();
    }
    // Typed amounts with more decimals round to cents by the program's one rule: halves to even.
    for (const kyxtest::MoneyHalf& h : kyxtest::kMoneyHalves) {
        if (h.amount[0] == '-')
            continue; // refused below
        f.SetText(QString::fromLatin1(h.amount));
        // Halves to even means that 0.125 gives 12 cents and 0.375 gives 38.
        EXPECT_EQ(f.AsString(), QString::number(h.cents)) << h.amount;
    }
    // Gives the field a known value, so the loop can show that a refused entry changes nothing.
    f.SetText("0");
    // A minus sign, a second point, letters and an amount in brackets are all refused with an
    // exception before the field is touched.
    for (const char* bad : {"-5", "1.2.3", "abc", "($5)"}) {
        EXPECT_THROW(f.SetText(QString::fromLatin1(bad)), InvalidValueError) << bad;
        EXPECT_EQ(f.AsString(), "0") << bad; // the value stays
    }
    // A null shows nothing, unlike an empty entry typed by the user, which was stored as 0 and
    // shown as $0.00.
    f.Clear();
    EXPECT_EQ(f.DisplayText(), "");
    dm.CompanyQuery().Cancel();
    // A new company's maximum price is stored in cents and shown as money.
    dm.CompanyQuery().Append();
    EXPECT_EQ(dm.CompanyQuery().FieldByName("MaxPrice")->AsString(), "9999900");
    EXPECT_EQ(dm.CompanyQuery().FieldByName("MaxPrice")->DisplayText(), "$99,999.00");
    dm.CompanyQuery().Cancel();
}

// A change of one field is no whole-record change: only the latter runs a record pass.
TEST_F(DDV, DataChangeOfAFieldRunsNothingOfTheWholeRecordAPass)
{
    ws->session.ExecSQL("insert into Company.db (Id, Name1) values (5, 'ACME')", {}, Session::dbData);
    dm.CompanyQuery().Close();
    dm.CompanyQuery().Open();
    int passes = 0;
    // Set before the engine is activated, so the expected 0 further down also means that
    // activation ran no pass.
    dm.exCompany.OnAfterValidation = [&](TCDV*) { ++passes; };
    dm.exCompany.SetActive(true);
    dm.DoDataChange(&dm.exCompany, dm.CompanyQuery().FieldByName("Name1"));
    EXPECT_EQ(passes, 0);
    // A null field stands for a change of the whole record, and that runs exactly one pass.
    dm.DoDataChange(&dm.exCompany, nullptr);
    EXPECT_EQ(passes, 1);
    // The handler refers to the local counter, but the engine belongs to the module and outlives
    // this function. It has to be removed before the counter goes out of scope.
    dm.exCompany.SetActive(false);
    dm.exCompany.OnAfterValidation = nullptr;
}

TEST_F(DDV, SharedSchemeColoursAndImageLists)
{
    // Labels have a colour set of their own. An editable label takes the text colour where the
    // other set takes the window colour, so the two sets cannot be exchanged.
    const TCDVColor& labels = dm.CDVScheme.LabelColors;
    EXPECT_EQ(labels.ColorInvalid, CDVColor::rgb(128, 0, 0));
    EXPECT_EQ(labels.ColorDisabled, CDVColor::system(CDVColor::BtnFace));
    EXPECT_EQ(labels.ColorEditable, CDVColor::system(CDVColor::WindowText)); // label text, not the window
    EXPECT_EQ(labels.ColorAllOthers, CDVColor::system(CDVColor::Window));
    EXPECT_EQ(dm.CDVScheme.Colors.ColorInvalid, CDVColor::rgb(255, 255, 183));
    EXPECT_EQ(dm.CDVScheme.Colors.ColorEditable, CDVColor::system(CDVColor::Window));
    // One size serves for width and height, since the pictures of each list are square.
    const struct {
        const TDDVImageList* list;
        const char* name;
        int size;
        bool transparent;
    } lists[] = {{&dm.ilSmall, "ilSmall", 16, false},
                 {&dm.ilMed, "ilMed", 32, true},
                 {&dm.ilLarge, "ilLarge", 48, true},
                 {&dm.ilExtLarge, "ilExtLarge", 64, false},
                 {&dm.ilArrows, "ilArrows", 16, false}};
    for (const auto& l : lists) {
        EXPECT_EQ(l.list->Name, QString::fromLatin1(l.name));
        EXPECT_EQ(l.list->Width, l.size) << l.name;
        EXPECT_EQ(l.list->Height, l.size) << l.name;
        EXPECT_EQ(l.list->Transparent, l.transparent) << l.name;
    }
}

TEST_F(DDV, ReadiniSQLReadsAKeyOrASectionFromTheDataRoot)
{
    // Key Three has a second equals sign in its value. Only the first one separates, so the value
    // is a=b, as the joined section shows.
    dir.write("Extra.ini", "[Queries]\r\nOne=select * from \":DATA:Owner.db\"\r\nTwo=where Id = 1\r\n"
                           "Three=a=b\r\n[Other]\r\nX=1\r\n");
    EXPECT_EQ(dm.ReadiniSQL("Extra.ini", "Queries", "Two"), "where Id = 1");
    // Section and key are found in any letter case, and the macro in the value comes back
    // unexpanded.
    EXPECT_EQ(dm.ReadiniSQL("Extra.ini", "queries", "one"), "select * from \":DATA:Owner.db\"");
    EXPECT_EQ(dm.ReadiniSQL("Extra.ini", "Queries", "Nope"), "Section or Key is not available");
    EXPECT_EQ(dm.ReadiniSQL("Extra.ini", "Nope", "One"), "Section or Key is not available");
    EXPECT_EQ(dm.ReadiniSQL("Missing.ini", "Queries", "One"), "Section or Key is not available");
    // Without a key the values of the section are joined in file order, each one followed by a
    // line end, the last included. The keys are left out.
    const QString joined = dm.ReadiniSQL("Extra.ini", "Queries");
    EXPECT_EQ(joined, "select * from \":DATA:Owner.db\"\r\nwhere Id = 1\r\na=b\r\n");
    AddOwner(1, "DOE");
    // The text read can be extended and run as it is, because the macro is resolved when the
    // statement runs.
    EXPECT_EQ(Value(dm.ReadiniSQL("Extra.ini", "Queries", "One") + " where Id = 1").isNull(), false);
    // A missing section gives an empty text here, but the message text when a key was asked for. A
    // caller has to check for both.
    EXPECT_EQ(dm.ReadiniSQL("Extra.ini", "Nope"), "");
}

TEST_F(DDV, TheActiveCompanyIsNotDeletedAnotherOnesFolderIsKeptAside)
{
    ws->session.ExecSQL("insert into Company.db (Id, Name1) values (1, 'ONE'), (2, 'TWO')", {}, Session::dbData);
    QDir().mkpath(dir.file("DATA/Company 2"));
    dir.write("DATA/Company 2/keep.txt", "data");
    state.activeCompanyId = 1;
    dm.CompanyQuery().Refresh();
    // Queued before Delete, because the refusal is shown inside that call.
    TDialogService::Instance().QueueAnswer(mrOk, "Cannot currently delete the active company.");
    ASSERT_TRUE(dm.CompanyQuery().Locate("Id", 1));
    // The exception stops the delete before the row is removed, so both companies are still in the
    // table.
    EXPECT_THROW(dm.CompanyQuery().Delete(), EDDVAbort);
    EXPECT_EQ(Value("select count(*) from Company.db").toInt(), 2);

    ASSERT_TRUE(dm.CompanyQuery().Locate("Id", 2));
    // Removes the row and moves the folder into DATA/DELETED. The files are kept: keep.txt has to
    // turn up under the new name.
    dm.CompanyQuery().Delete();
    EXPECT_EQ(Value("select count(*) from Company.db").toInt(), 1);
    EXPECT_FALSE(QFileInfo(dir.file("DATA/Company 2")).exists());
    const QStringList aside = QDir(dir.file("DATA/DELETED")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_EQ(aside.size(), 1);
    // Only the start of the new folder name is fixed here: the old name and a space.
    EXPECT_TRUE(aside.first().startsWith("Company 2 "));
    EXPECT_TRUE(QFileInfo(dir.file("DATA/DELETED/" + aside.first() + "/keep.txt")).exists());
}

TEST_F(DDV, CopyServicesBindTheKeyAndRefuseOneThatIsNotANumber)
{
    ws->session.ExecSQL("insert into Owner.db (Id, Name, ResCity, License) values (3, 'DOE', 'YORK', 'L-9')", {},
                        Session::dbData);
    TCDVQuery target(&ws->session, Session::dbData, "select Name, ResCity, License from Owner.db where Id = 3");
    target.SetCachedUpdates(true);
    target.Open();
    target.Edit();
    // The key may come as text. This one begins with a number but is none as a whole, so it is
    // refused and does not become part of a condition.
    EXPECT_FALSE(dm.CopyOwnerTo("3 or 1=1", target.FieldByName("Name"), nullptr, nullptr, nullptr, nullptr,
                                nullptr, nullptr, nullptr, nullptr, nullptr));
    // A valid number without an owner is also answered with false.
    EXPECT_FALSE(dm.CopyOwnerTo(99, target.FieldByName("Name"), nullptr, nullptr, nullptr, nullptr, nullptr,
                                nullptr, nullptr, nullptr, nullptr));
    // A blank before the number is accepted. Targets passed as null are skipped, so a caller names
    // only the fields it has.
    ASSERT_TRUE(dm.CopyOwnerTo(" 3", target.FieldByName("Name"), nullptr, nullptr, nullptr,
                               target.FieldByName("ResCity"), nullptr, nullptr, target.FieldByName("License"),
                               nullptr, nullptr));
    EXPECT_EQ(target.FieldByName("ResCity")->AsString(), "YORK");

    // The other direction: the values are read from the fields and stored as a new owner. Its id
    // is 4, one above the 3 present.
    dm.CreateNewOwner(target.FieldByName("Name"), nullptr, nullptr, nullptr, target.FieldByName("ResCity"), nullptr,
                      nullptr, target.FieldByName("License"), nullptr, nullptr);
    // In SQL, joining with a null gives null, so this one comparison shows that all three columns
    // were filled.
    EXPECT_EQ(Value("select ResCity || '/' || License || '/' || Migration from Owner.db where Id = 4").toString(),
              "YORK/L-9/Y");
    EXPECT_FALSE(dm.qryOwner->Active()); // left as it was

    // Only the short name is given, and it is used as the full name too.
    dm.CreateNewMake("ZZZ");
    EXPECT_EQ(Value("select FullName from Make.db where ShortName = 'ZZZ'").toString(), "ZZZ");
}

TEST_F(DDV, SmallServices)
{
    // Without a map name C becomes R, while the other values tried, D and an empty one, become O.
    // With a map name the value is left as it is.
    QString value = "C";
    dm.exCompanyMapTranslate(nullptr, QString(), value);
    EXPECT_EQ(value, "R");
    value = "D";
    dm.exCompanyMapTranslate(nullptr, QString(), value);
    EXPECT_EQ(value, "O");
    value.clear();
    dm.exCompanyMapTranslate(nullptr, QString(), value);
    EXPECT_EQ(value, "O");
    value = "C";
    dm.exCompanyMapTranslate(nullptr, "SOMEMAP", value);
    EXPECT_EQ(value, "C");

    QStringList pairs{"old"};
    // The module handed this function to the host when it was built. It replaces the content of
    // the list, so the old entry is gone.
    state.provider("Key", pairs);
    EXPECT_EQ(pairs, QStringList{"Key=Nice"});

    AddOwner(1, "DOE");
    dm.qryOwner->Open();
    // A name in angle brackets is replaced by that field's value, in any letter case, and an
    // unknown one by nothing. Empty brackets stay as they are. A bracket that is not closed drops
    // the rest of the text, so both a< and a<Name give a.
    const struct {
        QString in, out;
    } templates[] = {{"Dear <Name>,", "Dear DOE,"}, {"<>x", "<>x"}, {"a<", "a"}, {"a<Name", "a"},
                     {"<Nope>!", "!"},             {"<name><Id>", "DOE1"}};
    for (const auto& t : templates)
        EXPECT_EQ(dm.decode(t.in, dm.qryOwner.get()), t.out) << t.in.toStdString();

    // Without a list of types the zip column gets its standard mask. The call with a list below
    // replaces it by another.
    dm.FixDynamicFieldDefs(*dm.qryOwner);
    EXPECT_EQ(dm.qryOwner->FieldByName("ResZip")->EditMask(), "00000\\-9999;0; ");
    // Types are compared with their letter case, so zip in small letters gives County no mask. The
    // entry for a field that does not exist is skipped.
    const QStringList types{"ResZip=ZIP", "Name=DATE", "ResCity=CURRENCY", "County=zip", "Nope=ZIP"};
    // A leftover mask, set so that the test can see CURRENCY remove it.
    dm.qryOwner->FieldByName("ResCity")->SetEditMask("x");
    dm.FixDynamicFieldDefs(*dm.qryOwner, &types);
    EXPECT_EQ(dm.qryOwner->FieldByName("ResZip")->EditMask(), "99999\\-9999;0; ");
    EXPECT_EQ(dm.qryOwner->FieldByName("Name")->EditMask(), "!99/99/9900;0; ");
    EXPECT_EQ(dm.qryOwner->FieldByName("ResCity")->EditMask(), "");
    EXPECT_EQ(dm.qryOwner->FieldByName("County")->EditMask(), "");
}

TEST_F(DDV, CheckDBBrowseModeShowsTheErrorAndCancels)
{
    AddOwner(1, "DOE");
    dm.qryOwner->Open();
    dm.qryOwner->Append();
    dm.qryOwner->FieldByName("Id")->SetAsInteger(1);
    // Replaces the handler of the module, so the post fails for certain, without a real clash in
    // the table.
    dm.qryOwner->BeforePost = [](Dataset&) { throw KeyViolationError("Key violation"); };
    TDialogService::Instance().QueueAnswer(mrOk, "Error captured: Key violation");
    // Tries to post, shows the error in a dialog and cancels the row. The exception does not reach
    // the caller, and the dataset ends in browse state.
    CheckDBBrowseMode(*dm.qryOwner);
    EXPECT_EQ(dm.qryOwner->State(), dsBrowse);
    EXPECT_EQ(TDialogService::Instance().PendingAnswers(), 0);
}

TEST_F(DDV, AHalfEditedMasterRowIsDroppedAtExitNotStored)
{
    dm.qryOwner->Open();
    dm.qryOwner->Append();
    dm.qryOwner->FieldByName("Name")->SetAsString("HALF");
    // Destroys the module while the new row is still being edited. From here on dm is dangling, so
    // the check below uses a session of its own.
    ws.reset();
    Session check(QStringLiteral("ddv-check"));
    check.OpenDatabase(Session::dbData, state.data);
    EXPECT_EQ(check.SelectValue("select count(*) from Owner.db", {}, Session::dbData).toInt(), 0);
}
