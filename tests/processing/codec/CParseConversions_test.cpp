// The codec's conversions one kind at a time, both ways and in both forms of fields: what each kind writes for
// the host and what it stores from the host's text. The expected texts are written by hand from the wire rules.
#include "processing/codec/CParse.h"
#include "support/QStringPrinter.h"
#include "support/TestClock.h"

#include <gtest/gtest.h>
#include <map>

using namespace kyx;

namespace
{

// A dataset row with typed fields (no enciphered ones: those have their own tests).
class TypedRow : public IRecordFields
{
public:
    // Names are kept as given, so unlike the names of a list they must match in case. Adding a
    // name twice replaces the first field.
    void add(const QString& name, TFieldKind kind, const QString& text) { m_fields[name] = {kind, text}; }
    bool isList() const override { return false; }
    bool hasField(const QString& name) const override { return m_fields.count(name) > 0; }
    // at() throws for a name that was not added, here and in text and setText. The codec therefore
    // has to ask hasField before it reads or writes a field.
    TFieldKind kind(const QString& name) const override { return m_fields.at(name).first; }
    QString text(const QString& name) const override { return m_fields.at(name).second; }
    void setText(const QString& name, const QString& text) override { m_fields.at(name).second = text; }
    QString editText(const QString& name) const override { return text(name); }
    void setEditText(const QString& name, const QString& text) override { setText(name, text); }

private:
    std::map<QString, std::pair<TFieldKind, QString>> m_fields;
};

// Builds the record text from name=value lines with a codec of its own, so no message or format is
// carried from one case to the next. The messages are handed out only when the caller passes a
// list for them.
QString buildList(std::span<const TRec> table, QStringList values, QStringList* shown = nullptr,
                  const char* dateFormat = "MM/dd/yyyy")
{
    TParse codec;
    codec.SetShortDateFormat(QString::fromLatin1(dateFormat));
    TNameValueFields fields(values);
    QString text;
    EXPECT_TRUE(codec.BuildOutgoing(fields, text, table));
    if (shown)
        *shown = codec.Messages();
    return text;
}

} // namespace

TEST(CParseConversions, EachKindWritesItsHostFormFromAListAndFromARow)
{
    // Each row gives the same conversion two sources, and the results may differ. A flag from a
    // list is copied as it stands, so 1 stays 1, while a row turns 1 or TRUE into Y and anything
    // else here into N. Whole units round a half to the even neighbour: 12.5 gives 12 and 13.5
    // gives 14.
    const struct {
        const char* what;
        TConvertType type;
        const char* listValue;
        const char* listOut;
        TFieldKind rowKind;
        const char* rowValue;
        const char* rowOut;
    } cases[] = {
        {"plain text is trimmed", ctNone, " AB C ", "AB C", TFieldKind::Text, " AB C ", "AB C"},
        {"message text", ctMsg, "A=24", "A=24", TFieldKind::Text, "A=24", "A=24"},
        {"memo keeps blanks", ctMemo, " M ", " M ", TFieldKind::Memo, " M ", " M "},
        {"flag from a list as it is, from a row as Y", ctBoolean, "1", "1", TFieldKind::Text, "1", "Y"},
        {"flag true in any case", ctBoolean, "true", "true", TFieldKind::Text, "TRUE", "Y"},
        {"flag otherwise N", ctBoolean, "0", "0", TFieldKind::Text, "x", "N"},
        {"empty flag of a row is N", ctBoolean, "", "", TFieldKind::Text, "", "N"},
        {"date", ctDate, "1/5/2025", "20250105", TFieldKind::Date, "2025-01-05", "20250105"},
        {"stored date with a time", ctDate, "01/05/2025", "20250105", TFieldKind::Date, "2025-01-05T10:00:00",
         "20250105"},
        {"integer", ctInt, " 42 ", "42", TFieldKind::Integer, "42", "42"},
        {"zero integer is empty", ctInt, "0", "", TFieldKind::Integer, "0", ""},
        {"cents", ctCWT, "12.34", "1234", TFieldKind::Money, "12.34", "1234"},
        {"whole units", ctCNT, "12.5", "12", TFieldKind::Money, "13.5", "14"},
        {"zero amount is empty", ctCWT, "0", "", TFieldKind::Money, "0.00", ""},
        {"enciphered text", ctENC, "C123", "C123", TFieldKind::Text, "C123", "C123"},
        {"enciphered date", ctEncDate, "01/02/1980", "19800102", TFieldKind::Text, "01/02/1980", "19800102"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The second entry keeps an empty first field visible. Empty fields at the end of a record
        // are not written, so a lone zero integer would give just %, whereas here it gives $E%.
        const TRec table[] = {{1, 1, 0, "F", c.type}, {1, 2, 0, "End", ctNone}};
        const QString tail = QStringLiteral("$E%");
        EXPECT_EQ(buildList(table, {QStringLiteral("F=") + QString::fromLatin1(c.listValue), "End=E"}),
                  QString::fromLatin1(c.listOut) + tail);
        TypedRow row;
        row.add("F", c.rowKind, QString::fromLatin1(c.rowValue));
        row.add("End", TFieldKind::Text, "E");
        TParse codec;
        QString text;
        ASSERT_TRUE(codec.BuildOutgoing(row, text, table));
        EXPECT_EQ(text, QString::fromLatin1(c.rowOut) + tail);
        EXPECT_TRUE(codec.Messages().isEmpty());
    }
}

TEST(CParseConversions, AListDateFollowsTheWorkstationsShortDateFormat)
{
    // Years of two digits are placed by the current date, so the clock is fixed in 2031. With it
    // 36 becomes 2036, five years ahead, and 37 becomes 1937. Under the real clock these two rows
    // would change their meaning as time passes.
    const kyxtest::FixedClock clock(QDateTime(QDate(2031, 6, 17), QTime(9, 0)));
    const struct {
        const char* format;
        const char* value;
        const char* out; // nullptr: refused as no date
    } cases[] = {
        {"MM/dd/yyyy", "01/05/2025", "20250105"}, {"dd.MM.yyyy", "05.01.2025", "20250105"},
        {"yyyy-MM-dd", "2025-1-5", "20250105"},   {"MM/dd/yyyy", " 1/5/2025 ", "20250105"},
        {"MM/dd/yyyy", "01/05/36", "20360105"}, // five years ahead of the clock: this century
        {"MM/dd/yyyy", "01/05/37", "19370105"}, // further ahead: the last one
        {"MM/dd/yyyy", "01/05/20251", nullptr},   {"MM/dd/yyyy", "01//05/2025", nullptr},
        {"MM/dd/yyyy", "01/05", nullptr},         {"MM/dd/yyyy", "01/05/", nullptr},
        {"MM/dd/yyyy", "01/05/2025/", nullptr},   {"MM/dd/yyyy", "02/30/2025", nullptr},
        {"MM/dd/yyyy", "0A/05/2025", nullptr},    {"MM/dd", "01/05/2025", nullptr},
    };
    const TRec table[] = {{1, 1, 0, "D", ctDate}, {1, 2, 0, "End", ctNone}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.format) + " " + c.value);
        QStringList shown;
        const QString text =
            buildList(table, {QStringLiteral("D=") + QString::fromLatin1(c.value), "End=E"}, &shown, c.format);
        if (c.out) {
            EXPECT_EQ(text, QString::fromLatin1(c.out) + QStringLiteral("$E%"));
            EXPECT_TRUE(shown.isEmpty());
        } else {
            // A refused date leaves its field empty but does not refuse the record: buildList has
            // already checked that BuildOutgoing returned true. The user learns of it only through
            // the message, whose text is compared in full, with the carriage return after the
            // colon.
            EXPECT_EQ(text, QStringLiteral("$E%"));
            EXPECT_EQ(shown, QStringList{QStringLiteral("FieldName:D; FieldText:\r'%1' is not a valid date")
                                             .arg(QString::fromLatin1(c.value))});
        }
    }
}

TEST(CParseConversions, ALongValueIsSpreadOverItsEntriesAndGathered)
{
    // The third number is the length of a piece. AB CDEFG has eight characters, so it is cut into
    // AB_, CDE and FG, with the blank written as an underscore. The fourth entry finds nothing
    // left, and this is where list and row differ.
    const TRec table[] = {{1, 1, 3, "L", ctConcat},
                          {1, 2, 3, "L", ctConcat},
                          {1, 3, 3, "L", ctConcat},
                          {1, 4, 3, "L", ctConcat},
                          {1, 5, 0, "End", ctNone}};
    // A list starts over once the value is used up; a row writes nothing more.
    EXPECT_EQ(buildList(table, {"L=AB CDEFG", "End=E"}), QStringLiteral("AB_$CDE$FG$AB_$E%"));
    TypedRow row;
    row.add("L", TFieldKind::Text, "AB CDEFG");
    row.add("End", TFieldKind::Text, "E");
    TParse codec;
    QString text;
    ASSERT_TRUE(codec.BuildOutgoing(row, text, table));
    EXPECT_EQ(text, QStringLiteral("AB_$CDE$FG$$E%"));
    // Coming back, the pieces are joined and the blanks restored.
    QStringList list{"L=old"};
    TNameValueFields fields(list);
    // This is the text the row wrote, whose fourth piece is empty. The text of the list would
    // deliver the first piece a second time.
    TParse().ParseIncoming(fields, QStringLiteral("AB_$CDE$FG$$E%"), table);
    EXPECT_EQ(fields.text(QStringLiteral("L")), QStringLiteral("AB CDEFG"));
    EXPECT_EQ(fields.text(QStringLiteral("End")), QStringLiteral("E"));
}

TEST(CParseConversions, EachKindStoresTheHostsTextInAList)
{
    // Text that does not fit its kind is not reported here but replaced: 4x is stored as the
    // integer 0, and a date of zeros removes the name. Amounts come back with two decimals, so
    // 1234 cents are 12.34 and 12 units are 12.00.
    const struct {
        const char* what;
        TConvertType type;
        const char* wire;
        const char* stored; // nullptr: the name is removed
    } cases[] = {
        {"plain text", ctNone, "AB", "AB"},
        {"flag as it came", ctBoolean, "Y", "Y"},
        {"memo", ctMemo, "M", "M"},
        {"message with escapes", ctMsg, "A=24", "A$"},
        {"date", ctDate, "20250105", "01/05/2025"},
        {"zero date", ctDate, "00000000", nullptr},
        {"integer", ctInt, "0042", "42"},
        {"no integer", ctInt, "4x", "0"},
        {"cents", ctCWT, "1234", "12.34"},
        {"units", ctCNT, "12", "12.00"},
        {"enciphered text", ctENC, "C1", "C1"},
        {"enciphered date", ctEncDate, "19800102", "01/02/1980"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const TRec table[] = {{1, 1, 0, "F", c.type}, {1, 2, 0, "End", ctNone}};
        // The old value tells the outcomes apart: a field that was skipped would still read old,
        // while a zero date must take the whole line away.
        QStringList list{"F=old"};
        TNameValueFields fields(list);
        // A codec with nothing set uses month/day/year and a decimal point, which the stored
        // column relies on.
        TParse().ParseIncoming(fields, QString::fromLatin1(c.wire) + QStringLiteral("$E%"), table);
        if (c.stored)
            EXPECT_EQ(list, (QStringList{QStringLiteral("F=") + QString::fromLatin1(c.stored), "End=E"}));
        else
            EXPECT_EQ(list, QStringList{"End=E"});
    }
}
