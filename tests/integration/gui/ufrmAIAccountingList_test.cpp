// The "Accounting List" screen: what each tool-bar action asks and does, over a scratch company's status rows.
#include "integration/AcctFixture.h"
#include "integration/gui/ufrmAIAccountingList.h"

#include "framework/gui/cXoqDateEdit.h"
#include "platform/ui/DialogService.h"
#include "support/WidgetOutline.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QTableWidget>
#include <gtest/gtest.h>

namespace
{

// Tests TfrmAIAccountingList with its links replaced: post and display only note their arguments
// in posted and displayed. SetUp stores three status rows and builds the form over them. A test
// then picks rows, queues answers, triggers an action and compares the boxes, the noted calls, the
// grid and the table. TearDown fails a test that leaves a queued answer unused, so queuing one
// also proves that its box came up. The date dialog is tested alone at the end, without the form.
struct Posted {
    QString date;
    bool repost;
    QString seenStatus, seenReference;
};

class AccountingListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TDialogService::Instance().Reset();
        // Set before f.env() is taken for the data modules; the Store No heading and the interface
        // number passed to display are checked against it.
        f.acctInterface = aiRR;
        TdmdAI data(f.env());
        data.Open(TdmdAI::AIPostStatus);
        // One posted day, one failed day without a reference, and one day posted with errors, each
        // of which the form asks about differently or lists as it is. The first column writes the
        // date as year, month, day, so sorting it as text gives calendar order, which the
        // MM/DD/YYYY form does only within one year.
        const char* const rows[][4] = {{"20260110", "01/10/2026", "JE0010", "Posted to DMS"},
                                       {"20260111", "01/11/2026", "", "Processing Error Encountered"},
                                       {"20260112", "01/12/2026", "JE0012", "Posted to DMS with Error(s)"}};
        for (const auto& r : rows)
            f.exec(QStringLiteral("insert into AIPostStatus (VoucherSeqDate, VoucherDate, Reference, Status, "
                                  "DebitAmount) values (?, ?, ?, ?, '12.50')"),
                   {QLatin1String(r[0]), QLatin1String(r[1]), QLatin1String(r[2]), QLatin1String(r[3])});
        TAccountingListLinks links;
        // Status and reference are kept from the row handed over, so a test can see which state of
        // the day the clerk was asked about.
        links.post = [this](const QString& date, bool repost, const TAIPostStatusRow& seen, QWidget*) {
            posted << Posted{date, repost, seen.Status, seen.Reference};
        };
        // Returns displayFinds as it stands at the call, so a test can turn the report empty after
        // the form is built.
        links.display = [this](const QStringList& dates, int acctInterface) {
            displayed << dates;
            displayInterface = acctInterface;
            return displayFinds;
        };
        // The form takes over a TdmdAI of its own; the one used for seeding ends with SetUp.
        form = std::make_unique<TfrmAIAccountingList>(std::make_unique<TdmdAI>(f.env()), std::move(links));
    }
    void TearDown() override
    {
        EXPECT_EQ(TDialogService::Instance().PendingAnswers(), 0);
        TDialogService::Instance().Reset();
    }
    // Selects rows one after another, as Ctrl+clicks do.
    void Select(std::initializer_list<int> rows)
    {
        // Works on the selection model, which leaves the current cell where it was. A test that
        // needs both sets the current cell itself.
        QTableWidget* grid = form->dbgAccountingList;
        // Each select below adds to what is chosen, so rows from an earlier call have to be
        // cleared first.
        grid->clearSelection();
        for (int r : rows)
            grid->selectionModel()->select(grid->model()->index(r, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // The texts of all boxes shown since the last Reset, oldest first.
    QStringList BoxTexts() const
    {
        QStringList texts;
        for (const TDialogRecord& r : TDialogService::Instance().Shown())
            texts << r.text;
        return texts;
    }

    accttest::AcctFixture f;
    // Declared after f so that it is destroyed first, while the company it works on still exists.
    std::unique_ptr<TfrmAIAccountingList> form;
    QList<Posted> posted;
    QList<QStringList> displayed;
    int displayInterface = -1;
    bool displayFinds = true;
};

} // namespace

TEST_F(AccountingListTest, KeepsItsToolBarActionsAndGrid)
{
    // Fixes the order, captions and tips of the buttons and the grid's headings, so a reworded tip
    // or a moved column fails here.
    EXPECT_EQ(guitest::Outline(*form), guitest::Lines({
        "QFrame pnlNav",
        "QWidget",
        "TXOQToolBar tbAccountingList",
        "QToolButton btnNew 'New' tip 'Create a new posting transaction request.' [hidden]",
        "QToolButton btnDelete 'Delete' tip 'Delete the selected transaction from this work station.' [hidden]",
        "QToolButton btnTransmit 'Transmit' tip 'Post the selected transaction to the DMS.' [hidden]",
        "QToolButton btnExit 'Exit' tip 'Exit the Accounting List.' [hidden]",
        "QToolButton btnHelp 'Help' tip 'Help' [hidden]",
        "QToolButton btnDisplay 'Display' tip 'Display Transaction(s)' [hidden]",
        "QTableWidget dbgAccountingList "
        "'Store No|Reference|Accounting Date|Debit Amount|Transaction Date|Status|Error Message'",
    }));
    // The letter after & is the menu key. Display uses its y, so the six captions have six
    // different letters.
    EXPECT_EQ(guitest::Actions(*form), guitest::Lines({
        "actNew '&New' ",
        "actDelete '&Delete' ",
        "actTransmit '&Transmit' ",
        "actExit '&Exit' ",
        "actHelp '&Help' ",
        "actDisplay 'Displa&y' ",
        " '' ",
        " '' ",
    }));
}

TEST_F(AccountingListTest, ShowsTheDaysInVoucherOrderWithTheStoreColumnForRR)
{
    QTableWidget* grid = form->dbgAccountingList;
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Accounting List"));
    EXPECT_EQ(grid->horizontalHeaderItem(0)->text(), QStringLiteral("Store No"));
    ASSERT_EQ(grid->rowCount(), 3);
    // Column 2 is the accounting date and column 5 the status; rows 0 and 2 are the earliest and
    // the latest day.
    EXPECT_EQ(grid->item(0, 2)->text(), QStringLiteral("01/10/2026"));
    EXPECT_EQ(grid->item(2, 5)->text(), QStringLiteral("Posted to DMS with Error(s)"));
    EXPECT_EQ(form->actTransmit->text(), QStringLiteral("&Transmit"));
    EXPECT_EQ(form->actDisplay->toolTip(), QStringLiteral("Display Transaction(s)"));
}

TEST_F(AccountingListTest, TwoSelectedRowsCannotBeTransmittedButCanBeDeletedTogether)
{
    // Picks the two days around the failed one, so a delete that lost count as rows moved up would
    // take the wrong day.
    Select({0, 2});
    TDialogService::Instance().QueueAnswer(mrOk, QStringLiteral("Multiple selections cannot be transmitted"));
    form->actTransmit->trigger();
    EXPECT_TRUE(posted.isEmpty());
    // Chosen again so that the delete does not depend on what the refused Transmit left selected.
    Select({0, 2});
    TDialogService::Instance().QueueAnswer(mrYes, QStringLiteral("DELETE the 2\rSelected transactions"));
    form->actDelete->trigger();
    ASSERT_EQ(form->dbgAccountingList->rowCount(), 1);
    // Only the failed day between the two is left, in the grid and, by the count below, in the
    // table.
    EXPECT_EQ(form->ShownRows().first().VoucherDate, QStringLiteral("01/11/2026"));
    EXPECT_EQ(f.scalar(QStringLiteral("select count(*) from AIPostStatus")), QStringLiteral("1"));
    // One row: the question names its reference; No keeps it.
    TDialogService::Instance().QueueAnswer(mrNo, QStringLiteral("DELETE\rReference  from this work station"));
    // No row is chosen again, so the action works on the one that is left. Its reference is empty,
    // which is why the expected question has two spaces after the word Reference.
    form->actDelete->trigger();
    EXPECT_EQ(form->dbgAccountingList->rowCount(), 1);
}

// Deleting a posted day names it and its status before the question, as a warning, and Enter answers it No; a
// failed day is asked about plainly. Only Yes removes the row.
TEST_F(AccountingListTest, DeletingAPostedDayWarnsBeforeTheQuestion)
{
    // warned is the expected outcome for the row: the posted day gets the warning, the failed day
    // the plain question.
    const struct {
        int row;
        const char* voucherDate;
        bool warned;
    } cases[] = {{0, "01/10/2026", true}, {1, "01/11/2026", false}};
    for (const auto& k : cases) {
        // Makes the row current as well as selected, so both cases start from the same state.
        form->dbgAccountingList->setCurrentCell(k.row, 0);
        Select({k.row});
        // Both forms of the question end in these words, so one queued answer fits either; the
        // checks below tell them apart.
        TDialogService::Instance().QueueAnswer(mrNo, QStringLiteral("from this work station ?"));
        form->actDelete->trigger();
        ASSERT_FALSE(TDialogService::Instance().Shown().isEmpty());
        const TDialogRecord shown = TDialogService::Instance().Shown().last();
        EXPECT_EQ(shown.text.startsWith(QStringLiteral("The accounting of %1 is in the DMS already (Posted to DMS)")
                                            .arg(QLatin1String(k.voucherDate))),
                  k.warned)
            << shown.text.toStdString();
        EXPECT_EQ(shown.type, k.warned ? mtWarning : mtConfirmation) << k.voucherDate;
        // Comparing the two truth values tests both directions: the failed day fails as well if
        // its default button is No.
        EXPECT_EQ(shown.defaultButton == mbNo, k.warned) << "Enter answers No only for the posted day";
        EXPECT_EQ(form->dbgAccountingList->rowCount(), 3) << "No keeps the day";
    }
    form->dbgAccountingList->setCurrentCell(0, 0);
    Select({0});
    TDialogService::Instance().QueueAnswer(mrYes, QStringLiteral("is in the DMS already"));
    form->actDelete->trigger();
    // Asked of the table by date, because a row gone from the grid alone would come back when the
    // list is next opened.
    EXPECT_EQ(f.scalar(QStringLiteral("select count(*) from AIPostStatus where VoucherDate = '01/10/2026'")),
              QStringLiteral("0"));
    EXPECT_EQ(form->dbgAccountingList->rowCount(), 2);
}

// Transmit asks by the row: a posted day with its status; a failed day without a reference the CREATE question.
// Only Yes posts, and the run is told the clerk already agreed to post a posted day again.
TEST_F(AccountingListTest, TransmitAsksByTheRowAndPostsItsDayOnYes)
{
    // Setting the current cell is enough here, because it also selects that one row.
    form->dbgAccountingList->setCurrentCell(0, 0);
    TDialogService::Instance().QueueAnswer(
        mrNo, QStringLiteral("The accounting of 01/10/2026 was posted already (Posted to DMS).\rAre you sure you "
                             "want to POST\rReference JE0010 to the DMS ?"));
    form->actTransmit->trigger();
    EXPECT_TRUE(posted.isEmpty());
    EXPECT_EQ(TDialogService::Instance().Shown().back().defaultButton, mbNo) << "Enter on the posted day is No";
    form->dbgAccountingList->setCurrentCell(1, 0);
    // The failed day has no reference to name, so the question speaks of creating an entry for its
    // date.
    TDialogService::Instance().QueueAnswer(mrYes, QStringLiteral("CREATE \ra posting entry for 01/11/2026 ?"));
    form->actTransmit->trigger();
    ASSERT_EQ(posted.size(), 1);
    EXPECT_EQ(posted.first().date, QStringLiteral("01/11/2026"));
    // False because this day had not been posted, so there was no second posting to agree to.
    EXPECT_FALSE(posted.first().repost);
    EXPECT_NE(TDialogService::Instance().Shown().back().defaultButton, mbNo) << "a day not posted yet";
    // Had the failed day been taken for a posted one, its box would have held these words followed
    // by its status.
    EXPECT_FALSE(BoxTexts().join(QLatin1Char('|')).contains(QStringLiteral("posted already (Processing")));
}

TEST_F(AccountingListTest, NewPostsTheChosenDayOnlyAfterADateAndYes)
{
    QString chosen;
    // Replaces the date dialog. An empty text stands for Cancel, and chosen is held by reference,
    // so later assignments change the answer.
    form->AskDate = [&chosen](QWidget*) { return chosen; };
    form->actNew->trigger(); // cancelled: nothing asked
    EXPECT_TRUE(TDialogService::Instance().Shown().isEmpty());
    // No stored row has this date, so the plain CREATE question is expected.
    chosen = QStringLiteral("01/13/2026");
    TDialogService::Instance().QueueAnswer(mrNo, QStringLiteral("CREATE \ra posting entry for 01/13/2026 ?"));
    form->actNew->trigger();
    EXPECT_TRUE(posted.isEmpty());
    // This day is in the list as posted, so New asks the same warning question as Transmit does.
    chosen = QStringLiteral("01/10/2026");
    TDialogService::Instance().QueueAnswer(mrYes, QStringLiteral("posted already (Posted to DMS)"));
    form->actNew->trigger();
    EXPECT_EQ(TDialogService::Instance().Shown().back().defaultButton, mbNo) << "Enter on the posted day is No";
    ASSERT_EQ(posted.size(), 1);
    EXPECT_EQ(posted.first().date, QStringLiteral("01/10/2026"));
    // The clerk's Yes to the warning travels with the call as repost.
    EXPECT_TRUE(posted.first().repost);
    // The run holds the agreement to the row the clerk was shown.
    EXPECT_EQ(posted.first().seenStatus, QStringLiteral("Posted to DMS"));
    EXPECT_EQ(posted.first().seenReference, QStringLiteral("JE0010"));
    EXPECT_EQ(form->TransactionDate, QStringLiteral("01/10/2026"));
}

TEST_F(AccountingListTest, DisplayRunsTheReportForTheSelectedDaysOrSaysThereAreNone)
{
    // Row 2 is chosen before row 0, and the report must get the dates in that order, 01/12 before
    // 01/10, not in the grid's order.
    Select({2, 0});
    form->actDisplay->trigger();
    ASSERT_EQ(displayed.size(), 1);
    EXPECT_EQ(displayed.first(), (QStringList{QStringLiteral("01/12/2026"), QStringLiteral("01/10/2026")}));
    EXPECT_EQ(displayInterface, static_cast<int>(aiRR));
    displayFinds = false;
    form->dbgAccountingList->clearSelection();
    // NoUpdate moves the current cell without selecting it. With nothing selected, Display takes
    // the current row's day.
    form->dbgAccountingList->setCurrentCell(1, 0, QItemSelectionModel::NoUpdate);
    TDialogService::Instance().QueueAnswer(mrOk, QStringLiteral("No Transactions Processed for the dates entered"));
    form->actDisplay->trigger();
    // The report was still run for the day; the box comes from its answer that nothing was found.
    ASSERT_EQ(displayed.size(), 2);
    EXPECT_EQ(displayed.last(), QStringList{QStringLiteral("01/11/2026")});
}

TEST(frmAINewPostRequest, OkGivesTheDateAndCancelNone)
{
    TfrmAINewPostRequest dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("New Posting Request"));
    // Month and day below ten must come back with a leading zero: 9 January as 01/09/2026.
    dialog.dpdbTransDate->setDate(QDate(2026, 1, 9));
    dialog.accept();
    EXPECT_EQ(dialog.TransactionDate(), QStringLiteral("01/09/2026"));
    // The date field still holds 9 January, so the empty result comes from how the dialog was
    // closed, not from the field.
    dialog.reject();
    EXPECT_EQ(dialog.TransactionDate(), QString());
}
