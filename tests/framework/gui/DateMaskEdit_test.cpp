/*
 * Checks dates at two levels: the DateMaskText functions, which convert host and screen texts, and
 * a TDateMaskEdit driven mostly by key events in a shown window. For text that names no real day
 * the functions give an invalid QDate, while the edit shows a message box and goes back to its
 * last valid date. The fixture starts each test with the cursor at the front of the focused edit,
 * and Leave moves the focus to a second field. Boxes run through the shared TDialogService, so an
 * answer must be queued before the step that opens one.
 */
#include "support/GuiTestSupport.h"
#include "framework/gui/DateMaskEdit.h"
#include "platform/ui/DialogService.h"
#include "support/TestClock.h"

#include <QVBoxLayout>

using namespace DateMaskText;

TEST(DateMaskText, HostTextsConvertBothWays)
{
    EXPECT_EQ(DateToXOQStr(QDate()), QString());
    EXPECT_EQ(DateToXOQStr(QDate(2024, 7, 4)), QStringLiteral("20240704"));
    EXPECT_EQ(FormatMDYXOQStr(QStringLiteral("20240704")), QStringLiteral("07/04/2024"));
    struct Case {
        const char* text;
        QDate date;
    } cases[] = {
        {"20240704", QDate(2024, 7, 4)},
        {"20240231", QDate()}, // no such day
        {"00000000", QDate()}, // the number 0
        {"", QDate()},
        {"2024O704", QDate()}, // not a number: no date, and nothing thrown
        {"ABCDEFGH", QDate()},
        {" 20240229 ", QDate(2024, 2, 29)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(XOQStrToDate(QString::fromLatin1(c.text)), c.date) << c.text;
}

// Field 0 and a field past the last one both give an empty string, so a caller need not count the
// separators first.
TEST(DateMaskText, ExtractStrCountsFieldsFromOne)
{
    EXPECT_EQ(ExtractStr(QStringLiteral("03/05/24"), 1, u'/'), QStringLiteral("03"));
    EXPECT_EQ(ExtractStr(QStringLiteral("03/05/24"), 3, u'/'), QStringLiteral("24"));
    EXPECT_EQ(ExtractStr(QStringLiteral("03/05/24"), 4, u'/'), QString());
    EXPECT_EQ(ExtractStr(QStringLiteral("03"), 0, u'/'), QString());
}

// A two-digit year falls in the hundred years that begin with the epoch. With 1910, "10" is 1910
// itself and "24" is 1924, but "09" lies before the start and becomes 2009. A month-and-year text
// stands for the first day of its month.
TEST(DateMaskText, ScreenTextsWithTwoDigitYears)
{
    struct Case {
        const char* text;
        bool monthYear;
        int epoch;
        QDate date;
    } cases[] = {
        {"03/05/24  ", false, 1910, QDate(1924, 3, 5)}, {"03/05/24  ", false, 2000, QDate(2024, 3, 5)},
        {"01/01/09", false, 1910, QDate(2009, 1, 1)},   {"01/01/10", false, 1910, QDate(1910, 1, 1)},
        {"02/30/2024", false, 1910, QDate()},           {"13/01/2024", false, 1910, QDate()},
        {"12/2024", true, 1910, QDate(2024, 12, 1)},    {"1 /  /    ", false, 1910, QDate()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseScreenText(QString::fromLatin1(c.text), c.monthYear, c.epoch), c.date) << c.text;
    // The last argument decides whether a date of all zeros counts as empty; blanks between the
    // slashes are empty even without it.
    EXPECT_TRUE(IsNullText(QStringLiteral("  /  /    "), false));
    EXPECT_FALSE(IsNullText(QStringLiteral("00/00/0000"), false));
    EXPECT_TRUE(IsNullText(QStringLiteral("00/00/0000"), true));
}

// Up and Down in month-and-year mode move exactly one month from every month of a common and a leap year, from
// whatever day the date holds; in the full mode one day.
TEST(DateMaskText, ArrowsMoveExactlyOneMonthFromAnyMonth)
{
    for (int year : {2023, 2024}) {
        for (int month = 1; month <= 12; ++month) {
            // Days 1 and 28 exist in every month, so the starting date is valid throughout the
            // loops.
            for (int day : {1, 28}) {
                const QDate from(year, month, day);
                // A single running number makes the turn of the year an ordinary step: December
                // 2023 is 24287 and January 2024 is 24288. Only month and year enter it, so the
                // day a step lands on is not checked.
                const int index = year * 12 + (month - 1); // months counted from year 0
                const QDate up = StepDate(from, 1, true);
                const QDate down = StepDate(from, -1, true);
                EXPECT_EQ(up.year() * 12 + up.month() - 1, index + 1) << from.toString().toStdString();
                EXPECT_EQ(down.year() * 12 + down.month() - 1, index - 1) << from.toString().toStdString();
            }
        }
    }
    EXPECT_EQ(StepDate(QDate(2024, 2, 29), 1, false), QDate(2024, 3, 1));
    EXPECT_EQ(StepDate(QDate(2024, 3, 1), -1, false), QDate(2024, 2, 29));
    EXPECT_FALSE(StepDate(QDate(), 1, true).isValid());
}

class DateMaskEditTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto* layout = new QVBoxLayout(&window);
        edit = new TDateMaskEdit(&window);
        other = new QLineEdit(&window);
        layout->addWidget(edit);
        layout->addWidget(other);
        guitest::ShowActive(window);
        guitest::Focus(edit);
        edit->home(false);
    }
    // The dialog service is one instance for the whole program; without the reset, a leftover
    // answer could be used up by a later test.
    void TearDown() override { TDialogService::Instance().Reset(); }
    void Leave()
    {
        other->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
    }

    QWidget window;
    TDateMaskEdit* edit = nullptr;
    QLineEdit* other = nullptr;
};

TEST_F(DateMaskEditTest, SlashPadsASingleDigitAndTwoDigitYearsFollowTheEpoch)
{
    for (int epoch : {1910, 2000}) {
        // The second round starts with the first round's date in the edit and the focus in the
        // other field, so text, focus and cursor are all set up again.
        edit->clear();
        edit->SetEpoch(epoch);
        guitest::Focus(edit);
        edit->home(false);
        // The first slash turns "3" into "03" and the second turns "5" into "05", which leaves
        // "24" for the epoch to place.
        QTest::keyClicks(edit, QStringLiteral("3/5/24"));
        Leave();
        EXPECT_EQ(edit->text(), epoch == 1910 ? QStringLiteral("03/05/1924") : QStringLiteral("03/05/2024"));
        EXPECT_EQ(edit->AsXOQString(), epoch == 1910 ? QStringLiteral("19240305") : QStringLiteral("20240305"));
    }
}

TEST_F(DateMaskEditTest, ArrowsMoveByADayOrAMonth)
{
    edit->SetAsDateTime(QDate(2024, 2, 28));
    QTest::keyClick(edit, Qt::Key_Up);
    QTest::keyClick(edit, Qt::Key_Up);
    EXPECT_EQ(edit->AsDateTime(), QDate(2024, 3, 1));
    // From here the arrows step by months instead of days, and the shown text loses its day part.
    edit->SetSuppressDays(true);
    edit->SetAsDateTime(QDate(2024, 12, 1));
    EXPECT_EQ(edit->displayText(), QStringLiteral("12/2024"));
    QTest::keyClick(edit, Qt::Key_Up);
    EXPECT_EQ(edit->displayText(), QStringLiteral("01/2025"));
    QTest::keyClick(edit, Qt::Key_Down);
    EXPECT_EQ(edit->displayText(), QStringLiteral("12/2024"));
    // Down through a whole year visits every month once (from March, 31 days back would skip February).
    edit->SetAsDateTime(QDate(2025, 3, 1));
    QStringList shown;
    for (int i = 0; i < 12; ++i) {
        QTest::keyClick(edit, Qt::Key_Down);
        shown << edit->displayText();
    }
    EXPECT_EQ(shown, (QStringList{"02/2025", "01/2025", "12/2024", "11/2024", "10/2024", "09/2024", "08/2024",
                                  "07/2024", "06/2024", "05/2024", "04/2024", "03/2024"}));
}

TEST_F(DateMaskEditTest, LetterCEntersToday)
{
    // A fixed clock keeps the expected day independent of when the test runs; one second before
    // midnight, a time rounded up would show as the wrong day.
    const kyxtest::FixedClock clock(QDateTime(QDate(2030, 12, 31), QTime(23, 59, 59)));
    QTest::keyClick(edit, Qt::Key_C);
    EXPECT_EQ(edit->AsDateTime(), QDate(2030, 12, 31));
    // The edit is emptied first, so a C that still worked would show up as a date.
    edit->clear();
    edit->SetCurrentKeyEnabled(false);
    QTest::keyClick(edit, Qt::Key_C);
    EXPECT_TRUE(edit->IsNull());
}

TEST_F(DateMaskEditTest, AnImpossibleDateIsRefusedAndTheFocusStays)
{
    edit->SetAsDateTime(QDate(2024, 1, 15));
    guitest::Focus(edit);
    edit->selectAll();
    // The box opens while the focus is leaving, so its answer has to be waiting by then. That no
    // answer is pending afterwards shows that the box really came up.
    TDialogService::Instance().QueueAnswer(mrOk, QStringLiteral("Invalid input value: 02/30/2024"));
    QTest::keyClicks(edit, QStringLiteral("02302024"));
    Leave();
    // Leave has processed events once already; this second run lets a focus change still queued
    // take effect before the focus is checked.
    QApplication::processEvents();
    EXPECT_EQ(TDialogService::Instance().PendingAnswers(), 0);
    EXPECT_EQ(edit->text(), QStringLiteral("01/15/2024")); // back to the last valid date
    EXPECT_EQ(QApplication::focusWidget(), edit);
}

TEST_F(DateMaskEditTest, PastedLettersNeverReachTheText)
{
    edit->clear();
    // insert() puts text in without key events, so filtering keys alone would not keep these
    // letters out.
    edit->insert(QStringLiteral("ab/cd/efgh"));
    EXPECT_TRUE(edit->IsNull());
    EXPECT_FALSE(edit->AsDateTime().isValid());
}
