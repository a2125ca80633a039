// The maintenance screens' base over the owner list of a scratch data root: two workstations adding rows at
// once, the sort from the column titles, the search under a pending edit, the delete of several rows, the
// column preferences and the close question.
#include "screens/maint/uCustomDataEntryForm.h"

#include "Lib/ddv/DDVFixture.h"
#include "framework/gui/cKyxGrid.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/ini/IniFile.h"

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

using kyx::db::Session;
using ddvtest::Workstation;

namespace
{

class TOwnerScreen : public TCustomDataEntryForm
{
public:
    TOwnerScreen(TdmDDV& dm, const QString& prefs) : TCustomDataEntryForm(dm)
    {
        setObjectName("frmOwnerScreen");
        setWindowTitle("Owner Maintenance");
        SetPrefsFile(prefs);
        InitializeDataSet(&dm.exOwner, dm.qryOwner.get());
        SetMainQueryText("select * from Owner.db");
        SetMyFilterFieldName("Name");
    }
};

class MaintBase : public ::testing::Test, public ddvtest::DataRoot
{
protected:
    MaintBase() : ws(std::make_unique<Workstation>("maint-a", state))
    {
        TDialogService::Instance().SetMode(TDialogService::Mode::Scripted);
    }
    ~MaintBase() override
    {
        screens.clear();
        ws.reset();
    }
    TOwnerScreen& Open(TdmDDV& dm)
    {
        screens.push_back(std::make_unique<TOwnerScreen>(dm, dir.file("userprefs.ini")));
        TOwnerScreen& s = *screens.back();
        s.AfterConstruction();
        s.resize(800, 600);
        s.show();
        return s;
    }
    void AddOwners(const QStringList& names)
    {
        int id = 100;
        kyx::db::Transaction tx(ws->session, "owners");
        for (const QString& name : names)
            ws->session.ExecSQL("insert into Owner.db (Id, Name) values (?, ?)", {++id, name}, Session::dbData);
        tx.Commit();
    }
    QVariant Value(const QString& sql) { return ws->session.SelectValue(sql, {}, Session::dbData); }
    static QString Name(TCustomDataEntryForm& s) { return s.PickList()->FieldByName("Name")->AsString(); }

    std::unique_ptr<Workstation> ws;
    std::vector<std::unique_ptr<TOwnerScreen>> screens;
};

TEST_F(MaintBase, TwoWorkstationsAddingAtOnceStoreDifferentIds)
{
    Workstation other("maint-b", state);
    TOwnerScreen& a = Open(*ws->module);
    TOwnerScreen& b = Open(*other.module);
    for (TOwnerScreen* s : {&a, &b}) {
        ASSERT_TRUE(s->MaintNew->isEnabled());
        s->MaintNew->trigger();
        ASSERT_TRUE(s->Editing());
    }
    a.PickList()->FieldByName("Name")->SetAsString("FIRST");
    b.PickList()->FieldByName("Name")->SetAsString("SECOND");
    a.MaintSave->trigger();
    b.MaintSave->trigger();
    EXPECT_EQ(Value("select count(distinct Id) from Owner.db").toInt(), 2);
    EXPECT_EQ(Value("select Name from Owner.db where Id = 1").toString(), "FIRST");
    EXPECT_EQ(Value("select Name from Owner.db where Id = 2").toString(), "SECOND");
    // After the save the list is read again and the saved row stays current.
    EXPECT_FALSE(b.Editing());
    EXPECT_EQ(b.CurrentID(), "2");
    EXPECT_EQ(Name(b), "SECOND");
    EXPECT_TRUE(b.MaintDelete->isEnabled()); // the current row is selected again
    screens.clear();
}

TEST_F(MaintBase, TitleClicksSortAscendingThenDescendingAndNoOtherNameReachesTheStatement)
{
    AddOwners({"BRAVO", "ALPHA", "CHARLIE"});
    TOwnerScreen& s = Open(*ws->module);
    const auto click = [&](const char* field) {
        const int column = s.PickList()->FieldByName(QString::fromLatin1(field))->Index();
        s.gridPickList->horizontalHeader()->sectionClicked(column);
    };
    click("Name");
    s.PickList()->First();
    EXPECT_EQ(Name(s), "ALPHA");
    EXPECT_EQ(s.PickList()->OrderColumn(), "Name");
    click("Name");
    s.PickList()->First();
    EXPECT_EQ(Name(s), "CHARLIE");
    click("Name");
    s.PickList()->First();
    EXPECT_EQ(Name(s), "ALPHA");
    s.UserSort("[Name desc; drop table Owner.db]");
    s.SortOn("Nonsense");
    EXPECT_EQ(s.Sort().SortText(), "Name");
    EXPECT_EQ(Value("select count(*) from Owner.db").toInt(), 3);
}

// A click on a text column's title orders the names as the table's name index holds them, without regard to case
// (so the list is read from the index, not sorted whole for each page), names that differ only in case by their
// stored text; a number column still orders by number.
TEST_F(MaintBase, ATextTitleOrdersWithoutRegardToCaseAndANumberTitleByNumber)
{
    AddOwners({"Baker", "adams", "BAKER", "ADAMS2", "carter"}); // ids 101 to 105
    TOwnerScreen& s = Open(*ws->module);
    const auto orderAfterClick = [&](const char* field) {
        s.gridPickList->horizontalHeader()->sectionClicked(s.PickList()->FieldByName(QString::fromLatin1(field))->Index());
        QStringList seen;
        for (s.PickList()->First(); !s.PickList()->Eof(); s.PickList()->Next())
            seen << s.PickList()->FieldByName(QString::fromLatin1(field))->AsString();
        return seen;
    };
    const struct {
        const char* field;
        QStringList order;
    } clicks[] = {
        {"Name", {"adams", "ADAMS2", "BAKER", "Baker", "carter"}},
        {"Name", {"carter", "Baker", "BAKER", "ADAMS2", "adams"}},
        {"Id", {"101", "102", "103", "104", "105"}},
        {"Id", {"105", "104", "103", "102", "101"}},
    };
    for (const auto& click : clicks)
        EXPECT_EQ(orderAfterClick(click.field), click.order) << click.field;
}

// The grid reads its rows once per requery and once per key in the search box, and the row the clerk was on
// stays shown and selected even when it lies past the rows the grid read first.
TEST_F(MaintBase, ASortOrASearchKeyReadsTheGridOnceAndKeepsTheCurrentRowShown)
{
    QStringList names;
    for (int i = 1; i <= 150; ++i)
        names << QStringLiteral("OWNER%1").arg(i, 3, 10, QChar(u'0'));
    AddOwners(names);
    TOwnerScreen& s = Open(*ws->module);
    TKyxDatasetModel* model = s.gridPickList->DatasetModel();
    // A reading ends in a reset with the rows (a reopened list first lets go of the closed one's rows).
    int reads = 0;
    QObject listener; // goes before reads does
    QObject::connect(model, &QAbstractItemModel::modelReset, &listener, [&] { reads += model->rowCount() > 0 ? 1 : 0; });
    ASSERT_TRUE(s.PickList()->Locate("Name", "OWNER140"));
    const int column = s.PickList()->FieldByName("Name")->Index();
    for (int click = 0; click < 2; ++click) { // ascending, then descending
        reads = 0;
        s.gridPickList->horizontalHeader()->sectionClicked(column);
        EXPECT_EQ(reads, 1) << click;
        EXPECT_EQ(Name(s), "OWNER140") << click;
        const int row = model->CurrentRow();
        ASSERT_GE(row, 0) << click;
        EXPECT_EQ(model->index(row, column).data().toString(), "OWNER140") << click;
        EXPECT_EQ(s.gridPickList->SelectedRows(), QList<int>{row}) << click;
    }
    EXPECT_EQ(model->index(0, column).data().toString(), "OWNER150"); // descending

    reads = 0;
    QTest::keyClicks(s.edtGenericFilterTerm, "owner14");
    EXPECT_EQ(reads, 7);
    EXPECT_EQ(model->rowCount(), 10);
    EXPECT_EQ(model->index(0, column).data().toString(), "OWNER149");
}

TEST_F(MaintBase, TheSearchNeverMovesTheListUnderAPendingEdit)
{
    AddOwners({"BRAVO", "ALPHA", "BAKER"});
    TOwnerScreen& s = Open(*ws->module);
    s.PickList()->Edit();
    s.PickList()->FieldByName("Name")->SetAsString("BRAVO2");
    QTest::keyClicks(s.edtGenericFilterTerm, "b");
    EXPECT_EQ(s.edtGenericFilterTerm->text(), "B"); // upper case
    EXPECT_FALSE(s.PickList()->Filtered());
    EXPECT_TRUE(s.Editing()); // the edit was neither posted nor lost
    s.MaintCancel->trigger();
    EXPECT_TRUE(s.PickList()->Filtered()); // the search runs once the edit is gone
    EXPECT_EQ(s.PickList()->RecordCount(), 2);
    QTest::keyClick(s.edtGenericFilterTerm, Qt::Key_Backspace);
    EXPECT_FALSE(s.PickList()->Filtered());
    EXPECT_EQ(Value("select count(*) from Owner.db where Name = 'BRAVO2'").toInt(), 0);
}

TEST_F(MaintBase, DeleteRemovesEverySelectedRowAfterOneQuestion)
{
    AddOwners({"ONE", "TWO", "THREE", "FOUR"});
    TOwnerScreen& s = Open(*ws->module);
    s.gridPickList->selectRow(0);
    for (int row : {2, 3})
        s.gridPickList->selectionModel()->select(s.gridPickList->model()->index(row, 0),
                                                 QItemSelectionModel::Select | QItemSelectionModel::Rows);
    ASSERT_TRUE(s.MaintDelete->isEnabled());
    TDialogService::Instance().QueueAnswer(mrNo, "Delete Owner?");
    s.MaintDelete->trigger();
    EXPECT_EQ(Value("select count(*) from Owner.db").toInt(), 4);
    TDialogService::Instance().QueueAnswer(mrYes, "Delete Owner?");
    s.MaintDelete->trigger();
    EXPECT_EQ(Value("select group_concat(Name) from Owner.db").toString(), "TWO");
    EXPECT_EQ(TDialogService::Instance().PendingAnswers(), 0);
}

TEST_F(MaintBase, ColumnPreferencesShapeTheGridAndAreWrittenBackWhenChanged)
{
    AddOwners({"ONE"});
    kyx::IniFile ini(dir.file("userprefs.ini"));
    ini.writeString(u"frmOwnerScreen", u"ResCity", "90;;City;;F");
    ini.writeString(u"frmOwnerScreen", u"Name", "x;;Owner Name;;F");
    ini.writeString(u"frmOwnerScreen", u"NoSuchField", "50;;Ghost;;F");
    TDialogService::Instance().QueueAnswer(mrOk, "NoSuchField");
    TOwnerScreen& s = Open(*ws->module);
    EXPECT_EQ(TDialogService::Instance().PendingAnswers(), 0); // the unknown field was named
    EXPECT_EQ(s.SearchFldList(), QStringList({"ResCity", "Name"}));
    EXPECT_EQ(s.cbSearchFields->currentText(), "Owner Name"); // the screen's search field
    const QList<TMaintColumn> columns = s.CurrentColumns();
    ASSERT_EQ(columns.size(), 2);
    EXPECT_EQ(columns[0], (TMaintColumn{"ResCity", 90, "City"}));
    EXPECT_EQ(columns[1], (TMaintColumn{"Name", 10, "Owner Name"}));
    int nameColumn = -1;
    for (int c = 0; c < s.gridPickList->model()->columnCount(); ++c) {
        if (s.gridPickList->DatasetModel()->FieldAt(c)->FieldName() == "Name")
            nameColumn = c;
    }
    s.gridPickList->horizontalHeader()->resizeSection(nameColumn, 140);
    s.close();
    EXPECT_EQ(kyx::IniFile(dir.file("userprefs.ini")).readSectionValues(u"frmOwnerScreen"),
              QStringList({"ResCity=90;;City;;F", "Name=140;;Owner Name;;F"}));
}

TEST_F(MaintBase, ClosingWithAValidPendingEditStoresIt)
{
    TOwnerScreen& s = Open(*ws->module);
    s.MaintNew->trigger();
    s.PickList()->FieldByName("Name")->SetAsString("KEPT");
    EXPECT_TRUE(s.close());
    EXPECT_EQ(Value("select Name from Owner.db").toString(), "KEPT");
}

} // namespace

namespace
{

TEST_F(MaintBase, ClosingWithAnInvalidPendingEditAsksYesKeepsIgnoreDrops)
{
    AddOwners({"ONE"});
    TOwnerScreen& s = Open(*ws->module);
    s.MaintNew->trigger();
    ws->module->exOwner.ExecuteActionName("actRequire", {"Name"});
    ws->module->exOwner.ApplyValidation();
    ASSERT_FALSE(ws->module->exOwner.Valid());
    EXPECT_FALSE(s.MaintSave->isEnabled());
    const QString id = s.CurrentID();
    s.MaintNew->trigger(); // refused while the row is invalid: the pending row stays as it is
    EXPECT_TRUE(s.Editing());
    EXPECT_EQ(s.CurrentID(), id);
    TDialogService::Instance().QueueAnswer(mrYes, "Click IGNORE to lose changes.");
    EXPECT_FALSE(s.close());
    EXPECT_TRUE(s.Editing());
    TDialogService::Instance().QueueAnswer(mrIgnore, "Click IGNORE to lose changes.");
    EXPECT_TRUE(s.close());
    EXPECT_EQ(Value("select count(*) from Owner.db").toInt(), 1);
    EXPECT_EQ(TDialogService::Instance().PendingAnswers(), 0);
}

} // namespace
