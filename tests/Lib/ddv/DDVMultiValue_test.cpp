// The multi-selection of lookup codes: the two sides, the join, the length limit and the dialog loop.
#include "DDVFixture.h"

#include "Lib/ddv/DDVMultiValue.h"

#include <gtest/gtest.h>

namespace {

// Parallel lists: the code at a position belongs to the description at the same position, so both
// must keep the same length and order.
const QStringList kCodes{"A", "B", "C", "D"};
const QStringList kDescs{"Alpha", "Bravo", "Charlie", "Delta"};

} // namespace

TEST(DDVMultiValue, SidesFollowTheValueAndTheJoinFollowsTheListOrder)
{
    const TDDVMultiValue choice(kCodes, kDescs, 3);
    QStringList from, selected;
    // The value DB gives Bravo before Delta: both sides keep the order of the list, not that of
    // the letters in the value. Join takes descriptions and returns codes, again in list order, so
    // Delta and Alpha become AD.
    choice.Sides("DB", &from, &selected);
    EXPECT_EQ(selected, (QStringList{"Bravo", "Delta"}));
    EXPECT_EQ(from, (QStringList{"Alpha", "Charlie"}));
    EXPECT_EQ(choice.Join({"Delta", "Alpha"}), "AD");
    EXPECT_TRUE(choice.Fits("ABC"));
    EXPECT_FALSE(choice.Fits("ABCD"));
}

// DataRoot is a base class and so is complete before the member ws is built from its state.
class DDVMulti : public ::testing::Test, public ddvtest::DataRoot {
protected:
    DDVMulti() : ws("ddv-multi", state)
    {
        ws.session.ExecSQL("create table Letters (Code text, Descr text)", {}, kyx::db::Session::dbTbls);
        for (int i = 0; i < kCodes.size(); ++i)
            ws.session.ExecSQL("insert into Letters values (?, ?)", {kCodes[i], kDescs[i]}, kyx::db::Session::dbTbls);
        TQueryParams p;
        p.QueryName = "LETTERS";
        p.dbName = "dbTbls";
        p.SQL = "select Code, Descr from Letters order by Code";
        // The lookup is registered by name. GetMultiValue and LookupHasValue find it again under
        // LETTERS.
        ws.module->CDVComboItems.SetQuery(p);
    }
    // The dialog is static and its lambda refers to locals of the test, so it must not outlive the
    // test.
    ~DDVMulti() override { TdmDDV::SetMultiValueDialog({}); }
    ddvtest::Workstation ws;
};

TEST_F(DDVMulti, TooManyEntriesAreRefusedAndTheDialogShownAgain)
{
    QStringList titles;
    int round = 0;
    TdmDDV::SetMultiValueDialog([&](const QString& title, QStringList& from, QStringList& selected) {
        titles << title;
        // The first round exceeds the limit of 3 on purpose, and the second gives a selection that
        // fits. Its order, Charlie before Alpha, still yields AC.
        if (round++ == 0) {
            EXPECT_EQ(selected, QStringList{"Bravo"});
            selected = kDescs; // four codes, one too many
            from.clear();
        } else {
            EXPECT_EQ(selected, kDescs); // the last selection comes back
            selected = {"Charlie", "Alpha"};
        }
        return true;
    });
    // Answers the refusal shown between the two rounds. The answer has to be queued before the
    // call, since the whole loop runs inside it.
    TDialogService::Instance().QueueAnswer(mrOk, "Please select 3 entries or less.");
    QString value = "B";
    ASSERT_TRUE(ws.module->GetMultiValue(value, "Letter", "LETTERS", 3));
    EXPECT_EQ(value, "AC");
    EXPECT_EQ(titles, (QStringList{"Select Letter(s)", "Select Letter(s)"}));
    EXPECT_TRUE(ws.module->LookupHasValue("LETTERS", "C"));
    // Codes are compared with their letter case, and an unknown list counts as one without the
    // value.
    EXPECT_FALSE(ws.module->LookupHasValue("LETTERS", "c"));
    EXPECT_FALSE(ws.module->LookupHasValue("NOSUCH", "C"));
}

TEST_F(DDVMulti, CancelOrAMissingListLeavesTheValue)
{
    // Empties the selection and then cancels, so the value can stay B only if the dialog's list is
    // ignored on a cancel.
    TdmDDV::SetMultiValueDialog([](const QString&, QStringList&, QStringList& selected) {
        selected.clear();
        return false;
    });
    QString value = "B";
    EXPECT_FALSE(ws.module->GetMultiValue(value, "Letter", "LETTERS", 3));
    EXPECT_FALSE(ws.module->GetMultiValue(value, "Letter", "NOSUCH", 3));
    EXPECT_EQ(value, "B");
    TDialogService::Instance().QueueAnswer(mrOk, "CDVQUERY:NOSUCH is missing.");
    ws.module->ReloadComboList("NOSUCH");
    // No answer left means that the message about the missing list was really shown.
    EXPECT_EQ(TDialogService::Instance().PendingAnswers(), 0);
}
