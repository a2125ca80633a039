/*
 * Checks free helper functions, mostly through tables of input and expected text: dates, years,
 * money, weight classes, character sets and the choice of a local IP address. The functions that
 * touch the disk get fixtures with a scratch folder: reading ini values, emptying a folder that
 * lies inside an allowed root, and finding the program's own ini. Helpers that depend on today's
 * date are given a fixed one, and the address choice is tested on made-up interfaces before it is
 * compared with the machine's own, so results do not vary with the day or, apart from those last
 * checks, the computer.
 */
#include "framework/cAppFolders.h"
#include "framework/cCustomKyxApplHelpers.h"
#include "framework/LocalAddress.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QNetworkInterface>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace
{

// Year helpers take this as today. With the real date the two-digit window would move each January
// and the expected years below would go stale.
const QDate k2026(2026, 6, 15);

TEST(ValueHelpersTest, HostDateTextsBothWays)
{
    EXPECT_EQ(DateTimeToXOQDate(QDate(2024, 2, 29)), QStringLiteral("20240229"));
    EXPECT_EQ(DateTimeToXOQDate(QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59))), QStringLiteral("19991231"));
    EXPECT_EQ(DateTimeToXOQDate(QDate()), QString());

    // The text is cut by position into year, month and day, and whatever is missing is shown as
    // blanks: "202401" has no day and gives "01/  /2024". Even the empty text keeps both slashes
    // and the full width of ten.
    const struct {
        const char* host;
        const char* shown;
    } cases[] = {
        {"20240229", "02/29/2024"}, {"2024", "  /  /2024"},     {"", "  /  /    "},
        {"202401", "01/  /2024"},   {"20241301", "13/01/2024"}, // shown as given, not checked
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatXOQDateMMDDYYYY(QString::fromLatin1(c.host)), QString::fromLatin1(c.shown)) << c.host;
}

TEST(ValueHelpersTest, TwoDigitYearsPivotFiveYearsAhead)
{
    // The window ends five years after the reference date: in 2026 the last year taken as 20xx is
    // 31, so 32 means 1932, while in 2027 it already means 2032. Texts that are no number count as
    // 0 and give 2000.
    const struct {
        const char* year;
        int full;
    } cases[] = {{"31", 2031}, {"32", 1932}, {"00", 2000}, {"99", 1999}, {"", 2000}, {"ab", 2000}, {"5", 2005}};
    for (const auto& c : cases)
        EXPECT_EQ(Yr2ToYr4(QString::fromLatin1(c.year), k2026), c.full) << c.year;
    EXPECT_EQ(Yr2ToYr4(QStringLiteral("32"), QDate(2027, 1, 1)), 2032);
}

TEST(ValueHelpersTest, YearTextsToFourAndTwoDigits)
{
    // One or two digits go through the same five-year window, and four digits pass unchanged. Any
    // other length here, such as "199" or "19999", gives the empty text instead of a guess.
    const struct {
        const char* year;
        const char* four;
    } fourCases[] = {{"", ""}, {"1999", "1999"}, {"5", "2005"}, {"24", "2024"}, {"199", ""}, {"19999", ""}};
    for (const auto& c : fourCases)
        EXPECT_EQ(Year4Digit(QString::fromLatin1(c.year), k2026), QString::fromLatin1(c.four)) << c.year;

    // The last two characters are kept, so "199" gives "99" and the lone "5" is not padded.
    // Year2Digit and Yr4ToYr2 must agree on every row.
    const struct {
        const char* year;
        const char* two;
    } twoCases[] = {{"2024", "24"}, {"24", "24"}, {"", ""}, {"5", "5"}, {"199", "99"}};
    for (const auto& c : twoCases) {
        EXPECT_EQ(Year2Digit(QString::fromLatin1(c.year)), QString::fromLatin1(c.two)) << c.year;
        EXPECT_EQ(Yr4ToYr2(QString::fromLatin1(c.year)), QString::fromLatin1(c.two)) << c.year;
    }
    EXPECT_EQ(Year2Digit(2024), 24);
    // The number form is a remainder of 100 and carries no leading zero: 2005 gives 5.
    EXPECT_EQ(Year2Digit(2005), 5);
    EXPECT_EQ(Year2Digit(5), 5);
}

// One row for FormatXOQCurrency: an amount as a text of whole cents, the three switches and the
// text expected from them.
struct MoneyCase {
    const char* cents;
    // `fixed` pads the whole part with zeros to six digits. It sets a minimum only: 100000000
    // cents still show all seven digits.
    bool dollar, comma, fixed;
    const char* text;
};

// Blanks around the number are ignored, but a text that is no whole number, like "12.5" or "abc",
// counts as zero. The minus sign goes before the dollar sign. The long rows are the ends of the
// signed 64-bit range: the lowest value has no positive counterpart in that type, so it cannot
// simply be negated for formatting, and one more than the highest is out of range and gives zero.
const MoneyCase kMoneyCases[] = {
    {"123456", true, true, false, "$1,234.56"},
    {"5", true, true, false, "$0.05"},
    {"5", true, true, true, "$000,000.05"},
    {"100000000", true, true, false, "$1,000,000.00"},
    {"100000000", true, true, true, "$1,000,000.00"},
    {"123456789012", true, true, false, "$1,234,567,890.12"},
    {"99999", false, false, false, "999.99"},
    {"100000", false, false, false, "1000.00"},
    {"12345", false, false, false, "123.45"},
    {"7", false, false, false, "0.07"},
    {"12345", false, false, true, "000123.45"},
    {"99999999", true, true, false, "$999,999.99"},
    {"abc", true, false, false, "$0.00"},
    {"", true, true, false, "$0.00"},
    {"  250 ", true, true, false, "$2.50"},
    {"12.5", true, true, false, "$0.00"},
    {"-123456", true, true, false, "-$1,234.56"},
    {"-5", false, false, false, "-0.05"},
    {"-5", true, true, true, "-$000,000.05"},
    {"9223372036854775807", true, true, false, "$92,233,720,368,547,758.07"},
    {"-9223372036854775808", true, true, false, "-$92,233,720,368,547,758.08"},
    {"9223372036854775808", true, true, false, "$0.00"},
};

TEST(ValueHelpersTest, MoneyTextFromWholeCents)
{
    for (const MoneyCase& c : kMoneyCases)
        EXPECT_EQ(FormatXOQCurrency(QString::fromLatin1(c.cents), c.dollar, c.comma, c.fixed),
                  QString::fromLatin1(c.text))
            << c.cents << " dollar=" << c.dollar << " comma=" << c.comma << " fixed=" << c.fixed;
}

TEST(ValueHelpersTest, AnEmptyMoneyTextIsZeroUnlessTheCallerKeepsItEmpty)
{
    EXPECT_EQ(FormatXOQCurrency(QString(), true, true, false), QStringLiteral("$0.00"));
    EXPECT_EQ(FormatXOQCurrency(QString(), false, false, false), QStringLiteral("0.00"));
    EXPECT_EQ(FormatXOQCurrency(QString(), false, false, false, TEmptyMoneyText::Empty), QString());
    // only the empty text: blanks are a text that is no number, so zero
    EXPECT_EQ(FormatXOQCurrency(QStringLiteral(" "), false, false, false, TEmptyMoneyText::Empty), QStringLiteral("0.00"));
}

TEST(ValueHelpersTest, MoneyTextFromAnAmountUsesWholeCents)
{
    EXPECT_EQ(FormatXOQCurrency(*kyx::Currency::fromString(u"1234.56"), true, true, false),
              QStringLiteral("$1,234.56"));
    // Halves of a cent to the even cent, as everywhere money is rounded.
    EXPECT_EQ(FormatXOQCurrency(*kyx::Currency::fromString(u"0.005"), true, true, false), QStringLiteral("$0.00"));
    // 1.5 cents lies between 1 and 2 and goes to the even 2, whereas 0.5 above went to 0. Likewise
    // -12.5 cents becomes -12; rounding halves away from zero would give -13.
    EXPECT_EQ(FormatXOQCurrency(*kyx::Currency::fromString(u"0.015"), true, true, false), QStringLiteral("$0.02"));
    EXPECT_EQ(FormatXOQCurrency(*kyx::Currency::fromString(u"-0.125"), true, true, false), QStringLiteral("-$0.12"));
    EXPECT_EQ(FormatXOQCurrency(*kyx::Currency::fromString(u"-0.1"), false, false, false), QStringLiteral("-0.10"));
}

TEST(ValueHelpersTest, WeightClassLetters)
{
    // The larger of the two weights picks the letter: 9001 to 10000 gives A, 10001 to 11000 gives
    // B, and anything outside gets no letter. Equal weights get none either, even inside a range,
    // as 9500 with 9500 shows. Texts are read as numbers, and what cannot be read or is null
    // counts as 0, so "x" with "y" is again a pair of equals.
    const struct {
        QVariant gross, comb;
        const char* result;
    } cases[] = {
        {9500, 0, "PCA"},
        {10001, 0, "PCB"},
        {9500, 9500, "PC"},
        {11001, 0, "PC"},
        {9000, 0, "PC"},
        {9001, 0, "PCA"},
        {10000, 0, "PCA"},
        {11000, 0, "PCB"},
        {0, 9500, "PCA"},
        {9500, 10500, "PCB"},
        {10500, 9500, "PCB"},
        {QStringLiteral("9500"), QString(), "PCA"},
        {QStringLiteral("x"), QStringLiteral("y"), "PC"},
        {QVariant(), 10001, "PCB"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetWeightClass(QStringLiteral("PC"), c.gross, c.comb), QString::fromLatin1(c.result))
            << c.gross.toString().toStdString() << "/" << c.comb.toString().toStdString();

    // This overload fetches its values by field name. Every name but these two answers 0, so the
    // combined weight is 0 and 10500 alone decides on B.
    const auto field = [](const QString& name) -> QVariant {
        if (name == QLatin1String("VehicleClass"))
            return QStringLiteral("TK");
        if (name == QLatin1String("VehGrossWeight"))
            return 10500;
        return 0;
    };
    EXPECT_EQ(GetWeightClass(field), QStringLiteral("TKB"));
}

TEST(ValueHelpersTest, SmallTextHelpers)
{
    // Despite the name, the filler goes on the end. The result has exactly the requested length,
    // so a longer text is cut and a length of 0 gives the empty text.
    EXPECT_EQ(FillLeadStr(QStringLiteral("AB"), QLatin1Char('*'), 4), QStringLiteral("AB**"));
    EXPECT_EQ(FillLeadStr(QStringLiteral("ABCDEF"), QLatin1Char('*'), 4), QStringLiteral("ABCD"));
    EXPECT_EQ(FillLeadStr(QStringLiteral("AB"), QLatin1Char('*'), 0), QString());
    EXPECT_EQ(GetTrailStr(QStringLiteral("ABC"), 5), QStringLiteral("ABC"));
    EXPECT_EQ(GetTrailStr(QStringLiteral("ABCDEF"), 2), QStringLiteral("EF"));
    EXPECT_EQ(GetRoyaltyCalcFlag(QStringLiteral("ADP")), QStringLiteral("ADPC"));
    // An empty flag gives the same result as "M".
    EXPECT_EQ(GetRoyaltyCalcFlag(QStringLiteral("M")), QStringLiteral("MANM"));
    EXPECT_EQ(GetRoyaltyCalcFlag(QString()), QStringLiteral("MANM"));
    EXPECT_EQ(BoolToYN(true), QStringLiteral("Yes"));
    EXPECT_EQ(BoolToYN(false), QStringLiteral("No"));
    EXPECT_EQ(TObjectToChar(CharToTObject(QLatin1Char('Q'))), QLatin1Char('Q'));
    // Only the low byte survives the way back: 0x141 becomes 0x41, the letter A.
    EXPECT_EQ(TObjectToChar(QVariant(0x141)), QChar(0x41));
}

TEST(ValueHelpersTest, CharsetsTakeTheLowEightBits)
{
    // U+0141 enters the set as its low byte 0x41, so the set has four members and the last one is
    // found as a plain A.
    const TCharset set = StringToCharset(QStringLiteral("%()") + QChar(0x0141));
    EXPECT_EQ(set.count(), 4u);
    EXPECT_TRUE(CharInCharset(QLatin1Char('%'), set));
    EXPECT_TRUE(CharInCharset(QChar(0x41), set)); // the low byte of U+0141
    EXPECT_FALSE(CharInCharset(QLatin1Char('x'), set));
}

TEST(ValueHelpersTest, FileVersionHasFourNumbers)
{
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+\\.\\d+$")).match(FileVersion()).hasMatch())
        << FileVersion().toStdString();
}

// The choice among the interfaces, without needing any on the machine that runs the test.
TEST(ValueHelpersTest, LocalIpIsTheFirstIpv4AddressOfAnInterfaceThatIsUpRunningAndNoLoopback)
{
    // Builds one made-up interface from its three flags and its addresses, in the order
    // ChooseLocalIP will see them.
    const auto iface = [](bool up, bool running, bool loopback, const QStringList& addresses) {
        TLocalInterface i{up, running, loopback, {}};
        i.addresses = addresses;
        return i;
    };
    const QList<TLocalInterface> loopbackFirst{iface(true, true, true, {"127.0.0.1"}),
                                               iface(true, true, false, {"fe80::1", "192.168.1.20", "10.0.0.5"})};
    const struct {
        const char* name;
        QList<TLocalInterface> interfaces;
        const char* expected;
    } cases[] = {
        {"no interface", {}, ""},
        {"the loopback interface is passed over", loopbackFirst, "192.168.1.20"},
        {"an interface that is down", {iface(false, true, false, {"10.1.1.1"}), iface(true, true, false, {"10.2.2.2"})},
         "10.2.2.2"},
        {"an interface that is up but not running", {iface(true, false, false, {"10.1.1.1"})}, ""},
        {"IPv6 only", {iface(true, true, false, {"2001:db8::7", "fe80::2"})}, ""},
        {"a loopback address on an ordinary interface", {iface(true, true, false, {"127.0.0.2", "172.16.0.9"})},
         "172.16.0.9"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChooseLocalIP(c.interfaces), QLatin1String(c.expected)) << c.name;
}

// The machine's own interfaces; a machine without a network (a build container) has nothing to look at.
TEST(ValueHelpersTest, LocalIpIsAnIpv4AddressThatIsNotLoopback)
{
    const QString ip = GetLocalIP();
    if (ip.isEmpty())
        GTEST_SKIP() << "this machine has no interface that is up and running besides the loopback one";
    const QHostAddress address(ip);
    EXPECT_EQ(address.protocol(), QAbstractSocket::IPv4Protocol);
    EXPECT_FALSE(address.isLoopback());
}

// The system's list of addresses, read directly, gives what Qt's list of the same interfaces gives.
TEST(ValueHelpersTest, LocalIpIsWhatQtsListOfInterfacesGives)
{
    QList<TLocalInterface> interfaces;
    for (const QNetworkInterface& iface : QNetworkInterface::allInterfaces()) {
        // The flags and address texts are copied in Qt's order. Since the first match wins, the
        // two lists must agree on order as well as content wherever a machine has several usable
        // addresses.
        TLocalInterface local{iface.flags().testFlag(QNetworkInterface::IsUp),
                              iface.flags().testFlag(QNetworkInterface::IsRunning),
                              iface.flags().testFlag(QNetworkInterface::IsLoopBack),
                              {}};
        for (const QNetworkAddressEntry& entry : iface.addressEntries())
            local.addresses << entry.ip().toString();
        interfaces << local;
    }
    EXPECT_EQ(GetLocalIP(), ChooseLocalIP(interfaces));
}

class ReadiniTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The section holds the awkward forms: blanks around key and value, a second "=" inside a
        // value, a comment line and a key without a value.
        dir.write(QStringLiteral("OneTime.ini"),
                  "[Steps]\r\nFirst=ALTER TABLE a\r\nsecond = x=y \r\n; comment\r\nThird=\r\n[Other]\r\nK=V\r\n");
    }
    QString Read(const QString& fileName, const QString& section, const QString& key) const
    {
        return Readini(dir.path(), fileName, section, key);
    }
    kyxtest::ScratchDir dir;
};

TEST_F(ReadiniTest, OneValueOrTheMissingText)
{
    // Section and key are matched without regard to case. A missing key, section or file is not an
    // error but gives one fixed text, so a caller cannot tell the three apart.
    EXPECT_EQ(Read(QStringLiteral("OneTime.ini"), QStringLiteral("steps"), QStringLiteral("FIRST")),
              QStringLiteral("ALTER TABLE a"));
    EXPECT_EQ(Read(QStringLiteral("OneTime.ini"), QStringLiteral("Steps"), QStringLiteral("Missing")),
              QStringLiteral("Section or Key is not available"));
    EXPECT_EQ(Read(QStringLiteral("OneTime.ini"), QStringLiteral("Nowhere"), QStringLiteral("K")),
              QStringLiteral("Section or Key is not available"));
    EXPECT_EQ(Read(QStringLiteral("NoFile.ini"), QStringLiteral("Steps"), QStringLiteral("First")),
              QStringLiteral("Section or Key is not available"));
    // The file is found whatever the case of its name.
    EXPECT_EQ(Read(QStringLiteral("ONETIME.INI"), QStringLiteral("Other"), QStringLiteral("K")),
              QStringLiteral("V"));
}

TEST_F(ReadiniTest, WholeSectionValuesJoinedWithCrLf)
{
    // An empty key asks for the whole section. Each value is followed by CR LF, the last one too,
    // so the empty Third adds a bare line end and the comment adds nothing. A missing section
    // gives the empty text here, not the message used for single keys.
    EXPECT_EQ(Read(QStringLiteral("OneTime.ini"), QStringLiteral("Steps"), QString()),
              QStringLiteral("ALTER TABLE a\r\nx=y\r\n\r\n"));
    EXPECT_EQ(Read(QStringLiteral("OneTime.ini"), QStringLiteral("Nowhere"), QString()), QString());
}

class PurgeDirectoryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // `root` is the one folder the tests allow. The "outside" folder lies next to it, so a
        // file deleted there shows that the limit did not hold.
        root = dir.path() + QStringLiteral("/data");
        dir.write(QStringLiteral("data/work/a.txt"), "a");
        dir.write(QStringLiteral("data/work/.hidden"), "h");
        dir.write(QStringLiteral("data/work/sub/keep.txt"), "k");
        dir.write(QStringLiteral("outside/b.txt"), "b");
    }
    QStringList remaining(const QString& folder) const
    {
        // Hidden entries are listed because .hidden has to be purged too, and without that filter
        // a leftover would go unnoticed.
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }
    kyxtest::ScratchDir dir;
    QString root;
};

TEST_F(PurgeDirectoryTest, DeletesTheFilesOfAFolderInsideAnAllowedRootButNotItsFolders)
{
    EXPECT_TRUE(PurgeDirectory(root + QStringLiteral("/work"), {root}));
    EXPECT_EQ(remaining(root + QStringLiteral("/work")), QStringList{QStringLiteral("sub")});
    EXPECT_TRUE(QFileInfo::exists(root + QStringLiteral("/work/sub/keep.txt")));
}

TEST_F(PurgeDirectoryTest, RefusesEmptyRootAndOutsideFolders)
{
    const QString outside = dir.path() + QStringLiteral("/outside");
    // As text this path begins with the allowed root, yet it resolves to the folder outside. A
    // plain prefix comparison would let it through.
    const QString viaDots = root + QStringLiteral("/../outside");
    for (const QString& target :
         {QString(), QStringLiteral("  "), QStringLiteral("/"), outside, viaDots, root + QStringLiteral("/missing")}) {
        EXPECT_FALSE(PurgeDirectory(target, {root})) << target.toStdString();
    }
    EXPECT_FALSE(PurgeDirectory(outside, {QStringLiteral("/")})) << "the file-system root is never a root";
    EXPECT_FALSE(PurgeDirectory(outside, {})) << "nothing is allowed without roots";
    EXPECT_TRUE(QFileInfo::exists(outside + QStringLiteral("/b.txt")));
    // The refused calls must leave the allowed folder alone as well: a.txt, .hidden and sub are
    // still there.
    EXPECT_EQ(remaining(root + QStringLiteral("/work")).size(), 3);
}

TEST_F(PurgeDirectoryTest, ALinkOutOfTheRootIsJudgedByWhereItLeads)
{
    // The link itself lies inside the root, so only resolving it before the check reveals that its
    // files are elsewhere.
    const QString link = root + QStringLiteral("/link");
    ASSERT_TRUE(QFile::link(dir.path() + QStringLiteral("/outside"), link));
    EXPECT_FALSE(PurgeDirectory(link, {root}));
    EXPECT_TRUE(QFileInfo::exists(dir.path() + QStringLiteral("/outside/b.txt")));
}

TEST(AppIniTest, TheProductIniIsTheProgramNameWithIniBesideIt)
{
    kyxtest::ScratchDir dir;
    dir.write(QStringLiteral("XOQKYX.ini"), "[Project]\r\nStateCode=PA\r\n");
    // The program need not exist: the ini name is this path with ".ini" appended.
    SetProgramFilePath(dir.path() + QStringLiteral("/XOQKYX"));
    EXPECT_EQ(AppIniFileName(), dir.path() + QStringLiteral("/XOQKYX.ini"));
    EXPECT_EQ(CreateAppIni()->readString(u"project", u"statecode"), QStringLiteral("PA"));
    // The path outlives this test, so it is reset before the scratch folder goes; otherwise later
    // code in the same process would look for an ini in a deleted folder.
    SetProgramFilePath(QString());
}

} // namespace
