// A deal's verification flags and power-of-attorney records: the flag string, the Section9 codec with quotes,
// the suffix split, the record and the type-change table.
#include "screens/rules/DldvPoaData.h"

#include <gtest/gtest.h>

using namespace dldv;

namespace
{

// Four leading tildes leave the first four groups empty, so the party records stand in the fifth
// group, behind its "A" item. The closing tilde opens an empty sixth group.
const QString kFresh = QStringLiteral("~~~~A;O1|||||||||||||||||||;O2|||||||||||||||||||;L1|||||||||||||||||||;"
                                      "L2|||||||||||||||||||~");

TEST(DldvFlags, SetPadsToTenAndReadsMissingAsZero)
{
    struct Case {
        QString flags;
        int position;
        char value;
        QString want;
    };
    // Positions count from 1 and the result is filled with zeros to ten places: a null string with
    // '1' at position 1 gives "1000000000", and "1100Y" with 'M' at 5 gives "1100M00000". Position
    // 11 lies outside the ten, so "0000" comes back as it was, not even padded.
    const Case cases[] = {
        {QString(), 1, '1', QStringLiteral("1000000000")},
        {QStringLiteral("0000"), 10, '1', QStringLiteral("0000000001")},
        {QStringLiteral("1100Y"), 5, 'M', QStringLiteral("1100M00000")},
        {QStringLiteral("0000000000"), 7, '1', QStringLiteral("0000001000")},
        {QStringLiteral("0000"), 11, '1', QStringLiteral("0000")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SetFlag(c.flags, c.position, QLatin1Char(c.value)), c.want) << c.position;
    EXPECT_EQ(Flag(QStringLiteral("01"), 2), QLatin1Char('1'));
    // Reading past the end of a short flag string gives '0', the same value the padding would have
    // put there.
    EXPECT_EQ(Flag(QStringLiteral("01"), 9), QLatin1Char('0'));
}

TEST(DldvSuffix, SplitAndJoin)
{
    struct Case {
        QString column, last, suffix;
    };
    // The last word is split off only when it is a suffix code. "JR" alone leaves an empty last
    // name, "JUNIOR" is no code and stays in the name, and "VAN DER BERG III" keeps its inner
    // blanks because just the final word is cut.
    const Case cases[] = {
        {QStringLiteral("SMITH JR"), QStringLiteral("SMITH"), QStringLiteral("JR")},
        {QStringLiteral("JR"), QString(), QStringLiteral("JR")},
        {QStringLiteral("SMITH JUNIOR"), QStringLiteral("SMITH JUNIOR"), QString()},
        {QStringLiteral("VAN DER BERG III"), QStringLiteral("VAN DER BERG"), QStringLiteral("III")},
        {QString(), QString(), QString()},
    };
    for (const Case& c : cases) {
        const TNameSplit split = SplitSuffix(c.column);
        EXPECT_EQ(split.lastName, c.last) << c.column.toStdString();
        EXPECT_EQ(split.suffix, c.suffix) << c.column.toStdString();
    }
    // With no suffix to add, the join also drops the blank at the end of the last name, so the
    // column gets "SMITH" and not "SMITH ".
    EXPECT_EQ(JoinSuffix(QStringLiteral("SMITH "), QString()), QStringLiteral("SMITH"));
    EXPECT_EQ(JoinSuffix(QStringLiteral("SMITH"), QStringLiteral("SR")), QStringLiteral("SMITH SR"));
}

TEST(DldvSection9, RecordsAreFoundAndReplacedByParty)
{
    // Parties are numbered 1 to 4 in the order O1, O2, L1, L2, so party 3 is the L1 record.
    EXPECT_EQ(PoaRecord(kFresh, 3), QStringLiteral("L1|||||||||||||||||||"));
    // Groups 1 to 4 and 6 hold the host's own data here. Replacing one party's record has to hand
    // them back character for character, together with the other three records.
    const QString hostGroups = QStringLiteral("G1~G2~G3~G4~A;O1|;O2|;L1|;L2|~G6");
    const QString changed = ReplacePoaRecord(hostGroups, 2, QStringLiteral("O2|Y|1|"));
    EXPECT_EQ(changed, QStringLiteral("G1~G2~G3~G4~A;O1|;O2|Y|1|;L1|;L2|~G6"));
    EXPECT_EQ(PoaRecord(changed, 2), QStringLiteral("O2|Y|1|"));
}

TEST(DldvSection9, QuotedSeparatorsDoNotSplit)
{
    // The first group holds a quoted tilde and the O1 record a quoted semicolon. A plain split on
    // "~" would push the party records out of the fifth group, and one on ";" would cut O1 in two
    // and shift the parties after it.
    const QString quoted = QStringLiteral("\"a~b\"~~~~A;O1|\"X;Y\"|;O2|;L1|;L2|~");
    EXPECT_EQ(PoaRecord(quoted, 1), QStringLiteral("O1|\"X;Y\"|"));
    EXPECT_EQ(PoaRecord(quoted, 2), QStringLiteral("O2|"));
    // The record keeps its quotes while it is cut out of the text; they come off when it is parsed
    // into values.
    EXPECT_EQ(ParsePoaRecord(PoaRecord(quoted, 1))[piException], QStringLiteral("X;Y"));
    // Writing party 4 leaves the quotes in the first group and in O1 in place, so the text can be
    // split again the same way.
    EXPECT_EQ(ReplacePoaRecord(quoted, 4, QStringLiteral("L2|N|")),
              QStringLiteral("\"a~b\"~~~~A;O1|\"X;Y\"|;O2|;L1|;L2|N|~"));
}

TEST(DldvSection9, MissingGroupsGiveEmptyRecordsAndAreAddedOnWrite)
{
    // The three texts fall short in different ways: nothing at all, three groups where the fifth
    // is needed, and a fifth group that stops after O1.
    for (const QString& broken : {QString(), QStringLiteral("~~"), QStringLiteral("~~~~A;O1|")}) {
        EXPECT_TRUE(PoaRecord(broken, 3).isEmpty()) << broken.toStdString();
        const QString written = ReplacePoaRecord(broken, 3, QStringLiteral("L1|Y|"));
        EXPECT_EQ(PoaRecord(written, 3), QStringLiteral("L1|Y|")) << broken.toStdString();
        // Writing party 3 also puts in a record for party 4 that was not there before, so a later
        // read by party number finds all the positions.
        EXPECT_FALSE(PoaRecord(written, 4).isEmpty());
    }
}

TEST(DldvPoaRecord, BuildsEighteenValuesAndReadsThemBack)
{
    TPoaRecord record;
    // A bar ends each value, the last one included, so eighteen empty values make eighteen bars
    // and not seventeen.
    EXPECT_EQ(BuildPoaRecord(record), QString(18, QLatin1Char('|')));
    record[piFor] = QStringLiteral("O1");
    record[piException] = QStringLiteral("M");
    record[piLast] = QStringLiteral("DOE");
    record[piDLType] = QStringLiteral("DL No");
    record[piState] = QStringLiteral("PA");
    const QString text = BuildPoaRecord(record);
    // Counted from 0, "O1" is value 0, "M" 1, "DOE" 6, "DL No" 8 and "PA" 17, the last. The bars
    // between them are the empty values, which keep the later ones in their places.
    EXPECT_EQ(text, QStringLiteral("O1|M|||||DOE||DL No|||||||||PA|"));
    EXPECT_EQ(ParsePoaRecord(text).values, record.values);
    // A separator that slipped past the window cannot shift the later items.
    record[piAddress1] = QStringLiteral("1 A|B;C~D\"E");
    // The bar, the semicolon, the tilde and the quote are dropped from the value when the record
    // is built, and the rest closes up: "1 A|B;C~D"E" is read back as "1 ABCDE".
    EXPECT_EQ(ParsePoaRecord(BuildPoaRecord(record))[piAddress1], QStringLiteral("1 ABCDE"));
    EXPECT_TRUE(HasPoaSeparator(QStringLiteral("SMITH;JONES")));
    // Apostrophes and hyphens occur in real names and are no separators, so they must not be
    // reported.
    EXPECT_FALSE(HasPoaSeparator(QStringLiteral("O'NEIL-SMITH")));
}

TEST(DldvPoaRecord, InformationTextShowsKeysAndDates)
{
    EXPECT_EQ(PoaInfoText(QString()), QStringLiteral("No Information"));
    // Splitting at the bars gives 14 items. The first, "O1", gets no line of its own, which leaves
    // the 13 lines counted below, each begun by a carriage return.
    const QString text = PoaInfoText(QStringLiteral("O1|N|1|1|ANN||DOE||DL No|123|PA|20301231|19800514|"));
    EXPECT_TRUE(text.startsWith(QStringLiteral("\rDLDV Exception : N\rDLDV Status : 1\r")));
    EXPECT_TRUE(text.contains(QStringLiteral("\rDL Expiration Date : 2030/12/31\rDOB : 1980/05/14")));
    EXPECT_EQ(text.count(QLatin1Char('\r')), 13); // the item after the last "|" is an empty Address 1
    // The text is matched with its two blanks before "DL/ID". An empty text is given the code "Y".
    EXPECT_EQ(ExceptionCode(QStringLiteral("OUT OF STATE  DL/ID")), QStringLiteral("N"));
    EXPECT_EQ(ExceptionCode(QString()), QStringLiteral("Y"));
    EXPECT_EQ(ExceptionText(QStringLiteral("M")), QStringLiteral("MILITARY ID"));
}

TEST(DldvTypeChange, TableOfParties)
{
    const QDate today(2026, 12, 13);
    struct Case {
        int party;
        const char* type;
        QString flags;
        QString wantFlags;
        // An optional without a value is not equal to one that holds an empty string, so the
        // comparison below tells "nothing said about this field" from "set it to blank".
        std::optional<QString> dob, exception;
    };
    // The party's own flag, at the position of its number, goes to 0. Parties 1 and 3 have a
    // second flag, at 5 and 6, which is "Y" for type "I" and 0 otherwise: party 3 with "I" turns
    // "1111" into "11010Y0000". Parties 2 and 4 get the exception "Y" for "I" instead. Just the
    // owners, 1 and 2, have a birth date set: blank for "I", today for "C", untouched for "L".
    const Case cases[] = {
        {1, "I", QStringLiteral("1111000000"), QStringLiteral("0111Y00000"), QString(), std::nullopt},
        {1, "C", QStringLiteral("1111Y00000"), QStringLiteral("0111000000"), QStringLiteral("12/13/2026"), std::nullopt},
        {1, "L", QStringLiteral("1111Y0"), QStringLiteral("0111000000"), std::nullopt, std::nullopt},
        {2, "I", QStringLiteral("1111"), QStringLiteral("1011000000"), QString(), QStringLiteral("Y")},
        {2, "C", QStringLiteral("1111"), QStringLiteral("1011000000"), QStringLiteral("12/13/2026"), std::nullopt},
        {3, "I", QStringLiteral("1111"), QStringLiteral("11010Y0000"), std::nullopt, std::nullopt},
        {3, "L", QStringLiteral("11110Y"), QStringLiteral("1101000000"), std::nullopt, std::nullopt},
        {4, "I", QStringLiteral("1111"), QStringLiteral("1110000000"), std::nullopt, QStringLiteral("Y")},
        {4, "C", QStringLiteral("1111"), QStringLiteral("1110000000"), std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        const TTypeChange change = TypeChange(c.party, QString::fromLatin1(c.type), c.flags, today);
        EXPECT_EQ(change.flags, c.wantFlags) << c.party << c.type;
        EXPECT_EQ(change.dob, c.dob) << c.party << c.type;
        EXPECT_EQ(change.exception, c.exception) << c.party << c.type;
    }
}

TEST(DldvCoOwnerDob, CStandsForToday)
{
    const QDate today(2026, 12, 13);
    // A single "C" in either case, with blanks around it, stands for today. Anything else gives no
    // value, typed dates included, so the caller can tell that the shorthand was not used.
    const std::pair<const char*, std::optional<QString>> cases[] = {
        {"C", QStringLiteral("12/13/2026")}, {"c", QStringLiteral("12/13/2026")}, {" C ", QStringLiteral("12/13/2026")},
        {"", std::nullopt},                {"CC", std::nullopt},             {"05/14/1980", std::nullopt},
        {"19800514", std::nullopt},
    };
    for (const auto& [typed, want] : cases)
        EXPECT_EQ(CoOwnerDobShorthand(QString::fromLatin1(typed), today), want) << typed;
}

} // namespace
