// A parse compares each answered value with the field's own before writing it; the comparison made on stored
// numbers and dates must agree with comparing canonical texts, or unchanged fields get marked changed (or
// changed ones are missed).
#include "platform/db/Schema.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"
#include "processing/codec/CParse.h"
#include "processing/codec/DatasetFields.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <limits>

using namespace kyx;

// Both tests append one row to a scratch table, push values through its fields and cancel the row
// at the end. The first takes canonicalText as the reference and requires holdsCanonical to give
// the same verdict for a list of candidate texts. The second drives TParse in both directions,
// building host records from stored dates and then parsing records back into the row.
TEST(DatasetCanonical, StoredComparisonAgreesWithCanonicalText)
{
    QTemporaryDir dir;
    db::Session session;
    session.OpenDatabase(db::Session::dbCompany, dir.path());
    db::CreateTable(session, db::Session::dbCompany, QStringLiteral("Canon.db"),
                    {{QStringLiteral("Id"), db::ftInteger, 0, false},
                     {QStringLiteral("Count"), db::ftInteger, 0, false},
                     {QStringLiteral("Fee"), db::ftCurrency, 0, false},
                     {QStringLiteral("Issued"), db::ftDate, 0, false}},
                    {{QString(), QStringLiteral("Id"), db::ixPrimary | db::ixUnique}});
    db::Table table(&session, db::Session::dbCompany, QStringLiteral("Canon.db"));
    table.Open();
    table.Append();
    db::Field& count = *table.FieldByName(QStringLiteral("Count"));
    db::Field& fee = *table.FieldByName(QStringLiteral("Fee"));
    db::Field& issued = *table.FieldByName(QStringLiteral("Issued"));
    // Several candidates spell one value differently, such as 42, +42 and 42 with a trailing
    // space. A field has one canonical text, so at most one of them may match, although all
    // convert to the same number.
    const QStringList texts = {QString(), QStringLiteral("0"), QStringLiteral("-0"), QStringLiteral("42"),
                               QStringLiteral("+42"), QStringLiteral("42 "), QStringLiteral("-42"),
                               QStringLiteral("12.5"), QStringLiteral("12.50"), QStringLiteral("012.5"),
                               QStringLiteral("-1.5"), QStringLiteral("0.0001"), QStringLiteral("2025-03-15"),
                               QStringLiteral("2025-3-15"), QStringLiteral("2025-03-15T00:00:00")};
    // The expected verdict is computed from canonicalText, so this checks agreement and not which
    // spelling is canonical. The stored argument only labels a failure.
    const auto check = [&](db::Field& field, const char* stored) {
        for (const QString& text : texts) {
            const bool same = TDatasetFields::canonicalText(field) == text;
            EXPECT_EQ(TDatasetFields::holdsCanonical(field, TDatasetFields::kindOf(field), text), same)
                << field.FieldName().toStdString() << " holding " << stored << " against '" << text.toStdString()
                << "'";
        }
    };
    // The null checks must run before any setter, while the appended row's fields still hold no
    // value.
    check(count, "null");
    check(fee, "null");
    check(issued, "null");
    // The 32-bit limits equal none of the candidates, so they test mismatches at the ends of the
    // range.
    for (const qint64 n : {qint64(0), qint64(42), qint64(-42), qint64(std::numeric_limits<qint32>::min()),
                           qint64(std::numeric_limits<qint32>::max())}) {
        count.SetAsLargeInt(n);
        check(count, QByteArray::number(n).constData());
    }
    // Raw values count ten-thousandths: 125000 is 12.5, -15000 is -1.5 and 1 is 0.0001, each among
    // the candidates, while 10 is 0.001 and is not.
    for (const qint64 raw : {qint64(0), qint64(125000), qint64(-15000), qint64(1), qint64(420000), qint64(10),
                             std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max()}) {
        fee.SetAsCurrency(Currency::fromRaw(raw));
        check(fee, QByteArray::number(raw).constData());
    }
    issued.SetAsDate(QDate(2025, 3, 15));
    check(issued, "2025-03-15");
    table.Cancel();
}

// Stored dates travel as "yyyymmdd" and come back into the field; the host's zero date clears it.
TEST(DatasetCanonical, DateFieldsTravelAsHostDates)
{
    QTemporaryDir dir;
    db::Session session;
    session.OpenDatabase(db::Session::dbCompany, dir.path());
    db::CreateTable(session, db::Session::dbCompany, QStringLiteral("Dates.db"),
                    {{QStringLiteral("Id"), db::ftInteger, 0, false},
                     {QStringLiteral("Issued"), db::ftDate, 0, false},
                     {QStringLiteral("Note"), db::ftString, 10, false}},
                    {{QString(), QStringLiteral("Id"), db::ixPrimary | db::ixUnique}});
    db::Table table(&session, db::Session::dbCompany, QStringLiteral("Dates.db"));
    table.Open();
    table.Append();
    TDatasetFields row(table);
    const TRec layout[] = {{1, 1, 0, "Issued", ctDate}, {1, 2, 0, "Note", ctNone}};
    TParse codec;
    struct Case {
        QDate stored;
        const char* record;
    };
    // Year 1 must keep its leading zeros, giving 00010101. A null date gives no characters, yet
    // its $ stays, which keeps Note in second place.
    for (const Case& c : {Case{QDate(2025, 3, 15), "20250315$N%"}, Case{QDate(1, 1, 1), "00010101$N%"},
                          Case{QDate(9999, 12, 31), "99991231$N%"}, Case{QDate(), "$N%"}}) {
        table.FieldByName(QStringLiteral("Issued"))->SetAsDate(c.stored);
        table.FieldByName(QStringLiteral("Note"))->SetAsString(QStringLiteral("N"));
        QString text;
        ASSERT_TRUE(codec.BuildOutgoing(row, text, layout));
        EXPECT_EQ(text, QLatin1String(c.record)) << c.stored.toString(Qt::ISODate).toStdString();
    }
    codec.ParseIncoming(row, QStringLiteral("19991231$N%"), layout);
    EXPECT_EQ(row.text(QStringLiteral("Issued")), QStringLiteral("1999-12-31"));
    // The previous parse left 1999-12-31 in the field, so a null here proves that the zeros
    // cleared it. Run first, this step would start from the null date of the loop's last case.
    codec.ParseIncoming(row, QStringLiteral("00000000$N%"), layout);
    EXPECT_TRUE(table.FieldByName(QStringLiteral("Issued"))->IsNull());
    table.Cancel();
}
