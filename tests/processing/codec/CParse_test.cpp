// The host record codec: layout tables, building and parsing record texts, and the value formatters. Every
// expected text below is written by hand from the record layouts and the wire rules, not produced by the codec.
#include "processing/codec/CParse.h"
#include "support/MoneyHalves.h"
#include "support/QStringPrinter.h"

#include <QMap>
#include <QSet>
#include <algorithm>
#include <gtest/gtest.h>
#include <map>

using namespace kyx;

namespace
{

// The small layout used to explain the wire format: section 1 holds A, B, C; section 2 D; section 3 E.
const TRec Example[] = {{1, 1, 0, "A", ctNone},
                        {1, 2, 0, "B", ctNone},
                        {1, 3, 0, "C", ctNone},
                        {2, 1, 0, "D", ctNone},
                        {3, 1, 0, "E", ctNone}};

// One entry of every conversion that the list form writes differently.
const TRec Converted[] = {{1, 1, 0, "A", ctCWT}, {1, 2, 0, "B", ctCNT},     {1, 3, 0, "C", ctDate},
                          {1, 4, 0, "D", ctInt}, {1, 5, 0, "E", ctEncDate}, {1, 6, 0, "F", ctMsg},
                          {1, 7, 0, "G", ctENC}};

// The tests compare what a list holds and not where the codec put it, because a parse may change a
// line, remove it or add one at the end. Both sides of a comparison have to go through this.
QStringList sorted(QStringList list)
{
    list.sort(Qt::CaseInsensitive);
    return list;
}

// A dataset row: fields with a kind, a text, and (for enciphered fields) a clear text apart from the stored one.
class FakeRow : public IRecordFields
{
public:
    // For an enciphered field, text is what the row stores and clear is what a user would see. For
    // the others clear stays empty and text serves both purposes.
    struct Field {
        TFieldKind kind = TFieldKind::Text;
        QString text;
        bool enciphered = false;
        QString clear;
    };
    void add(const QString& name, TFieldKind kind, const QString& text = {})
    {
        // The key is lower-cased here and in each lookup, so the codec may ask for a name in any
        // case, as it may with a list.
        m_fields[name.toLower()] = Field{kind, text, false, {}};
    }
    // The stored text is only the clear one with enc: in front. That is enough to expose a codec
    // that reads the wrong one: it would send enc:C123 instead of C123.
    void addEnciphered(const QString& name, const QString& clear)
    {
        m_fields[name.toLower()] = Field{TFieldKind::Memo, QStringLiteral("enc:") + clear, true, clear};
    }
    bool isList() const override { return false; }
    bool hasField(const QString& name) const override { return m_fields.count(name.toLower()) > 0; }
    // An unknown name throws out of at(), as it does in the other accessors, so hasField has to be
    // asked first.
    TFieldKind kind(const QString& name) const override { return m_fields.at(name.toLower()).kind; }
    QString text(const QString& name) const override { return m_fields.at(name.toLower()).text; }
    void setText(const QString& name, const QString& text) override { m_fields.at(name.toLower()).text = text; }
    QString editText(const QString& name) const override
    {
        const Field& f = m_fields.at(name.toLower());
        return f.enciphered ? f.clear : f.text;
    }
    // Keeps the two texts of an enciphered field in step. Each call is counted, even one that sets
    // the same text again, so a test can see whether the codec wrote without need.
    void setEditText(const QString& name, const QString& text) override
    {
        Field& f = m_fields.at(name.toLower());
        ++editWrites;
        if (f.enciphered) {
            f.clear = text;
            f.text = QStringLiteral("enc:") + text;
        } else {
            f.text = text;
        }
    }
    int editWrites = 0;

private:
    std::map<QString, Field> m_fields;
};

// Builds from a list and returns the record text. A test that wants the messages or sets a
// notifier passes its own codec; otherwise a fresh one is used and thrown away.
QString build(std::span<const TRec> table, QStringList values, TParse* codec = nullptr)
{
    TParse local;
    TParse& p = codec ? *codec : local;
    TNameValueFields fields(values);
    // The text is not empty beforehand, so a build that succeeded without setting it would show up
    // in the comparison.
    QString text = QStringLiteral("untouched");
    EXPECT_TRUE(p.BuildOutgoing(fields, text, table)) << p.LastError().toStdString();
    return text;
}

} // namespace

// ---- layout tables ----

TEST(CParseLayout, TablesHaveTheirEntryCountsAndRunWithoutGaps)
{
    // The last column is the number of the last section, not a count of sections. Section numbers
    // only have to rise and may leave one out, while the field numbers within a section must run
    // from 1 without a gap.
    const struct {
        TRecordType type;
        size_t count;
        int sections;
    } cases[] = {{rtTitle, 241, 9}, {rtInquiry, 124, 9}, {rtRecovery, 33, 8}, {rtINVA, 34, 8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.type));
        const auto table = TParse::Layout(c.type);
        ASSERT_EQ(table.size(), c.count);
        EXPECT_STREQ(table[0].FName, "StateCode");
        EXPECT_EQ(table.back().SNum, c.sections);
        for (size_t i = 0; i < table.size(); ++i) {
            EXPECT_EQ(table[i].FLen, 0);
            // An entry opens a section when it is the first of the table or its section number
            // differs from the one before. The order of the condition matters: at i = 0 there is
            // no entry before it to look at.
            const bool first = i == 0 || table[i].SNum != table[i - 1].SNum;
            if (first) {
                EXPECT_EQ(table[i].FNum, 1) << table[i].FName;
                EXPECT_TRUE(i == 0 || table[i].SNum > table[i - 1].SNum);
            } else {
                EXPECT_EQ(table[i].FNum, table[i - 1].FNum + 1) << table[i].FName;
            }
        }
    }
}

TEST(CParseLayout, EveryConvertedEntryIsTheOneTheLayoutsName)
{
    // The entries are grouped by conversion and written out by hand. The names alone do not tell
    // the conversion: OwnA2Suffix and OwnLocZIP are sent as amounts, and Own1MiddleName as an
    // enciphered date. A change in a layout has to be repeated here.
    const std::map<TConvertType, QStringList> title = {
        {ctDate,
         {"DMVDate", "EFTDate", "MultiDate", "Lien1Date", "Lien2Date", "InsEffDate", "InsExpDate", "EmisInspDate",
          "EmisInsExpDate", "SafetyInspDate", "PlateIssueDate", "PlateExpDate", "MultiExpDate", "NotaryDate"}},
        {ctCWT, {"EFTAmount", "RegCertFee", "OwnA2Suffix", "OwnLocZIP", "Lien1Amount", "Lien2Amount", "TradeAmount",
                 "Warranty",  "LuxuryTax",  "DockTax",     "LocalTax",  "ExtraTax",    "RegFee",      "TransferFee",
                 "LienFee",   "Fee1",       "Fee2",        "Fee3",      "Fee4",        "Fee5",        "Fee6"}},
        {ctCNT, {"TitleFee"}},
        {ctInt,
         {"VehYear", "VehEmptyWeight", "VehGrossWeight", "VehOdom", "VehGVW", "VehGrossCombWeight", "EmisOdom",
          "PrevVehEmptyWeight", "PrevVehGrossWeight"}},
        {ctENC, {"Own1ID", "Own2ID", "OwnSupp1", "OwnSupp2"}},
        {ctEncDate, {"Own1MiddleName", "Own2MiddleName"}},
    };
    const std::map<TConvertType, QStringList> inquiry = {
        {ctDate,
         {"DMVDate", "EFTDate", "MiscProcDate", "TitleDate", "TitleChgDate", "LicenseDate", "ExpDate", "EmisDate",
          "Lien1Date", "Lien2Date", "Lien3Date", "Lien4Date"}},
        {ctCWT, {"EFTAmt", "Tax", "Lien1Amt", "Lien2Amt", "Lien3Amt", "Lien4Amt"}},
        {ctInt, {"Odometer", "CurOdometer", "ModelYear", "DecalYearNum"}},
    };
    const std::map<TConvertType, QStringList> recovery = {};
    const std::map<TConvertType, QStringList> inva = {{ctDate, {"DMVDate"}}};
    const struct {
        TRecordType type;
        const std::map<TConvertType, QStringList>& expected;
    } cases[] = {{rtTitle, title}, {rtInquiry, inquiry}, {rtRecovery, recovery}, {rtINVA, inva}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.type));
        std::map<TConvertType, QStringList> actual;
        for (const TRec& e : TParse::Layout(c.type)) {
            // Plain entries are left out, so one that gains a conversion by mistake appears in
            // this map and makes the comparison fail.
            if (e.FType != ctNone)
                actual[e.FType] << QString::fromLatin1(e.FName);
        }
        // This has to come before the loop, because actual[type] adds an empty list for a type
        // that is not there. Equal sizes together with equal names for each expected type also
        // mean that no further type was found.
        ASSERT_EQ(actual.size(), c.expected.size());
        for (const auto& [type, names] : c.expected)
            EXPECT_EQ(sorted(actual[type]), sorted(names)) << int(type);
    }
}

TEST(CParseLayout, FieldsSitWhereTheHostLooksForThem)
{
    // Section and field number are the place of a value on the wire, so a name that moves by one
    // would make the host read a different field. The samples often take the last entry of a
    // section, which shifts when an entry before it is added or lost.
    const struct {
        TRecordType type;
        int section, field;
        const char* name;
    } cases[] = {
        {rtTitle, 1, 6, "TransType"},
        {rtTitle, 1, 7, "TransStat"},
        {rtTitle, 2, 50, "Own2Character"},
        {rtTitle, 3, 30, "Lien2Supp"},
        {rtTitle, 4, 41, "Lease2Character"},
        {rtTitle, 5, 3, "Control"},
        {rtTitle, 5, 26, "Certificate"},
        {rtTitle, 6, 5, "VehVIN"},
        {rtTitle, 6, 36, "EmissionsDoc"},
        {rtTitle, 7, 5, "Plate"},
        {rtTitle, 7, 29, "Fee6"},
        {rtTitle, 8, 10, "Msg10"},
        {rtTitle, 9, 1, "Section9"},
        {rtInquiry, 1, 17, "XOQLevel"},
        {rtInquiry, 2, 8, "PlateReq"},
        {rtInquiry, 3, 3, "Requestor"},
        {rtInquiry, 4, 26, "EmisStatus"},
        {rtInquiry, 5, 14, "OwnLine9"},
        {rtInquiry, 6, 35, "InsStatus"},
        {rtInquiry, 7, 10, "Cond10"},
        {rtInquiry, 9, 1, "Section9"},
        {rtRecovery, 1, 19, "UnUsed"},
        {rtRecovery, 2, 3, "ToDate"},
        {rtRecovery, 3, 1, "ControlBlob"},
        {rtRecovery, 8, 1, "Msg1"},
        {rtINVA, 1, 12, "XoqRef"},
        {rtINVA, 2, 3, "Location"},
        {rtINVA, 5, 3, "Serial3"},
        {rtINVA, 8, 10, "Msg10"},
    };
    for (const auto& c : cases) {
        const auto table = TParse::Layout(c.type);
        // The search goes by the two numbers and not by the index, and the check after it must be
        // an ASSERT since the next line follows the iterator.
        const auto it = std::find_if(table.begin(), table.end(),
                                     [&](const TRec& e) { return e.SNum == c.section && e.FNum == c.field; });
        ASSERT_NE(it, table.end()) << c.name;
        EXPECT_STREQ(it->FName, c.name);
    }
}

// ---- building ----

TEST(CParseBuild, ListSourcesGiveTheRecordTexts)
{
    // Fields are separated by $ and sections by ^, and % ends the record. Empty fields at the end
    // of a section are not written, nor are empty sections at the end. With A=PA, C=X and E=7 the
    // first section gives PA$$X, the empty second one leaves only its ^, and the result is
    // PA$$X^^7%.
    const struct {
        const char* what;
        std::span<const TRec> table;
        QStringList values;
        const char* expected;
    } cases[] = {
        {"all empty", Example, {}, "%"},
        {"inner empty field", Example, {"A=PA", "C=X"}, "PA$$X%"},
        {"skipped section", Example, {"A=PA", "C=X", "E=7"}, "PA$$X^^7%"},
        {"second section only", Example, {"D=4"}, "^4%"},
        {"empty first field", Example, {"B=2"}, "$2%"},
        {"last section only", Example, {"E=7"}, "^^7%"},
        {"values are trimmed", Example, {"A=  PA\t"}, "PA%"},
        {"names ignore case", Example, {"a=1", "c=3"}, "1$$3%"},
        {"recover list jumps to messages",
         TParse::Layout(rtRecovery),
         {"StateCode=PA04", "ControlBlob=X", "Msg1=M"},
         "PA04^^X^^^^^M%"},
        {"recover list request",
         TParse::Layout(rtRecovery),
         {"StateCode=PA04", "TransType=RLST", "RegCertFee=25", "XOQLevel=3", "ReqTransType=A", "FromDate=20250101",
          "ToDate=20250131", "Dealer=12345678"},
         "PA04$$$$$RLST$$$$$$$$$$25$3^A$20250101$20250131%"},
        {"inventory action",
         TParse::Layout(rtINVA),
         {"StateCode=PA07", "CompanyCode=DEMO01", "UserID=CLERK1", "TransType=INVA", "Dealer=12345", "Version=01234",
          "Control=12345678", "Location=T01", "Action1=SA", "Type1=PC", "Serial1=KYX1001"},
         "PA07$DEMO01$$CLERK1$$INVA$$$$01234^12345678$$T01^SA$PC$KYX1001%"},
        {"dates and cents",
         TParse::Layout(rtTitle),
         {"StateCode=PA01", "TransType=PRLM", "DMVDate=01/15/2025", "EFTAmount=123.45"},
         "PA01$$$$$PRLM$$20250115$$$$$$12345%"},
        {"cents round ties to even",
         TParse::Layout(rtTitle),
         {"StateCode=PA01", "EFTAmount=0.135", "RegCertFee=0.125"},
         "PA01$$$$$$$$$$$$$14$$12%"},
        {"zero and negative amounts are empty",
         TParse::Layout(rtTitle),
         {"StateCode=PA01", "EFTAmount=0", "RegCertFee=-5.00"},
         "PA01%"},
    };
    // Names that the layout does not have are passed over. The recover list request, for example,
    // gives a Dealer that appears nowhere in its expected text, and the build still succeeds.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(build(c.table, c.values), QString::fromLatin1(c.expected));
    }
}

TEST(CParseBuild, ListConversionsWriteTheHostForms)
{
    // The number of $ in front shows which entry was written, since those before it are empty: B
    // has one and E has four. In the row with D=-3 the negative integer leaves its place empty, so
    // the date still lands in the fifth field.
    const struct {
        const char* what;
        QStringList values;
        const char* expected;
    } cases[] = {
        {"whole units tie to even", {"B=42.5"}, "$42%"},
        {"whole units tie up to even", {"B=43.5"}, "$44%"},
        {"short date", {"C=1/5/2025"}, "$$20250105%"},
        {"two-digit year", {"C=01/05/25"}, "$$20250105%"},
        {"integer", {"D=2024"}, "$$$2024%"},
        {"negative integer is empty", {"D=-3", "E=01/02/1980"}, "$$$$19800102%"},
        {"enciphered date as yyyymmdd", {"E=19800102"}, "$$$$19800102%"},
        {"message text as it is", {"F=A=24B"}, "$$$$$A=24B%"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(build(Converted, c.values), QString::fromLatin1(c.expected));
    }
}

TEST(CParseBuild, AValueThatIsNoDateOrNumberIsReportedAndLeftOut)
{
    TParse codec;
    QStringList shown;
    codec.SetNotifier([&](const QString& m) { shown << m; });
    // The bad date and the bad integer become empty fields. As nothing follows them their
    // separators go too, and only the 12.00 of A is left, as 1200 cents.
    EXPECT_EQ(build(Converted, {"A=12.00", "C=13/45/2025", "D=x"}, &codec), QStringLiteral("1200%"));
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0], QStringLiteral("FieldName:C; FieldText:\r'13/45/2025' is not a valid date"));
    EXPECT_EQ(shown[1], QStringLiteral("FieldName:D; FieldText:\r'x' is not a valid integer value"));
    // The notifier and Messages() must give the same texts in the same order, so a caller may use
    // either.
    EXPECT_EQ(codec.Messages(), shown);
}

TEST(CParseBuild, SeveralNamesInOneEntryAreJoinedByBlanks)
{
    // A layout entry may list several names, divided by a comma. The blank goes only between
    // values that are there, which is why B alone gives Y and not a blank and Y.
    const TRec joined[] = {{1, 1, 0, "A,B", ctNone}, {1, 2, 0, "P,Q", ctENC}};
    EXPECT_EQ(build(joined, {"A=X", "B=Y"}), QStringLiteral("X Y%"));
    EXPECT_EQ(build(joined, {"B=Y"}), QStringLiteral("Y%"));
    // A dataset writes enciphered values without the blank.
    FakeRow row;
    row.add("A", TFieldKind::Text, "X");
    row.add("B", TFieldKind::Text, "Y");
    row.addEnciphered("P", "AB");
    row.addEnciphered("Q", "CD");
    TParse codec;
    QString text;
    ASSERT_TRUE(codec.BuildOutgoing(row, text, joined));
    EXPECT_EQ(text, QStringLiteral("X Y$ABCD%"));
}

TEST(CParseBuild, DatasetRowsGiveTypedValuesInHostForm)
{
    // Nope is in the layout but not in the row. N, Nope and Z all end up empty at the end of
    // section 1, so the section stops after the 9999 cents of M. Sections 2 and 3 check that
    // enciphered fields are sent as clear text and that a memo keeps its blanks.
    const TRec table[] = {{1, 1, 0, "T", ctNone}, {1, 2, 0, "D", ctDate},      {1, 3, 0, "M", ctCWT},
                          {1, 4, 0, "N", ctInt},  {1, 5, 0, "Nope", ctNone},   {1, 6, 0, "Z", ctDate},
                          {2, 1, 0, "Id", ctENC}, {2, 2, 0, "Dob", ctEncDate}, {3, 1, 0, "Memo", ctMemo}};
    FakeRow row;
    row.add("T", TFieldKind::Text, " PA01 ");
    row.add("D", TFieldKind::Date, "2025-01-15");
    row.add("M", TFieldKind::Money, "99.99");
    row.add("N", TFieldKind::Integer, "0");
    row.add("Z", TFieldKind::Date, "");
    row.addEnciphered("Id", "C123");
    row.addEnciphered("Dob", "01/02/1980");
    row.add("Memo", TFieldKind::Memo, "  keeps  blanks ");
    TParse codec;
    QString text;
    ASSERT_TRUE(codec.BuildOutgoing(row, text, table));
    EXPECT_EQ(text, QStringLiteral("PA01$20250115$9999^C123$19800102^  keeps  blanks %"));
    // A name the row lacks is reported and left empty, and the build still succeeds. The zero
    // integer and the empty date are normal values and give no message.
    EXPECT_EQ(codec.Messages(), QStringList{QStringLiteral("Field <Nope> is not found")});
}

TEST(CParseBuild, AValueHoldingARecordDelimiterRefusesTheRecordAndNamesTheField)
{
    // A delimiter inside a value would make the host split the record in the wrong place. The memo
    // section may hold a $ within its text, since it is read as one value, but not at its end; ^
    // and % are refused there as well.
    const struct {
        const char* what;
        QStringList values;
        const char* refused; // nullptr: the record is built
    } cases[] = {
        {"dollar", {"StateCode=PA01", "Own1LastName=O$BRIEN"}, "Own1LastName"},
        {"caret", {"StateCode=PA01", "VehVIN=1HG^"}, "VehVIN"},
        {"percent", {"StateCode=PA01", "Msg1=50% DONE"}, "Msg1"},
        {"memo keeps a dollar", {"StateCode=PA01", "Section9=~~~~A;COST $5|~"}, nullptr},
        {"memo ending in a dollar", {"StateCode=PA01", "Section9=COST 5$"}, "Section9"},
        {"memo caret", {"StateCode=PA01", "Section9=A^B"}, "Section9"},
        {"memo percent", {"StateCode=PA01", "Section9=A%B"}, "Section9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QStringList values = c.values;
        TNameValueFields fields(values);
        TParse codec;
        QString text = QStringLiteral("old");
        const bool built = codec.VantrelBuildOutgoing(fields, text, rtTitle);
        if (!c.refused) {
            EXPECT_TRUE(built);
            // Here the memo is the only value after section 1, so it follows directly on the ^ of
            // its section, and its $ is written as it is.
            EXPECT_TRUE(text.endsWith(QStringLiteral("^~~~~A;COST $5|~%")));
            continue;
        }
        EXPECT_FALSE(built);
        // On refusal the old text has to be gone, so that a caller who overlooks the false cannot
        // send a previous record.
        EXPECT_TRUE(text.isEmpty());
        EXPECT_EQ(codec.RefusedField(), QString::fromLatin1(c.refused));
        EXPECT_TRUE(codec.LastError().contains(QString::fromLatin1(c.refused)));
    }
}

// ---- parsing ----

TEST(CParseParse, ListTargetsReceiveTheDeliveredFields)
{
    // Each name has a value beforehand, so the result shows for each one whether it was replaced,
    // removed or left alone.
    const QStringList before = {"A=a", "B=b", "C=c", "D=d", "E=e"};
    const struct {
        const char* text;
        // A field counts as delivered when the text reaches it, even if it is empty, and then its
        // name is removed from the list. In PA$$X^^7% the empty B is delivered and removed, while
        // D stays because its whole section is empty.
        QStringList after;
    } cases[] = {
        {"A$$C%", {"A=A", "C=C", "D=d", "E=e"}},            // empty B between two "$" is delivered: removed
        {"$B%", {"A=a", "B=B", "C=c", "D=d", "E=e"}},       // empty first field is not delivered
        {"AB%CD$E%", {"A=AB", "B=b", "C=c", "D=d", "E=e"}}, // "%" ends the parse
        {"A$B", {"A=A", "C=c", "D=d", "E=e"}},              // the last character is never read
        {"PA$$X^^7%", {"A=PA", "C=X", "D=d", "E=7"}},
        {"%", before},
        {"", before},
        {"^D%", {"A=a", "B=b", "C=c", "D=D", "E=e"}},
        {"^^E%", {"A=a", "B=b", "C=c", "D=d", "E=E"}},
        {"1$2$3$4%", {"A=1", "B=2", "C=3", "D=d", "E=e"}}, // a field the layout lacks is ignored
        {"^^E$F%", {"A=a", "B=b", "C=c", "D=d", "E=E"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The parse changes the list it is given, so each case starts from a fresh copy.
        QStringList list = before;
        TNameValueFields fields(list);
        TParse().ParseIncoming(fields, QString::fromLatin1(c.text), Example);
        EXPECT_EQ(sorted(list), sorted(c.after));
    }
}

TEST(CParseParse, ListConversionsStoreDisplayForms)
{
    // In the second row A is an empty first field and is not delivered, B is delivered empty and
    // becomes 0.00, and the zeros of C remove it. In the row with -150 the text ends after B, so C
    // keeps its old value.
    const struct {
        const char* text;
        QStringList after;
    } cases[] = {
        {"12345$12345$20250115$abc$19800102$A=24B=3DC$G1%",
         {"A=123.45", "B=12345.00", "C=01/15/2025", "D=0", "E=01/02/1980", "F=A$B=C", "G=G1"}},
        // An amount or integer delivered empty is stored as zero; a date delivered empty or zero is no value.
        {"$$00000000%", {"B=0.00"}},
        {"$$250115%", {"B=0.00", "C=01/15/2025"}},
        {"$$991231$7%", {"B=0.00", "C=12/31/1999", "D=7"}},
        {"$$20250230%", {"B=0.00"}}, // no such day
        {"-150$42%", {"A=-1.50", "B=42.00", "C=old"}},
        {"$$$$1980%", {"B=0.00", "D=0"}}, // an enciphered date must be yyyymmdd
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // C alone has a value beforehand. This separates a date that was removed from one the text
        // did not reach.
        QStringList list = {"C=old"};
        TNameValueFields fields(list);
        TParse().ParseIncoming(fields, QString::fromLatin1(c.text), Converted);
        EXPECT_EQ(sorted(list), sorted(c.after));
    }
}

TEST(CParseParse, ListAmountsUseTheWorkstationDecimalSeparator)
{
    QStringList list;
    TNameValueFields fields(list);
    TParse codec;
    // The separator changes only the form in which amounts are stored. The host text has none:
    // 12345 cents become 123,45 and 7 whole units become 7,00.
    codec.SetDecimalSeparator(QLatin1Char(','));
    codec.ParseIncoming(fields, QStringLiteral("12345$7%"), Converted);
    EXPECT_EQ(sorted(list), sorted({"A=123,45", "B=7,00"}));
}

// A list copied from a row holds dates and amounts as the row stores them: whatever the workstation's date and
// number formats, every date and amount entry of every layout travels in the host's form and comes back the same.
TEST(CParseParse, ListCopiedFromARowKeepsTheStoredFormsOfEveryLayout)
{
    // Each conversion has its field kind, the text as a row stores it, and the text expected on
    // the wire. The amount 539.7 has a single decimal on purpose: it must travel as 53970 and come
    // back as 539.7, not as 539.70.
    const std::map<TConvertType, std::tuple<TFieldKind, QString, QString>> values{
        {ctDate, {TFieldKind::Date, QStringLiteral("2026-11-01"), QStringLiteral("20261101")}},
        {ctCWT, {TFieldKind::Money, QStringLiteral("539.7"), QStringLiteral("53970")}},
        {ctCNT, {TFieldKind::Money, QStringLiteral("15"), QStringLiteral("15")}},
    };
    int entries = 0;
    for (TRecordType type : {rtTitle, rtInquiry, rtRecovery, rtINVA}) {
        for (const TRec& e : TParse::Layout(type)) {
            const auto it = values.find(e.FType);
            if (it == values.end())
                continue;
            ++entries;
            const auto& [kind, stored, wire] = it->second;
            const QString name = QString::fromLatin1(e.FName);
            // The kinds are what tells the codec that a list value is in stored form. Without them
            // a list date is read in the workstation's short format, and 2026-11-01 does not fit
            // the dd.MM.yyyy set below.
            const TFieldKinds kinds{{TNameKey{name}, kind}};
            QStringList sent{name + u'=' + stored};
            TParse codec;
            codec.SetShortDateFormat(QStringLiteral("dd.MM.yyyy"));
            codec.SetDecimalSeparator(QLatin1Char(','));
            QString text;
            ASSERT_TRUE(codec.BuildOutgoing(TNameValueFields(sent, &kinds), text, TParse::Layout(type))) << e.FName;
            EXPECT_TRUE(codec.Messages().isEmpty()) << e.FName << ": " << codec.Messages().join(u' ').toStdString();
            // Only this one entry has a value, so the text is mostly separators, and finding the
            // wire form anywhere in it is enough. The way back checks that it sits in the right
            // field.
            EXPECT_TRUE(text.contains(wire)) << e.FName << ": " << text.toStdString();
            QStringList received;
            // The received list starts empty, so a value found in it can only come from the
            // record. The same kinds are given again, as they also decide the form in which it is
            // stored.
            TNameValueFields back(received, &kinds);
            codec.ParseIncoming(back, text, TParse::Layout(type));
            EXPECT_EQ(back.text(name), stored) << e.FName;
        }
    }
    // The sum is 55 and guards against a loop that passes because it skipped entries. The 22 are
    // 21 amounts in cents and one in whole units; the recovery layout adds none. An added date or
    // amount entry changes this number.
    EXPECT_EQ(entries, 14 + 22 + 12 + 6 + 1) << "registration dates and amounts, inquiry ones, inventory date";
}

TEST(CParseParse, TheMemoSectionKeepsDollarsInItsValue)
{
    QStringList list;
    TNameValueFields fields(list);
    // The eight ^ lead from section 1 to section 9. There the $ before the 5 and the one before
    // the x both belong to the value, which runs on to the %.
    TParse().VantrelParseIncoming(fields, QStringLiteral("PA01^^^^^^^^~~0|4~COST $5~$x%"), rtTitle);
    EXPECT_EQ(sorted(list), sorted({"StateCode=PA01", "Section9=~~0|4~COST $5~$x"}));
    // The same characters in a section that is not a memo separate fields.
    list.clear();
    // Here the $ ends ControlBlob after 12345678. What follows would be a second field of section
    // 3, which the layout does not have, so it is dropped.
    TParse().VantrelParseIncoming(fields, QStringLiteral("PA04^^12345678$X*%"), rtRecovery);
    EXPECT_EQ(sorted(list), sorted({"StateCode=PA04", "ControlBlob=12345678"}));
}

TEST(CParseParse, APreliminaryAnswerFillsTheRequestList)
{
    // Sections 1, 5, 7 and 8 of a registration answer, as a host sends it.
    const QString answer = QStringLiteral(
        "PA01$DEMO01$$CLERK1$$PRLM$0$20250115$$01234$$$$12345^^^^$$12345678^^$$$$KYX1001$$$2605001^PLATE RESERVED%");
    // These values show what an answer does to the request. Dealer and PlateTagCode are delivered
    // empty and disappear. VehVIN stays because its section is empty, and Msg2 stays because
    // section 8 ends after Msg1.
    QStringList list = {"StateCode=PA01",           "Dealer=12345678", "Control=12345678",
                        "VehVIN=1HGCM82633A004352", "PlateTagCode=N",  "Msg2=OLD"};
    TNameValueFields fields(list);
    TParse().VantrelParseIncoming(fields, answer, rtTitle);
    EXPECT_EQ(sorted(list), sorted({"StateCode=PA01", "CompanyCode=DEMO01", "UserID=CLERK1", "TransType=PRLM",
                                    "TransStat=0", "DMVDate=01/15/2025", "Version=01234", "EFTAmount=123.45",
                                    "Control=12345678", "VehVIN=1HGCM82633A004352", "Plate=KYX1001", "Sticker=2605001",
                                    "Msg1=PLATE RESERVED", "Msg2=OLD"}));
}

TEST(CParseParse, DatasetRowsReceiveCanonicalValues)
{
    // The values are 12345, an empty one, 20250115, 12x, SAME, 19800102, IGNORED and zeros, in the
    // order of the table. Gone is not in the row, so its text must be passed over without touching
    // another field or throwing.
    const TRec table[] = {{1, 1, 0, "M", ctCWT},     {1, 2, 0, "T", ctNone}, {1, 3, 0, "D", ctDate},
                          {1, 4, 0, "N", ctInt},     {1, 5, 0, "Id", ctENC}, {1, 6, 0, "Dob", ctEncDate},
                          {1, 7, 0, "Gone", ctNone}, {1, 8, 0, "Z", ctDate}};
    FakeRow row;
    row.add("M", TFieldKind::Money, "1.00");
    row.add("T", TFieldKind::Text, "old");
    row.add("D", TFieldKind::Date, "2000-01-01");
    row.add("N", TFieldKind::Integer, "1");
    row.addEnciphered("Id", "SAME");
    row.addEnciphered("Dob", "05/06/1970");
    row.add("Z", TFieldKind::Date, "2000-01-01");
    TParse().ParseIncoming(row, QStringLiteral("12345$$20250115$12x$SAME$19800102$IGNORED$00000000%"), table);
    EXPECT_EQ(row.text("M"), QStringLiteral("123.45"));
    // A row cannot lose a field as a list loses a line, so an empty delivery sets the text to
    // empty.
    EXPECT_EQ(row.text("T"), QString()); // delivered empty: cleared
    EXPECT_EQ(row.text("D"), QStringLiteral("2025-01-15"));
    EXPECT_EQ(row.text("N"), QStringLiteral("0"));
    EXPECT_EQ(row.editText("Id"), QStringLiteral("SAME"));
    EXPECT_EQ(row.editText("Dob"), QStringLiteral("01/02/1980"));
    // The one write is that of Dob. Id arrives with the clear text it already has, and enciphering
    // it again would change the stored row for nothing.
    EXPECT_EQ(row.editWrites, 1);        // an unchanged clear text is not written again
    EXPECT_EQ(row.text("Z"), QString()); // the zero date is stored as no date
}

TEST(CParseParse, ARegistrationRoundTripKeepsEveryValue)
{
    QStringList sent;
    // Each value must survive both conversions unchanged, so it is chosen in the form the parse
    // stores. Zero would not do: it is sent as an empty field. Field numbers start at 1, which
    // keeps the numbers built from them above zero.
    for (const TRec& e : TParse::Layout(rtTitle)) {
        const QString name = QString::fromLatin1(e.FName);
        switch (e.FType) {
        case ctDate:
            // The remainder plus 1 lies between 1 and 9, so the day has one digit after the fixed
            // 0. Field 8, for example, gives 8 % 9 + 1 = 9 and the date 03/09/2025.
            sent << name + QStringLiteral("=03/0%1/2025").arg(e.FNum % 9 + 1);
            break;
        case ctCWT:
            sent << name + QStringLiteral("=%1.25").arg(e.FNum);
            break;
        case ctCNT:
            // Whole units have no cents on the wire, so only an amount ending in .00 can come back
            // the same.
            sent << name + QStringLiteral("=%1.00").arg(e.FNum);
            break;
        case ctInt:
            sent << name + QStringLiteral("=%1").arg(e.FNum * 100);
            break;
        case ctEncDate:
            sent << name + QStringLiteral("=04/05/1970");
            break;
        default:
            sent << name + QStringLiteral("=V%1_%2").arg(e.SNum).arg(e.FNum);
        }
    }
    TNameValueFields source(sent);
    TParse codec;
    QString text;
    ASSERT_TRUE(codec.VantrelBuildOutgoing(source, text, rtTitle));
    QStringList received;
    TNameValueFields target(received);
    codec.VantrelParseIncoming(target, text, rtTitle);
    EXPECT_EQ(sorted(received), sorted(sent));
}

// ---- formatters ----

TEST(CParseFormat, HostDates)
{
    EXPECT_EQ(TParse::FormatOutDate(QDate(2025, 1, 5)), QStringLiteral("20250105"));
    EXPECT_EQ(TParse::FormatOutDate(QDate()), QString());
    EXPECT_EQ(TParse::FormatOutDate(QDate(1899, 12, 30)), QString()); // the platform's zero date
    // Six digits are a year of two digits with month and day: 991231 is in 1999 and 250101 in
    // 2025. Other lengths, letters, zeros and days that do not exist, such as 29 February 2023,
    // give an invalid date and not an error.
    const struct {
        const char* text;
        QDate date;
    } in[] = {{"20240229", QDate(2024, 2, 29)},
              {"20230229", QDate()},
              {"00000000", QDate()},
              {"000000", QDate()},
              {"1234567", QDate()},
              {"991231", QDate(1999, 12, 31)},
              {"250101", QDate(2025, 1, 1)},
              {"2025011A", QDate()},
              {"", QDate()}};
    for (const auto& c : in)
        EXPECT_EQ(TParse::FormatInDate(QString::fromLatin1(c.text)), c.date) << c.text;
}

TEST(CParseFormat, IntegersAndAmounts)
{
    EXPECT_EQ(TParse::FormatOutInt(42), QStringLiteral("42"));
    EXPECT_EQ(TParse::FormatOutInt(0), QString());
    EXPECT_EQ(TParse::FormatOutInt(-1), QString());
    EXPECT_EQ(TParse::FormatInInt(QStringLiteral(" 17")), 17);
    EXPECT_EQ(TParse::FormatInInt(QStringLiteral("-4")), -4);
    EXPECT_EQ(TParse::FormatInInt(QStringLiteral("4x")), 0);
    // A half goes to the even neighbour: 0.125 is 12.5 cents and gives 12, and 0.135 is 13.5 cents
    // and gives 14. Whether the field is empty depends on the amount before rounding, so 0.0049 is
    // sent as 0 while a true zero is sent as nothing.
    const struct {
        const char* amount;
        const char* cwt;
        const char* cnt;
    } out[] = {{"123.45", "12345", "123"}, {"0.125", "12", "0"}, {"0.135", "14", "0"}, {"2.5", "250", "2"},
               {"3.5", "350", "4"},        {"0", "", ""},        {"-1", "", ""},       {"0.0049", "0", "0"}};
    for (const auto& c : out) {
        // fromString returns an optional that is used here without a check, so the amounts in the
        // table have to be valid numbers.
        const Currency amount = *Currency::fromString(QString::fromLatin1(c.amount));
        EXPECT_EQ(TParse::FormatOutCWT(amount), QString::fromLatin1(c.cwt)) << c.amount;
        EXPECT_EQ(TParse::FormatOutCNT(amount), QString::fromLatin1(c.cnt)) << c.amount;
    }
    // The program's one rounding rule at the halves: the host gets the cents the screens show.
    for (const kyxtest::MoneyHalf& h : kyxtest::kMoneyHalves) {
        const Currency amount = *Currency::fromString(QString::fromLatin1(h.amount));
        // The shared table gives rounded numbers for its amounts, whereas the host formatters
        // write nothing for zero or less. This keeps the two rules apart.
        const bool sent = amount > Currency(); // zero and negative amounts travel as empty fields
        EXPECT_EQ(TParse::FormatOutCWT(amount), sent ? QString::number(h.cents) : QString()) << h.amount;
        EXPECT_EQ(TParse::FormatOutCNT(amount), sent ? QString::number(h.whole) : QString()) << h.amount;
    }
    EXPECT_EQ(TParse::FormatInCWT(QStringLiteral("12345")), *Currency::fromString(u"123.45"));
    EXPECT_EQ(TParse::FormatInCNT(QStringLiteral("12345")), *Currency::fromString(u"12345"));
    // The host's text has to be digits without a decimal point. 12.5 is not read as an amount and
    // gives zero.
    EXPECT_EQ(TParse::FormatInCWT(QStringLiteral("12.5")), Currency());
    EXPECT_EQ(TParse::FormatOutBool(true), QStringLiteral("Y"));
    EXPECT_EQ(TParse::FormatOutBool(false), QStringLiteral("N"));
}

TEST(CParseFormat, EncipheredDates)
{
    // No value and an empty value are different answers. Empty text is a date left blank and gives
    // an empty string, while text that cannot be read as a date gives nullopt. The form with
    // slashes and the plain yyyymmdd are both accepted.
    const struct {
        const char* text;
        const char* out; // nullptr: no date
    } cases[] = {{"01/02/1980", "19800102"}, {"19800102", "19800102"}, {"", ""},
                 {"13/45/1980", nullptr},    {"1980", nullptr},        {"ab/cd/efgh", nullptr}};
    for (const auto& c : cases) {
        const auto out = TParse::FormatOutEncryptedDate(QString::fromLatin1(c.text));
        if (c.out)
            EXPECT_EQ(out, QString::fromLatin1(c.out)) << c.text;
        else
            EXPECT_FALSE(out.has_value()) << c.text;
    }
    EXPECT_EQ(TParse::FormatInEncryptedDate(QStringLiteral("19800102")), QStringLiteral("01/02/1980"));
    // Reading back is less exact about this: seven digits give an empty string, the same as having
    // no date.
    EXPECT_EQ(TParse::FormatInEncryptedDate(QStringLiteral("1980010")), QString());
}

TEST(CParseFormat, SpecialCharacters)
{
    // An = followed by two hexadecimal digits is one character, so =41BC gives A and then the
    // plain BC. Anything that does not fit stays as it is: =00, digits in lower case such as =a1,
    // and an = with fewer than two characters after it. The code 80 becomes the euro sign, as in
    // Windows-1252, and not the control character U+0080.
    const struct {
        const char* in;
        QString out;
    } cases[] = {{"=24", QStringLiteral("$")},           {"=3D", QStringLiteral("=")},
                 {"=00", QStringLiteral("=00")},         {"AB=", QStringLiteral("AB=")},
                 {"A=2", QStringLiteral("A=2")},         {"=41BC", QStringLiteral("ABC")},
                 {"x=24y=3Dz", QStringLiteral("x$y=z")}, {"=a1", QStringLiteral("=a1")},
                 {"=ZZ", QStringLiteral("=ZZ")},         {"=80", QString(QChar(0x20AC))}};
    for (const auto& c : cases)
        EXPECT_EQ(TParse::ConvertSpecialChars(QString::fromLatin1(c.in)), c.out) << c.in;
}
