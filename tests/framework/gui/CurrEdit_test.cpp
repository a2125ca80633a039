/*
 * Checks money amounts held as whole cents on their way to text and back, first through the free
 * CurrencyText functions and then through a TCurrencyEdit in a shown window. The function tests
 * run mostly as tables of input and expected result. The widget tests share a fixture with a
 * second field that takes the focus, so that an entry is judged after the edit was left. Halves
 * must go to the even neighbour in the functions and in the edit alike.
 */
#include "support/GuiTestSupport.h"
#include "framework/gui/CurrEdit.h"
#include "support/MoneyHalves.h"

#include <QClipboard>
#include <QVBoxLayout>

using namespace CurrencyText;

// Semicolons part the format into sections for positive, negative and zero amounts. Without a
// third section zero uses the first, and without a second a negative amount gets a plain minus. A
// half goes to the even digit: 125 cents in "0.0" is 1.25 and shows "1.2", while 135 shows "1.4".
TEST(CurrencyText, DisplayFormatSections)
{
    struct Case {
        qint64 cents;
        const char* format;
        const char* shown;
    } cases[] = {
        {123450, "$,0.00;($,0.00)", "$1,234.50"},
        {-123450, "$,0.00;($,0.00)", "($1,234.50)"},
        {0, "$,0.00;($,0.00)", "$0.00"},
        {5, "$,0.00;($,0.00)", "$0.05"},
        {123456789012, "$,0.00;($,0.00)", "$1,234,567,890.12"},
        {-5, "0.00", "-0.05"},
        {125, "0.0", "1.2"}, // halves to even
        {-125, "0.0", "-1.2"},
        {135, "0.0", "1.4"},
        {150, "#,##0", "2"},
        {250, "0", "2"},
        {251, "0", "3"}, // rounded once from cents, not place by place (2.51 -> 2.5 -> 2)
        {-251, "0", "-3"},
        {50, "#.##", ".5"},
        {0, "0.00;(0.00);\"none\"", "none"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatCents(c.cents, QString::fromLatin1(c.format)), QString::fromLatin1(c.shown)) << c.format;
}

// The implied flag decides what digits without a point mean: "1234" is 1234 cents with it and
// 123400 without it. A typed point wins over the flag, so "12.3" is 1230 cents. Empty text and a
// lone minus are zero, not errors.
TEST(CurrencyText, TypedTextReadsBackExactly)
{
    struct Case {
        const char* text;
        bool implied;
        bool ok;
        qint64 cents;
    } cases[] = {
        {"($1,234.50)", false, true, -123450},
        {"1234", true, true, 1234},
        {"1234", false, true, 123400},
        {"12.3", true, true, 1230},
        {"", false, true, 0},
        {"-", false, true, 0},
        {"1.2.3", false, false, 0},                // two points
        {"1.235", false, false, 0},                // more than two decimals
        {"99999999999999999999", false, false, 0}, // beyond the range
    };
    for (const Case& c : cases) {
        const auto parsed = UnFormat(QString::fromLatin1(c.text), c.implied);
        // This has to be an ASSERT: it leaves the test before parsed is dereferenced below, which
        // is undefined for an empty optional.
        ASSERT_EQ(parsed.has_value(), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(parsed->Cents, c.cents) << c.text;
        }
    }
    // Above $21,474,836.47 (the old 32-bit limit) amounts stay exact.
    EXPECT_EQ(UnFormat(QStringLiteral("$21,474,836.48"), false)->Cents, 2147483648LL);
}

TEST(CurrencyText, HostConversionsAreExact)
{
    EXPECT_EQ(CurrencyToXOQStr(kyx::Currency::fromWhole(-5)), QStringLiteral("-500"));
    EXPECT_EQ(XOQStrToCurrency(QStringLiteral("1999")).toString(), QStringLiteral("19.99"));
    // One stray letter voids the whole text; the leading 19 is not kept as 0.19.
    EXPECT_EQ(XOQStrToCurrency(QStringLiteral("19x")), kyx::Currency());
    EXPECT_EQ(XOQStrToCurrency(QString()), kyx::Currency());
    EXPECT_EQ(DecimalToXOQStr(*kyx::Currency::fromString(u"1.2346"), 3), QStringLiteral("1235"));
    EXPECT_EQ(DecimalToXOQStr(*kyx::Currency::fromString(u"1.5"), 6), QStringLiteral("1500000"));
    EXPECT_EQ(XOQStrToDecimal(QStringLiteral("12345"), 3).toString(), QStringLiteral("12.345"));
    EXPECT_EQ(XOQStrToDecimal(QStringLiteral("123456"), 6).toString(), QStringLiteral("0.1235"));
    // 0.12345 lies midway between 0.1234 and 0.1235, so the even 4 stays; 0.12355 goes up to
    // 0.1236.
    EXPECT_EQ(XOQStrToDecimal(QStringLiteral("123450"), 6).toString(), QStringLiteral("0.1234")); // halves
    EXPECT_EQ(XOQStrToDecimal(QStringLiteral("123550"), 6).toString(), QStringLiteral("0.1236"));
    EXPECT_EQ(XOQStrToDecimal(QStringLiteral("abc"), 2), kyx::Currency());
    EXPECT_EQ(GetPrecisionMultiplier(3), 1000);
}

// The program's one rounding rule at the halves, through the edit's conversions: host cents, other precisions,
// the shown text and the amount an edit holds.
TEST(CurrencyText, EveryConversionRoundsHalvesToEven)
{
    for (const kyxtest::MoneyHalf& h : kyxtest::kMoneyHalves) {
        SCOPED_TRACE(h.amount);
        const kyx::Currency amount = *kyx::Currency::fromString(QString::fromLatin1(h.amount));
        EXPECT_EQ(CurrencyToXOQStr(amount), QString::number(h.cents));
        EXPECT_EQ(DecimalToXOQStr(amount, 2), QString::number(h.cents));
        EXPECT_EQ(DecimalToXOQStr(amount, 3), QString::number(h.thousandths));
        EXPECT_EQ(DecimalToXOQStr(amount, 0), QString::number(h.whole));
        // FormatCents starts from the amount already rounded to cents, so a row in kMoneyHalves
        // must reach the same whole number from there. An amount of 0.5001 would not: it becomes
        // 50 cents and then 0, though it rounds directly to 1. Both sides are made positive to
        // leave the sign's display out of the check.
        EXPECT_EQ(FormatCents(qAbs(h.cents), QStringLiteral("0")), QString::number(qAbs(h.whole)));
        TCurrencyEdit edit;
        edit.SetAsCurrency(amount);
        EXPECT_EQ(edit.AsCents(), h.cents);
        EXPECT_EQ(edit.AsString(), QString::number(h.cents));
    }
}

class CurrencyEditTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto* layout = new QVBoxLayout(&window);
        edit = new TCurrencyEdit(&window);
        other = new QLineEdit(&window);
        layout->addWidget(edit);
        layout->addWidget(other);
        guitest::ShowActive(window);
    }
    // Selecting everything first makes the keys replace the old amount. The events are processed
    // before returning, so a caller can read the finished text at once.
    void TypeAndLeave(const QString& keys)
    {
        guitest::Focus(edit);
        edit->selectAll();
        QTest::keyClicks(edit, keys);
        other->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
    }

    QWidget window;
    TCurrencyEdit* edit = nullptr;
    QLineEdit* other = nullptr;
};

TEST_F(CurrencyEditTest, ShowsZeroFormattedAndRightAligned)
{
    EXPECT_EQ(edit->text(), QStringLiteral("$0.00"));
    EXPECT_TRUE(edit->alignment() & Qt::AlignRight);
    EXPECT_EQ(edit->AsString(), QStringLiteral("0"));
}

TEST_F(CurrencyEditTest, ImpliedDecimalTakesTypedDigitsAsCents)
{
    edit->SetImpliedDecimal(true);
    TypeAndLeave(QStringLiteral("1234"));
    EXPECT_EQ(edit->text(), QStringLiteral("$12.34"));
    EXPECT_EQ(edit->AsCents(), 1234);
}

TEST_F(CurrencyEditTest, OnlyDigitsMinusAndPointAreTyped)
{
    TypeAndLeave(QStringLiteral("a1b2$.5x"));
    EXPECT_EQ(edit->text(), QStringLiteral("$12.50"));
    TypeAndLeave(QStringLiteral("-7"));
    EXPECT_EQ(edit->text(), QStringLiteral("($7.00)"));
    EXPECT_EQ(edit->AsString(), QStringLiteral("-700"));
}

TEST_F(CurrencyEditTest, ATextThatIsNoAmountVisiblyGoesBack)
{
    // Both entries below consist of permitted keys, so the typing filter lets them through and
    // they fail only as amounts. The 995 cents are what the edit must return to.
    edit->SetAsCents(995);
    TypeAndLeave(QStringLiteral("1.2.3"));
    EXPECT_EQ(edit->text(), QStringLiteral("$9.95"));
    TypeAndLeave(QStringLiteral("4.567"));
    EXPECT_EQ(edit->text(), QStringLiteral("$9.95"));
    EXPECT_EQ(edit->AsCents(), 995);
}

TEST_F(CurrencyEditTest, PastedTextWithLettersIsRefused)
{
    edit->SetAsCents(100);
    guitest::Focus(edit);
    edit->selectAll();
    // Typed letters are dropped one by one, but a paste containing them is refused whole: the text
    // stays "$1.00" and does not become 12.
    QApplication::clipboard()->setText(QStringLiteral("12abc"));
    edit->paste();
    EXPECT_EQ(edit->text(), QStringLiteral("$1.00"));
    QApplication::clipboard()->setText(QStringLiteral("$2,500.00"));
    edit->selectAll();
    edit->paste();
    other->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(edit->AsCents(), 250000);
}
