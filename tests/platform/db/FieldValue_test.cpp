/*
 * Checks the conversions a field value goes through and the reading of column types. Text passes
 * through TextToStored into the form kept in the database, typed values through ValueToStored, and
 * the stored form comes back as plain, display or edit text or as a typed value. The FieldType
 * tests take a type to its column declaration and back, and through its letter and number codes.
 * No state is shared between tests; the one that depends on today sets its own clock.
 */
#include "platform/db/DbError.h"
#include "platform/db/FieldType.h"
#include "platform/db/FieldValue.h"
#include "platform/text/Currency.h"
#include "support/TestClock.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace kyx::db;

namespace
{

// One conversion out and back. asString differs from text where storing normalizes: " 42 " comes
// back as "42" and "t" as "True".
struct TextCase {
    FieldType type;
    int size;
    const char* text;
    // An invalid QVariant is null, which empty text becomes for a string as for a date.
    QVariant stored;
    const char* asString; // AsString of the stored value
};

TEST(FieldValue, TextIsStoredSoThatSqlSortsAndComparesCorrectly)
{
    // Dates and times are zero-padded with the largest unit first, so comparing them as text
    // compares them in time: "2024-1-5" is stored as "2024-01-05". Money is a whole number of
    // ten-thousandths, so 12.5 becomes 125000.
    const TextCase cases[] = {
        {ftString, 5, "ABCDE", QStringLiteral("ABCDE"), "ABCDE"},
        {ftString, 5, "", QVariant(), ""},
        {ftMemo, 0, "long text", QStringLiteral("long text"), "long text"},
        {ftInteger, 0, " 42 ", QVariant(qlonglong(42)), "42"},
        {ftSmallint, 0, "-32768", QVariant(qlonglong(-32768)), "-32768"},
        {ftBoolean, 0, "t", QVariant(qlonglong(1)), "True"},
        {ftBoolean, 0, "FALSE", QVariant(qlonglong(0)), "False"},
        {ftCurrency, 0, "12.5", QVariant(qlonglong(125000)), "12.5"},
        {ftCurrency, 0, "-0.0001", QVariant(qlonglong(-1)), "-0.0001"},
        {ftFloat, 0, "1.25", QVariant(1.25), "1.25"},
        {ftDate, 0, "01/15/2024", QStringLiteral("2024-01-15"), "01/15/2024"},
        {ftDate, 0, "2024-1-5", QStringLiteral("2024-01-05"), "01/05/2024"},
        {ftTime, 0, "1:05 PM", QStringLiteral("13:05:00"), "1:05:00 PM"},
        {ftDateTime, 0, "12/31/2023 23:59:58", QStringLiteral("2023-12-31T23:59:58"), "12/31/2023 11:59:58 PM"},
        {ftDate, 0, "", QVariant(), ""},
    };
    for (const TextCase& c : cases) {
        const QVariant stored = TextToStored(c.type, c.size, QString::fromUtf8(c.text));
        EXPECT_EQ(stored, c.stored) << FieldTypeName(c.type).toStdString() << " " << c.text;
        EXPECT_EQ(StoredToText(c.type, stored), QString::fromUtf8(c.asString)) << c.text;
    }
}

// A two-digit year falls in the window of years around the program's today, not the computer's.
TEST(FieldValue, TwoDigitYearsFollowTheProgramsToday)
{
    // The expected century puts 79 within fifty years of today. In 2031, 2079 is 48 years ahead
    // and 1979 is 52 back, so 2079 is taken; in 2026 the distances are 53 and 47, and 1979 wins.
    const std::pair<int, const char*> cases[] = {{2031, "2079-06-01"}, {2026, "1979-06-01"}, {2080, "2079-06-01"}};
    for (const auto& [year, stored] : cases) {
        kyxtest::FixedClock clock(QDateTime(QDate(year, 6, 17), QTime(10, 0)));
        EXPECT_EQ(TextToStored(ftDate, 0, QStringLiteral("06/01/79")), QVariant(QString::fromLatin1(stored))) << year;
    }
}

// The settings' date formats name the month "m", in any case; to Qt "m" is the minute.
TEST(FieldValue, SettingsDateFormatsReachQtWithTheirMonth)
{
    // Letter counts are kept, so "m/d/yy" still asks for unpadded numbers, while upper-case years
    // turn lower-case because Qt reads the year from "y".
    const std::pair<const char*, const char*> cases[] = {
        {"mm/dd/yyyy", "MM/dd/yyyy"}, {"dd.mm.yyyy", "dd.MM.yyyy"}, {"YYYY-MM-DD", "yyyy-MM-dd"}, {"m/d/yy", "M/d/yy"}};
    for (const auto& [program, qt] : cases)
        EXPECT_EQ(QtShortDateFormat(QLatin1String(program)), QLatin1String(qt)) << program;
}

TEST(FieldValue, RefusesTextThatDoesNotFitTheType)
{
    // Some texts fail on range, not form: 40000 is past the 32767 a smallint holds, and a word has
    // no negative values. "$5" is refused although display text carries the sign.
    const struct {
        FieldType type;
        const char* text;
    } cases[] = {{ftInteger, "12a"},    {ftSmallint, "40000"}, {ftWord, "-1"},         {ftBoolean, "Y"},
                 {ftCurrency, "1.2.3"}, {ftCurrency, "$5"},    {ftDate, "13/45/2024"}, {ftFloat, "x"}};
    for (const auto& c : cases)
        EXPECT_THROW(TextToStored(c.type, 0, QString::fromUtf8(c.text), QStringLiteral("F")), InvalidValueError)
            << c.text;
}

TEST(FieldValue, MoneyStaysExactAndShowsInCurrencyFormat)
{
    // A cent is 100 ten-thousandths, so 123456789 cents are stored as 12345678900.
    const QVariant stored = ValueToStored(ftCurrency, 0, QVariant::fromValue(kyx::Currency::fromCents(123456789)));
    EXPECT_EQ(stored, QVariant(qlonglong(12345678900)));
    EXPECT_EQ(StoredToDisplayText(ftCurrency, stored), QStringLiteral("$1,234,567.89"));
    EXPECT_EQ(StoredToEditText(ftCurrency, stored), QStringLiteral("1234567.89"));
    EXPECT_EQ(StoredToDisplayText(ftCurrency, QVariant(qlonglong(-50000))), QStringLiteral("($5.00)"));
    // The double sum lies slightly above 0.3; rounding to four places drops the excess.
    EXPECT_EQ(ValueToStored(ftCurrency, 0, QVariant(0.1 + 0.2)), QVariant(qlonglong(3000)));
    // Money rounds halves to even wherever places are dropped: from a double, to whole units, to what is shown.
    EXPECT_EQ(ValueToStored(ftCurrency, 0, QVariant(0.00005)), QVariant(qlonglong(0)));
    EXPECT_EQ(ValueToStored(ftCurrency, 0, QVariant(0.00015)), QVariant(qlonglong(2)));
    // 2.5 goes to the even 2 and -3.5 below to the even -4; rounding away from zero would give 3
    // for the first.
    EXPECT_EQ(ValueToStored(ftInteger, 0, QVariant::fromValue(*kyx::Currency::fromString(u"2.5"))),
              QVariant(qlonglong(2)));
    EXPECT_EQ(ValueToStored(ftInteger, 0, QVariant::fromValue(*kyx::Currency::fromString(u"-3.5"))),
              QVariant(qlonglong(-4)));
    // 1250 is 0.1250, halfway between 12 and 13 cents, and shows the even 12; 1350 is 0.1350 and
    // shows 14.
    EXPECT_EQ(StoredToDisplayText(ftCurrency, QVariant(qlonglong(1250))), QStringLiteral("$0.12"));
    EXPECT_EQ(StoredToDisplayText(ftCurrency, QVariant(qlonglong(1350))), QStringLiteral("$0.14"));
    const QVariant typed = StoredToValue(ftCurrency, stored);
    EXPECT_EQ(typed.value<kyx::Currency>(), kyx::Currency::fromCents(123456789));
}

TEST(FieldValue, MemosAndBlobsShowTheirClassText)
{
    // Upper case says the field holds something, lower case that it is null; the content itself is
    // not shown.
    EXPECT_EQ(StoredToDisplayText(ftMemo, QStringLiteral("x")), QStringLiteral("(MEMO)"));
    EXPECT_EQ(StoredToDisplayText(ftMemo, QVariant()), QStringLiteral("(memo)"));
    EXPECT_EQ(StoredToDisplayText(ftBlob, QByteArray("x")), QStringLiteral("(BLOB)"));
}

TEST(FieldType, DeclarationsKeepTypeAndSize)
{
    for (int t = ftString; t <= kLastFieldType; ++t) {
        const FieldType type = static_cast<FieldType>(t);
        // A size is given to the types expected to carry one through the declaration; the others
        // must come back with 0.
        const FieldDef def{QStringLiteral("F"), type,
                           (type == ftString || IsMemoType(type) || IsBlobType(type) || type == ftBCD) ? 30 : 0, false};
        EXPECT_EQ(FieldDefFromDeclaration(QStringLiteral("F"), ColumnDeclaration(def), false), def)
            << FieldTypeName(type).toStdString();
    }
    EXPECT_EQ(FieldDefFromDeclaration(QStringLiteral("x"), QStringLiteral("int"), false).DataType, ftInteger);
    EXPECT_EQ(FieldDefFromDeclaration(QStringLiteral("x"), QStringLiteral("varchar(7)"), true),
              (FieldDef{QStringLiteral("x"), ftString, 7, true}));
}

// Declarations as the engines write them, with blanks, scale and malformed sizes: the type and size read are those
// of the pattern the reading follows (type words, then an optional "(n)" or "(n, m)" at the end).
TEST(FieldType, DeclarationsReadLikeTheirPattern)
{
    // The first group is lazy and stops once the rest can match a trailing size: "NUMERIC(10,2)"
    // gives "NUMERIC" and "10", the scale matched but not captured. In "VARCHAR(1,)" the comma
    // lacks its digits, so the first group takes the whole text.
    static const QRegularExpression pattern(QStringLiteral(R"(^\s*(.*?)\s*(?:\(\s*(\d+)\s*(?:,\s*\d+\s*)?\))?\s*$)"));
    const QString cases[] = {
        QStringLiteral("VARCHAR(20)"),      QStringLiteral("  varchar ( 20 )  "), QStringLiteral("NUMERIC(10,2)"),
        QStringLiteral("DECIMAL( 10 , 2 )"), QStringLiteral("VARCHAR(1,)"),       QStringLiteral("VARCHAR(x)"),
        QStringLiteral("character varying(30)"), QStringLiteral("BCD(12)"),      QStringLiteral("VARCHAR"),
        QStringLiteral("(5)"),              QStringLiteral(""),                   QStringLiteral("TEXT(3)(4)"),
        QStringLiteral("TEXT (3) (4)"),     QStringLiteral("CHAR()"),             QStringLiteral("CHAR(,2)"),
        QStringLiteral("CHAR(2,3,4)"),      QStringLiteral("BLOB(8"),             QStringLiteral("MEMO 8)"),
    };
    for (const QString& declaration : cases) {
        const auto match = pattern.match(declaration);
        ASSERT_TRUE(match.hasMatch()) << declaration.toStdString();
        // The expected definition comes from the same function, given the declaration rebuilt in
        // tidy form: "varchar(20)" for "  varchar ( 20 )  ". The checks after the loop therefore
        // pin down literal values.
        const FieldDef expected = FieldDefFromDeclaration(
            QStringLiteral("F"),
            match.captured(1) + (match.capturedLength(2) > 0 ? QStringLiteral("(%1)").arg(match.captured(2)) : QString()),
            false);
        EXPECT_EQ(FieldDefFromDeclaration(QStringLiteral("F"), declaration, false), expected) << declaration.toStdString();
    }
    EXPECT_EQ(FieldDefFromDeclaration(QStringLiteral("x"), QStringLiteral("  varchar ( 20 )  "), false),
              (FieldDef{QStringLiteral("x"), ftString, 20, false}));
    EXPECT_EQ(FieldDefFromDeclaration(QStringLiteral("x"), QStringLiteral("VARCHAR(1,)"), false).Size, 0);
}

TEST(FieldType, ParadoxLettersAndDictionaryCodes)
{
    // Each pair is checked in both directions, so a letter and a type must belong to each other
    // alone.
    const struct {
        char letter;
        FieldType type;
    } letters[] = {{'A', ftString},   {'N', ftFloat},     {'$', ftCurrency}, {'D', ftDate},    {'T', ftTime},
                   {'@', ftDateTime}, {'I', ftInteger},   {'S', ftSmallint}, {'L', ftBoolean}, {'M', ftMemo},
                   {'F', ftFmtMemo},  {'B', ftBlob},      {'G', ftGraphic},  {'+', ftAutoInc}, {'#', ftBCD},
                   {'Y', ftBytes},    {'O', ftParadoxOle}};
    for (const auto& l : letters) {
        EXPECT_EQ(FieldTypeFromParadoxLetter(QLatin1Char(l.letter)), l.type) << l.letter;
        EXPECT_EQ(ParadoxLetter(l.type), QLatin1Char(l.letter));
    }
    EXPECT_EQ(FieldTypeFromParadoxLetter(QLatin1Char('Q')), ftUnknown);
    EXPECT_EQ(FieldTypeFromCode(QStringLiteral("3")), ftInteger);
    EXPECT_EQ(FieldTypeFromCode(QStringLiteral("22")), ftUnknown);
    EXPECT_EQ(IndexOptionsFromLetters(QStringLiteral("PUN")), IndexOptions(ixPrimary | ixUnique));
    EXPECT_EQ(IndexOptionLetters(ixDescending | ixCaseInsensitive), QStringLiteral("DC"));
}

} // namespace
