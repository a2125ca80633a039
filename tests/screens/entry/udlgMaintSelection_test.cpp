// The pick list as the clerk uses it: typing narrows the grid while Up and Down move it, a double click takes
// the row, favourite lienholders come first in green, and the columns follow "userprefs.ini".
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/Session.h"
#include "platform/ui/DialogService.h"
#include "screens/entry/udlgMaintSelection.h"
#include "screens/lists/uListGrid.h"
#include "support/GuiTestSupport.h"
#include "support/TestSupport.h"

#include <QCheckBox>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using kyx::db::Session;

namespace
{
// Each test gets a fresh database in a scratch folder, with owners and lienholders to pick from.
// The same folder is handed to the dialog, which reads its column settings there, so a test that
// wants its own columns writes the file before the form is built.
class PickListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        session.OpenDatabase(Session::dbData, dir.path());
        session.ExecSQL(QStringLiteral("CREATE TABLE Owner (Id INTEGER PRIMARY KEY, Name VARCHAR(45), City VARCHAR(20))"), {},
                        Session::dbData);
        session.ExecSQL(QStringLiteral("CREATE TABLE Lien (Id INTEGER PRIMARY KEY, Name VARCHAR(45), LienCode VARCHAR(10), "
                                       "Favorite VARCHAR(1))"),
                        {}, Session::dbData);
        int id = 0;
        // Three of the five names begin with SM and two of those with SMI, which gives the filter
        // its row counts. They go in unsorted, so the order in the grid is the list's own work.
        for (const char* name : {"SMYTHE", "SMITH", "JONES", "SMITHERS", "O'NEIL"})
            session.ExecSQL(QStringLiteral("insert into Owner values (?, ?, 'YORK')"), {++id, QString::fromLatin1(name)},
                            Session::dbData);
        // The mark as the lienholders' table keeps it: "Y", empty once removed.
        session.ExecSQL(QStringLiteral("insert into Lien values (1, 'ALPHA BANK', '11', ''), (2, 'BETA BANK', '22', 'Y')"),
                        {}, Session::dbData);
    }
    QString cell(TdlgMaintSelectionForm& form, int row, int column = 0)
    {
        // Reads through the grid's model, so row and column are positions as displayed, after
        // filter and order are applied.
        return form.gridPickList->model()->index(row, column).data().toString();
    }
    QString currentName(TdlgMaintSelectionForm& form)
    {
        // Reads the query's current record, so an arrow key passes only if it moved the data and
        // not just the highlight.
        return form.qryMaintSel()->FieldByName(QStringLiteral("Name"))->AsString();
    }

    // Declared before session and therefore destroyed after it: the session is gone before its
    // folder is.
    kyxtest::ScratchDir dir;
    Session session;
};
} // namespace

TEST_F(PickListTest, TypingFiltersAndTheArrowsMoveTheGrid)
{
    TMaintSelectDialog dialog(nullptr, &session, dir.path());
    dialog.SetMaintenanceType(TMaintType::mtOwner);
    // The value becomes the filter at opening: SM keeps SMYTHE, SMITH and SMITHERS, three rows.
    dialog.SetCurrentValue(QStringLiteral("SM"));
    TDialogService::Instance().QueueDialog([&](QDialog& d) {
        auto& form = static_cast<TdlgMaintSelectionForm&>(d);
        guitest::ShowActive(form);
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Select a Owner"));
        EXPECT_FALSE(form.chkFavorites->isVisible());
        EXPECT_EQ(form.edtFilter->selectedText(), QStringLiteral("SM")) << "the current value is there, selected";
        EXPECT_EQ(form.gridPickList->model()->rowCount(), 3);
        // The SM in the filter is selected, so the keystroke has to replace it; appended, the text
        // would read "SMi".
        QTest::keyClicks(form.edtFilter, QStringLiteral("i"));
        EXPECT_EQ(form.edtFilter->text(), QStringLiteral("i")) << "typing replaced the selection";
        // Lower case matches as well. SMYTHE drops out, leaving SMITH in row 0 and SMITHERS in row
        // 1.
        form.edtFilter->setText(QStringLiteral("smi"));
        EXPECT_EQ(form.gridPickList->model()->rowCount(), 2);
        EXPECT_EQ(cell(form, 1, 1), QStringLiteral("SMITHERS"));
        // The key is sent to the edit, where the cursor stays, yet it is the list that has to
        // move.
        QTest::keyClick(form.edtFilter, Qt::Key_Down);
        EXPECT_EQ(currentName(form), QStringLiteral("SMITHERS"));
        EXPECT_EQ(form.edtFilter->text(), QStringLiteral("smi")) << "the arrows never reach the filter";
        QTest::keyClick(form.edtFilter, Qt::Key_Up);
        EXPECT_EQ(currentName(form), QStringLiteral("SMITH"));
        QTest::keyClick(form.edtFilter, Qt::Key_Down);
        const QModelIndex second = form.gridPickList->model()->index(1, 1);
        // The signal is emitted by hand and moves no cursor itself, so the row is made current
        // first.
        form.gridPickList->setCurrentIndex(second);
        emit form.gridPickList->doubleClicked(second);
        return form.result() == QDialog::Accepted ? int(mrOk) : int(mrCancel);
    });
    EXPECT_EQ(dialog.Execute(), mrOk);
    // Read after Execute has returned: the query must still be open and standing on the chosen
    // row.
    EXPECT_EQ(dialog.MaintQuery()->FieldByName(QStringLiteral("Name"))->AsString(), QStringLiteral("SMITHERS"));
}

TEST_F(PickListTest, FavouriteLienholdersComeFirstInGreenAndTitlesToggleTheOrder)
{
    TdlgMaintSelectionForm form(nullptr, &session, dir.path());
    // The type comes before OpenMaintSQL, which opens the list for that type.
    form.SetMaintType(TMaintType::mtLien);
    form.OpenMaintSQL();
    EXPECT_TRUE(form.chkFavorites->isVisibleTo(&form));
    // By name ALPHA BANK would come first, so BETA BANK in row 0 shows that the mark outranks the
    // name.
    EXPECT_EQ(cell(form, 0, 1), QStringLiteral("BETA BANK"));
    EXPECT_EQ(form.gridPickList->model()->index(0, 1).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::darkGreen));
    // ALPHA BANK's mark is an empty string and must count as no favourite: no colour of its own.
    EXPECT_FALSE(form.gridPickList->model()->index(1, 1).data(Qt::ForegroundRole).isValid());
    // The click takes the favourites off the top, which leaves plain ascending names.
    form.chkFavorites->click();
    EXPECT_EQ(cell(form, 0, 1), QStringLiteral("ALPHA BANK"));
    form.SortBy(QStringLiteral("Name"));
    EXPECT_EQ(cell(form, 0, 1), QStringLiteral("BETA BANK")) << "the same title again: descending";
    // A name that is no column must leave both the sort field and the open query as they were.
    form.SortBy(QStringLiteral("Nonsense"));
    EXPECT_EQ(form.Statement().SortField, QStringLiteral("Name"));
    EXPECT_TRUE(form.qryMaintSel()->Active()) << "an unknown column is refused, the list stays";
}

TEST_F(PickListTest, ColumnsComeFromTheSectionWithoutTheOnesTheTableLacks)
{
    QFile prefs(dir.path() + QStringLiteral("/userprefs.ini"));
    ASSERT_TRUE(prefs.open(QIODevice::WriteOnly));
    // The header shows the text after the first pair of semicolons, so Name appears as Owner and
    // City as Town. Phone is no column of the table, so three entries give two columns.
    prefs.write("[OwnerMaintSelect]\r\nName=150;;Owner;;F\r\nPhone=80;;Phone;;F\r\nCity=60;;Town;;F\r\n");
    // Closed before the form is built, so that the whole text is on disk when it is read.
    prefs.close();
    TdlgMaintSelectionForm form(nullptr, &session, dir.path());
    form.SetMaintType(TMaintType::mtOwner);
    form.OpenMaintSQL();
    auto* model = form.gridPickList->model();
    ASSERT_EQ(model->columnCount(), 2);
    EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Owner"));
    EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Town"));
    // The section line and the first two entries take 20 bytes each and the last one 18, line ends
    // included: 78 as written above.
    EXPECT_EQ(QFile(dir.path() + QStringLiteral("/userprefs.ini")).size(), 78) << "the dialog never writes the file";
}

// The pick list keeps its filter, buttons, favourites box and grid, their captions and their tab order.
TEST_F(PickListTest, TheControlsKeepTheirCaptionsAndTabOrder)
{
    TdlgMaintSelectionForm form(nullptr, &session, dir.path());
    // No type is set, so this is the form as built; for owners the favourites box is hidden.
    EXPECT_EQ(guitest::FocusOrder(form), QStringList({"edtFilter", "btnOk 'Ok'", "btnCancel 'Cancel'",
                                                       "chkFavorites 'Show favorites on top'", "gridPickList"}));
    EXPECT_EQ(guitest::LabelBuddies(form), QStringList{"Filter:>edtFilter"});
}
