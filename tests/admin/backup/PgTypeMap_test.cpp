// The one map from the dataset layer's field types to server columns and COPY values: money stays exact to the
// ten-thousandth, text that COPY would misread is escaped, and a value its type cannot carry is refused.
#include "admin/backup/PgTypeMap.h"

#include <gtest/gtest.h>
#include <limits>

using namespace kyx::db;

// Each raw value counts ten-thousandths, so 355000 reads 35.5000, with four decimals even for
// zero.
TEST(PgTypeMap, MoneyIsTheExactDecimalOfItsTenThousandths)
{
    // -5 has a whole part of 0, which carries no sign, so the minus must come from the raw value.
    // The smallest qint64 has no positive counterpart, so negating it in 64 bits would overflow.
    const struct {
        qint64 raw;
        const char* text;
    } cases[] = {
        {0, "0.0000"},
        {355000, "35.5000"},
        {-5, "-0.0005"},
        {-10000, "-1.0000"},
        {std::numeric_limits<qint64>::max(), "922337203685477.5807"},
        {std::numeric_limits<qint64>::min(), "-922337203685477.5808"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PgMoneyText(c.raw).toStdString(), c.text) << c.raw;
}

// The size matters for ftString, where 30 gives varchar(30); the memo's 240 leaves no trace in its
// text column. Currency and BCD share numeric(19,4), which keeps the ten-thousandths.
TEST(PgTypeMap, ColumnTypesFollowTheFieldTypes)
{
    const struct {
        FieldDef field;
        const char* column;
    } cases[] = {
        {{QStringLiteral("a"), ftString, 30}, "varchar(30)"}, {{QStringLiteral("a"), ftMemo, 240}, "text"},
        {{QStringLiteral("a"), ftWord, 0}, "integer"},         {{QStringLiteral("a"), ftSmallint, 0}, "smallint"},
        {{QStringLiteral("a"), ftCurrency, 0}, "numeric(19,4)"}, {{QStringLiteral("a"), ftBCD, 4}, "numeric(19,4)"},
        {{QStringLiteral("a"), ftDateTime, 0}, "timestamp"},     {{QStringLiteral("a"), ftGraphic, 0}, "bytea"},
        {{QStringLiteral("a"), ftBoolean, 0}, "boolean"},        {{QStringLiteral("a"), ftUnknown, 0}, "text"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PgColumnType(c.field).toStdString(), c.column) << FieldTypeName(c.field.DataType).toStdString();
}

TEST(PgTypeMap, CopyValuesAreEscapedAndRefusedWhenTheTypeCannotCarryThem)
{
    // A null becomes \N, so a text that really holds \N gets its backslash doubled to stay text.
    // The blob's doubled backslash is halved by COPY, leaving \x00ff for bytea to read as hex.
    // Seventeen digits bring a double back exactly.
    const struct {
        FieldType type;
        QVariant value;
        bool carried;
        QByteArray line;
    } cases[] = {
        {ftString, QVariant(), true, "\\N"},
        {ftMemo, QStringLiteral("a\tb\nc\\d\re"), true, "a\\tb\\nc\\\\d\\re"},
        {ftString, QStringLiteral("\\N"), true, "\\\\N"},
        {ftCurrency, QVariant(qlonglong(-12345)), true, "-1.2345"},
        {ftCurrency, QStringLiteral("12.00"), false, ""},
        {ftBoolean, QVariant(qlonglong(1)), true, "t"},
        {ftBoolean, QStringLiteral("yes"), false, ""},
        {ftBlob, QVariant(QByteArray("\x00\xff", 2)), true, "\\\\x00ff"},
        {ftFloat, QVariant(0.1), true, "0.10000000000000001"},
    };
    for (const auto& c : cases) {
        // The call appends, so each case needs an empty buffer of its own.
        QByteArray line;
        EXPECT_EQ(AppendPgCopyValue(line, c.type, c.value), c.carried) << c.line.constData();
        // Checked for refused values too: they must leave nothing in the line.
        EXPECT_EQ(line, c.line);
    }
}
