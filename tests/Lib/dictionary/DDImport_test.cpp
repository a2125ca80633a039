// The CSV import into a table: which rows are stored and which are reported, in the order of the file's lines,
// whether the rows go one a statement (the embedded files) or several a statement (the database server).
#include "Lib/dictionary/DDImport.h"
#include "StatementRows.h"
#include "platform/db/DbError.h"
#include "platform/db/Schema.h"
#include "platform/db/Session.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "platform/db/pg/PgEngine.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace kyx::db;

namespace
{

constexpr int kLines = 1200; // more than one statement's worth of rows on the server

class DDImportTest : public ::testing::Test
{
protected:
    kyxtest::ScratchDir dir;
    Session session;

    void SetUp() override
    {
        session.OpenDatabase(Session::dbData, dir.path());
        CreateTable(session, Session::dbData, QStringLiteral("Zip"),
                    {FieldDef{QStringLiteral("Id"), ftInteger, 0, true},
                     FieldDef{QStringLiteral("Code"), ftString, 5, false},
                     FieldDef{QStringLiteral("City"), ftString, 10, false}},
                    {IndexDef{{}, QStringLiteral("Id"), ixPrimary}});
    }

    // Lines 2 .. kLines + 1 of a file: ids 1.., with the faults placed at the given data rows.
    static TDDCsvFile File(int repeatedIdAt, int tooLongAt, int brokenAt)
    {
        TDDCsvFile csv;
        csv.Header = {QStringLiteral("Id"), QStringLiteral("Code"), QStringLiteral("City")};
        for (int row = 1; row <= kLines; ++row) {
            TDDCsvLine line;
            line.LineNumber = row + 1;
            const int id = row == repeatedIdAt ? 10 : row;
            line.Values = {QString::number(id), QStringLiteral("%1").arg(row, 5, 10, QLatin1Char('0')),
                           row == tooLongAt ? QStringLiteral("FAR TOO LONG A CITY") : QStringLiteral("CITY")};
            if (row == brokenAt)
                line.Error = QStringLiteral("an unclosed quote");
            csv.Rows.push_back(line);
        }
        return csv;
    }

    qint64 Count(const QString& where = {})
    {
        Statement s(session, QStringLiteral("SELECT count(*) FROM %1.\"Zip\" %2")
                                 .arg(QuoteIdent(session.Schema(Session::dbData)), where));
        return s.Step() ? s.ColumnInt64(0) : -1;
    }

    quint64 RoundTrips() const
    {
        const auto* server = dynamic_cast<const PgEngine*>(&session.GetEngine());
        return server ? server->RoundTrips() : 0;
    }
};

TEST_F(DDImportTest, EveryRowIsStoredAndEachRefusedRowIsReportedInTheOrderOfItsLine)
{
    // The repeated id sits among rows still waiting to be stored when the too-long value is found.
    const TDDCsvFile csv = File(650, 700, 900);
    const quint64 before = RoundTrips();
    Transaction tx(session); // as every caller imports
    const TDDImportResult result = DDImportCsvIntoTable(session, Session::dbData, QStringLiteral("Zip"), csv,
                                                        QStringLiteral("zip.csv"), false);
    tx.Commit();
    const quint64 trips = RoundTrips() - before;

    EXPECT_EQ(result.Stored, kLines - 3);
    ASSERT_EQ(result.Errors.size(), 3) << result.Errors.join(u'|').toStdString();
    EXPECT_TRUE(result.Errors[0].startsWith(QStringLiteral("Error saving record: 10\n00650\nCITY\n(line 651:")))
        << result.Errors[0].toStdString();
    EXPECT_TRUE(result.Errors[1].contains(QStringLiteral("(line 701:"))) << result.Errors[1].toStdString();
    EXPECT_TRUE(result.Errors[2].contains(QStringLiteral("(line 901: an unclosed quote)")))
        << result.Errors[2].toStdString();
    EXPECT_EQ(Count(), kLines - 3);
    // The rows beside a refused one are stored, each once, and the first row of an id keeps it.
    EXPECT_EQ(Count(QStringLiteral("WHERE \"Id\" IN (10, 649, 651, 699, 701, 899, 901, 1200)")), 8);
    EXPECT_EQ(Count(QStringLiteral("WHERE \"Id\" IN (650, 700, 900)")), 0);
    EXPECT_EQ(Count(QStringLiteral("WHERE \"Code\" = '00010'")), 1);
    EXPECT_EQ(Count(QStringLiteral("WHERE \"Code\" = '00650'")), 0);
    // On the server the rows travel several a statement (one a row took over 1,200 round trips); only the
    // statement of the refused row is sent again a row at a time.
    if (trips > 0) {
        EXPECT_LT(trips, 300u);
    }
}

TEST_F(DDImportTest, AStrictImportStopsAtTheFirstRefusedLineWhereverItsRowWaited)
{
    const struct {
        int repeatedIdAt, tooLongAt;
        const char* line;
    } cases[] = {{650, 0, "line 651"}, {0, 700, "line 701"}, {650, 700, "line 651"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        Transaction tx(session);
        try {
            DDImportCsvIntoTable(session, Session::dbData, QStringLiteral("Zip"), File(c.repeatedIdAt, c.tooLongAt, 0),
                                 QStringLiteral("zip.csv"), true);
            ADD_FAILURE() << "the import went through";
        } catch (const DbError& e) {
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("zip.csv ") + QLatin1String(c.line) + u':'))
                << e.message().toStdString();
        }
    }
}

} // namespace
