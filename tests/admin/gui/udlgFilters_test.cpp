// "Remote Title Clerk Filters": OK stores the 20-field text, an empty filter asks first, a code holding a comma
// is refused, Cancel stores nothing; the boxes offer the validation lists the dialog was handed.
#include "Lib/validation/CDVComboItems.h"
#include "admin/gui/udlgFilters.h"
#include "support/CompanyFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <array>
#include <gtest/gtest.h>
#include <memory>

namespace
{

// Keeps a started application with a short stored filter, so that each test can compare what the
// dialog left in it. The filter text is four groups of five fields: the owner code comes first in
// its group, the "not" tick fourth and the make fifth.
class FiltersTest : public kyxtest::ProgramFolderTest
{
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        app = std::make_unique<TCustomKYXApplication>();
        ASSERT_EQ(StartDeclining(*app), TCustomKYXApplication::TStartResult::Started);
        // Only the first group is given. This also tells a stored result from an untouched one,
        // because OK writes all 20 fields while Cancel leaves this five-field text as it is.
        app->SetRTCFilter(QStringLiteral("OW,,,TRUE,FORD"));
    }
    void TearDown() override
    {
        app.reset();
        TDialogService::Instance().Reset();
        ProgramFolderTest::TearDown();
    }
    // Runs the dialog; act works on it while it shows.
    int Run(const std::function<void(TdlgFilters&)>& act)
    {
        // The action is queued before Execute, which shows the dialog and runs it. The action has
        // to click a button itself, as the result handed back is whatever the dialog holds when
        // the action ends.
        TdlgFilters dialog(lists, app.get());
        TDialogService::Instance().QueueDialog([&](QDialog& d) {
            act(dynamic_cast<TdlgFilters&>(d));
            return d.result();
        });
        return dialog.Execute();
    }
    static QPushButton* Button(QWidget& w, const char* name)
    {
        return w.findChild<QPushButton*>(QLatin1String(name));
    }
    std::unique_ptr<TCustomKYXApplication> app;
    // Read when Run builds the dialog, so it must be set before that call, and the list must live
    // until Run returns.
    const TCDVComboItemList* lists = nullptr;
};

TEST_F(FiltersTest, TheStoredFilterShowsAndOkStoresTheEditedOne)
{
    Run([](TdlgFilters& d) {
        EXPECT_EQ(d.lcbOwn[0]->currentData().toString(), QStringLiteral("OW"));
        EXPECT_TRUE(d.chkNot[0]->isChecked());
        EXPECT_EQ(d.lcbMake[0]->currentData().toString(), QStringLiteral("FORD"));
        d.chkNot[0]->setChecked(false);
        d.chkNot[2]->setChecked(true);
        Button(d, "btnOK")->click();
    });
    // The tick of row 2 is field 2 * 5 + 3 = 13, counted from 0, which is the one TRUE here. Row 0
    // now has FALSE in field 3, and the untouched rows are written out with empty codes and FALSE.
    EXPECT_EQ(app->GetRTCFilter(), QStringLiteral("OW,,,FALSE,FORD,,,,FALSE,,,,,TRUE,,,,,FALSE,"));
}

TEST_F(FiltersTest, AnEmptyFilterAsksAndYesKeepsTheDialogOpen)
{
    Run([](TdlgFilters& d) {
        // Index 0 is the empty choice. With both codes and the tick cleared nothing is left to
        // filter by, as an unticked "not" does not count as a filter.
        d.lcbOwn[0]->setCurrentIndex(0);
        d.lcbMake[0]->setCurrentIndex(0);
        d.chkNot[0]->setChecked(false);
        TDialogService::Instance().QueueAnswer(mrYes, QStringLiteral("at least one filter"));
        Button(d, "btnOK")->click();
        EXPECT_TRUE(d.isVisible() || d.result() == 0);
        // The same question answered with No lets the empty filter through, and the dialog closes
        // as accepted.
        TDialogService::Instance().QueueAnswer(mrNo, QStringLiteral("at least one filter"));
        Button(d, "btnOK")->click();
        EXPECT_EQ(d.result(), QDialog::Accepted);
    });
    EXPECT_EQ(app->GetRTCFilter(), QStringLiteral(",,,FALSE,,,,,FALSE,,,,,FALSE,,,,,FALSE,"));
}

TEST_F(FiltersTest, ACodeWithACommaIsRefusedAndCancelStoresNothing)
{
    Run([](TdlgFilters& d) {
        // The comma separates the fields, so a make of "A,B" would turn 20 fields into 21 and
        // shift all that follow. The item is added by hand to give the box such a code.
        d.lcbMake[1]->addItem(QStringLiteral("A,B"), QStringLiteral("A,B"));
        d.lcbMake[1]->setCurrentIndex(d.lcbMake[1]->count() - 1);
        TDialogService::Instance().QueueAnswer(mrOk, QStringLiteral("holds a comma"));
        Button(d, "btnOK")->click();
        EXPECT_NE(d.result(), QDialog::Accepted);
        // This edit is made so that Cancel has something to drop.
        d.chkNot[3]->setChecked(true);
        Button(d, "btnCancel")->click();
    });
    EXPECT_EQ(app->GetRTCFilter(), QStringLiteral("OW,,,TRUE,FORD"));
}

// Each row's boxes offer the list of its kind, by description with the code kept; without lists only the stored
// codes are there.
TEST_F(FiltersTest, TheBoxesOfferTheListsTheDialogWasHanded)
{
    TCDVComboItemList handed;
    const struct {
        const char* list;
        const char* code;
        const char* description;
        // A pointer to the member array lets one loop reach all four kinds of boxes; d.*c.boxes
        // gives the four boxes of that kind in the open dialog.
        std::array<QComboBox*, 4> TdlgFilters::*boxes;
    } cases[] = {{"OWNTYPE", "BU", "BUSINESS", &TdlgFilters::lcbOwn},
                 {"VEHSTATUS", "N", "NEW", &TdlgFilters::lcbVeh},
                 {"TRANSTYPES", "TR", "TRANSFER", &TdlgFilters::lcbReg},
                 {"VEHMAKE", "HOND", "HONDA", &TdlgFilters::lcbMake}};
    for (const auto& c : cases) {
        TQueryParams params;
        params.QueryName = QLatin1String(c.list);
        auto* item = new TCDVComboItem(&handed, params);
        item->AddItem(QLatin1String(c.code), QLatin1String(c.description));
        handed.AddLookupItem(QLatin1String(c.list), item);
    }
    const TCDVComboItemList* const choices[] = {&handed, nullptr};
    for (const TCDVComboItemList* given : choices) {
        SCOPED_TRACE(given != nullptr ? "lists handed" : "no lists");
        lists = given;
        Run([&](TdlgFilters& d) {
            for (const auto& c : cases)
                for (QComboBox* box : d.*c.boxes) {
                    // findText returns -1 for a missing text, so the description must be found in
                    // every box when lists were handed over and in none without them.
                    const int at = box->findText(QLatin1String(c.description));
                    EXPECT_EQ(at >= 0, given != nullptr) << c.list;
                    if (at >= 0) {
                        EXPECT_EQ(box->itemData(at).toString(), QLatin1String(c.code)) << c.list;
                    }
                }
            // The handed make list holds only HOND, so FORD can be here only because the dialog
            // keeps a stored code that its list lacks.
            EXPECT_EQ(d.lcbMake[0]->currentData().toString(), QStringLiteral("FORD")) << "the stored code stays";
            Button(d, "btnCancel")->click();
        });
    }
}

} // namespace
