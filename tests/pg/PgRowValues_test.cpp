// A server row copied into a record holds the values the statement's columns give, of the same types, for every
// kind of column a table of the layer has and the edge values each can hold: a list's rows are read into records
// and shown from them, and a record that differed from the column would show another value than the one stored.
#include "platform/db/RowBlob.h"
#include "platform/db/Schema.h"
#include "platform/db/Session.h"
#include "platform/db/Statement.h"
#include "platform/db/pg/PgEngine.h"
#include "support/PgTestCluster.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kyx::db;

namespace
{

// The order here is the order of each case's lists and of the insert's placeholders, so a new
// column needs a value in both lists of each case and one more placeholder.
const FieldDefList kKinds = {
    {QStringLiteral("Id"), ftInteger, 0, true},     {QStringLiteral("Name"), ftString, 12, false},
    {QStringLiteral("Notes"), ftMemo, 0, false},    {QStringLiteral("Price"), ftCurrency, 0, false},
    {QStringLiteral("Paid"), ftBoolean, 0, false},  {QStringLiteral("Rate"), ftFloat, 0, false},
    {QStringLiteral("Sold"), ftDate, 0, false},     {QStringLiteral("At"), ftTime, 0, false},
    {QStringLiteral("Posted"), ftDateTime, 0, false}, {QStringLiteral("Scan"), ftBlob, 0, false},
};

// One row of the table: a value for each column, as the layer stores it, and as it is read back.
struct RowCase {
    const char* name;
    QList<QVariant> stored;
    // Types count here as well as values: false goes in as a bool and is expected as qlonglong(0),
    // and "10:20:30.500" comes back without its trailing zeros as "10:20:30.5".
    QList<QVariant> read;
};

// The later tests lean on these rows: one reads the row whose Id is 3, another sums the four
// prices, so changing a row here changes what they expect.
QList<RowCase> Cases()
{
    // An untyped QVariant: the type comparison then requires that a null read back carries no
    // column type either.
    const QVariant null;
    const QString wide = QStringLiteral("W").repeated(12);
    // The blob's length of 4 is spelled out because its first byte is zero, where a length taken
    // from the literal would stop; the bytes are 00, ff, a backslash and x.
    return {
        {"every column null", {1, null, null, null, null, null, null, null, null, null},
         {qlonglong(1), null, null, null, null, null, null, null, null, null}},
        {"empty text and zero values",
         {2, QString(QLatin1String("")), QString(QLatin1String("")), qlonglong(0), false, 0.0, null, null, null,
          QByteArray("")},
         {qlonglong(2), QString(QLatin1String("")), QString(QLatin1String("")), qlonglong(0), qlonglong(0), 0.0,
          null, null, null, QByteArray("")}},
        {"text to its width, money, true, a date and a time of day",
         {3, wide, QStringLiteral("line one\nline two"), qlonglong(1234567890123), true, 0.1,
          QStringLiteral("2025-01-15"), QStringLiteral("10:20:30.500"), QStringLiteral("2025-01-15T10:20:30.500"),
          QByteArray("\x00\xff\\x", 4)},
         {qlonglong(3), wide, QStringLiteral("line one\nline two"), qlonglong(1234567890123), qlonglong(1), 0.1,
          QStringLiteral("2025-01-15"), QStringLiteral("10:20:30.5"), QStringLiteral("2025-01-15T10:20:30.5"),
          QByteArray("\x00\xff\\x", 4)}},
        {"text beyond ASCII, negative money, the largest integer",
         {qlonglong(9223372036854775807LL), QStringLiteral("Mu\u00f1oz \u20ac"), QStringLiteral("caf\u00e9 "),
          qlonglong(-50000), false, -1.5e300, QStringLiteral("1899-12-30"), QStringLiteral("00:00:00"),
          QStringLiteral("2000-02-29T23:59:59.999"), null},
         {qlonglong(9223372036854775807LL), QStringLiteral("Mu\u00f1oz \u20ac"), QStringLiteral("caf\u00e9 "),
          qlonglong(-50000), qlonglong(0), -1.5e300, QStringLiteral("1899-12-30"), QStringLiteral("00:00:00"),
          QStringLiteral("2000-02-29T23:59:59.999"), null}},
    };
}

class PgRowValuesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString why;
        cluster = kyxtest::PgTestCluster::Shared(&why);
        // A skip in SetUp returns at once and keeps the test body from running, so nothing below
        // or in the tests meets a null cluster.
        if (!cluster)
            GTEST_SKIP() << why.toStdString();
        ASSERT_TRUE(cluster->CreateDatabase(QStringLiteral("rowvalues")));
        session = std::make_unique<Session>(
            std::make_unique<PgEngine>(cluster->Options(QStringLiteral("rowvalues"))));
        QDir(root.path()).mkpath(QStringLiteral("DATA"));
        session->OpenDatabase(Session::dbData, root.filePath(QStringLiteral("DATA")));
        // All the tests of this fixture name the same database, so rows left by an earlier one
        // would collide with the Ids inserted below.
        session->ExecSQL(QStringLiteral("drop table if exists Kinds"), {}, Session::dbData);
        CreateTable(*session, Session::dbData, QStringLiteral("Kinds.db"), kKinds,
                    {{QString(), QStringLiteral("Id"), ixPrimary | ixUnique}});
        for (const RowCase& c : Cases())
            session->ExecSQL(QStringLiteral("insert into Kinds.db values (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)"),
                             c.stored, Session::dbData);
    }

    // The tests build Statement directly with the text this returns, while ExecSQL above is given
    // the layer's own SQL.
    QString Sql(const QString& sql) const { return session->Translate(sql, Session::dbData).Sql; }

    kyxtest::PgTestCluster* cluster = nullptr;
    QTemporaryDir root;
    // Declared after root so that it is destroyed first, before the temporary directory it has
    // opened is removed.
    std::unique_ptr<Session> session;
};

} // namespace

TEST_F(PgRowValuesTest, ARecordHoldsWhatEachColumnGives)
{
    for (const RowCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        // "*" also brings the server's row id, which the layer's columns leave out.
        Statement read(*session, Sql(QStringLiteral("select * from Kinds.db where Id = ?1")));
        read.Bind(1, c.stored.first());
        ASSERT_TRUE(read.Step());
        ASSERT_EQ(read.ColumnCount(), int(kKinds.size()));
        const RowBlob row = RowBlob::FromStatement(read, 0, read.ColumnCount());
        QList<QVariant> columns;
        for (int i = 0; i < read.ColumnCount(); ++i)
            columns << read.Column(i);
        // Compared before the expected values, so a failure here points to the copying from the
        // statement, and one only below to what the column itself gave.
        EXPECT_EQ(row, RowBlob::FromValues(columns)); // the same bytes as the columns' values give
        const QList<QVariant> values = row.Values();
        // Fatal on a mismatch, since the loop indexes both lists by the same position.
        ASSERT_EQ(values.size(), c.read.size());
        for (qsizetype i = 0; i < values.size(); ++i) {
            SCOPED_TRACE(kKinds[i].Name.toStdString());
            // Checked apart from the value because QVariant's equality converts between numbers:
            // true and qlonglong(1) compare equal.
            EXPECT_EQ(values[i].typeId(), c.read[i].typeId());
            EXPECT_EQ(values[i].isNull(), c.read[i].isNull());
            EXPECT_EQ(values[i], c.read[i]);
        }
    }
}

// Each entry of the map names the statement column for that place in the record, and -1 leaves the
// place absent: place 0 takes column 3, Posted, and place 2 takes column 1, Name. Id, column 0, is
// not taken at all.
TEST_F(PgRowValuesTest, ARecordOfSomeColumnsHoldsThoseInItsOwnOrder)
{
    Statement read(*session, Sql(QStringLiteral("select Id, Name, Price, Posted from Kinds.db where Id = 3")));
    ASSERT_TRUE(read.Step());
    // Record columns: Posted, nothing, Name, Price, nothing.
    const RowBlob row = RowBlob::FromStatement(read, std::vector<int>{3, -1, 1, 2, -1});
    ASSERT_EQ(row.Count(), 5);
    EXPECT_EQ(row.Value(0), QVariant(QStringLiteral("2025-01-15T10:20:30.5")));
    EXPECT_TRUE(row.IsAbsent(1));
    EXPECT_EQ(row.Value(2), QVariant(QStringLiteral("WWWWWWWWWWWW")));
    EXPECT_EQ(row.Value(3), QVariant(qlonglong(1234567890123)));
    EXPECT_TRUE(row.IsAbsent(4));
    // A place filled from a column is neither absent nor null.
    EXPECT_FALSE(row.IsNull(3));
}

// Expressions bring the server's other types: a sum of integers is a whole numeric, an average a fractional one.
TEST_F(PgRowValuesTest, AnExpressionsValueIsHeldAsTheColumnGivesIt)
{
    Statement read(*session, Sql(QStringLiteral("select sum(Price), avg(Price), count(*), max(Id) > 2, "
                                                "cast(1.5 as real), cast(null as numeric) from Kinds.db")));
    ASSERT_TRUE(read.Step());
    const RowBlob row = RowBlob::FromStatement(read, 0, read.ColumnCount());
    // The prices are null, 0, 1234567890123 and -50000. The sum is 1234567840123; the average
    // divides by 3, as the null is not counted, giving about 411522613374.33, while count(*) takes
    // all 4 rows.
    const QList<QVariant> expected = {qlonglong(1234567890123 - 50000), (1234567890123.0 - 50000) / 3, qlonglong(4),
                                      qlonglong(1), 1.5, QVariant()};
    ASSERT_EQ(row.Count(), int(expected.size()));
    for (qsizetype i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(row.Value(int(i)).typeId(), expected[i].typeId());
        EXPECT_EQ(row.Value(int(i)), read.Column(int(i)));
    }
    EXPECT_EQ(row.Value(0), expected[0]);
    // Doubles of this size lie about 0.00006 apart, so the tolerance allows for rounding between
    // the server's average and the division done here.
    EXPECT_NEAR(row.Value(1).toDouble(), expected[1].toDouble(), 1e-3);
    EXPECT_EQ(row.Value(2), expected[2]);
    EXPECT_EQ(row.Value(3), expected[3]);
    EXPECT_EQ(row.Value(4), expected[4]);
    EXPECT_TRUE(row.IsNull(5));
}
