/*
 * Checks the print format box from both sides: what it offers, and what AskPrintFormatIndex
 * returns after its buttons are pressed. Each test queues a handler that gets the live dialog
 * while the call is running, then compares the returned index, or nullopt for a cancel. The dialog
 * service is a shared singleton, so the fixture checks and empties it after each test.
 */
#include "reports/gui/udlgPrintFormat.h"

#include "platform/ui/DialogService.h"

#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

namespace
{

QStringList ItemCaptions(QDialog& dialog)
{
    QStringList captions;
    for (QRadioButton* item : dialog.findChildren<QRadioButton*>())
        captions << item->text();
    return captions;
}

class PrintFormatTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // An answer still pending means an expected dialog never came up. Reset then keeps
        // leftovers from answering a dialog in the next test.
        EXPECT_EQ(TDialogService::Instance().PendingAnswers(), 0);
        TDialogService::Instance().Reset();
    }
};

TEST_F(PrintFormatTest, OffersTheThreeFormatsWithTheUsualPreviewChosen)
{
    QStringList captions;
    QString caption, group;
    bool defaultChecked = false;
    TDialogService::Instance().QueueDialog(
        [&](QDialog& dialog) {
            caption = dialog.windowTitle();
            group = dialog.findChild<QGroupBox*>()->title();
            captions = ItemCaptions(dialog);
            defaultChecked = dialog.findChildren<QRadioButton*>().value(0)->isChecked();
            return mrOk;
        },
        QStringLiteral("dlgPrintFormat"));
    // The handler above runs during this call, so the captured locals hold the dialog's values
    // only from here on.
    EXPECT_EQ(AskPrintFormatIndex(nullptr), std::optional<int>(0));
    EXPECT_EQ(caption, QStringLiteral("Print Format"));
    EXPECT_EQ(group, QStringLiteral("Print Format: "));
    EXPECT_EQ(captions, (QStringList{QStringLiteral("Default (Quick Report)"), QStringLiteral("PDF"),
                                     QStringLiteral("Excel")}));
    EXPECT_TRUE(defaultChecked);
}

struct ClickCase {
    const char* name;
    const char* item;   // the radio button clicked
    const char* button; // the button that closes the box
    std::optional<int> answer;
};

class PrintFormatClicks : public PrintFormatTest, public ::testing::WithParamInterface<ClickCase>
{
};

// The box's own buttons close it: the answer is what the clerk clicked, not what a test hands back.
TEST_P(PrintFormatClicks, TheClickedItemIsTheAnswer)
{
    const ClickCase& c = GetParam();
    // The format is clicked before the button, since the button ends the choice. Captions are
    // compared with their ampersand, because text() keeps the mnemonic mark.
    TDialogService::Instance().QueueDialog([&](QDialog& dialog) {
        for (QRadioButton* item : dialog.findChildren<QRadioButton*>())
            if (item->text() == QLatin1String(c.item))
                item->click();
        for (QPushButton* b : dialog.findChildren<QPushButton*>())
            if (b->text() == QLatin1String(c.button))
                b->click();
        // Hands back the result the clicked button left on the dialog. In the cancel case Excel is
        // checked first and the answer is still nullopt, so a checked item alone doesn't count.
        return dialog.result();
    });
    EXPECT_EQ(AskPrintFormatIndex(nullptr), c.answer);
}

// The last argument names each instance after its case, as in
// Items/PrintFormatClicks.TheClickedItemIsTheAnswer/pdf, so the names must be unique and hold only
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Items, PrintFormatClicks,
    ::testing::Values(ClickCase{"default", "Default (Quick Report)", "&Ok", 0}, ClickCase{"pdf", "PDF", "&Ok", 1},
                      ClickCase{"excel", "Excel", "&Ok", 2}, ClickCase{"cancel", "Excel", "&Cancel", std::nullopt}),
    [](const auto& suiteCase) { return std::string(suiteCase.param.name); });

} // namespace
