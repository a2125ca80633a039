// The shipped make, body and fuel tables translate what the VIN decoder gives for real vehicles.
#include "platform/vindecoder/VinDecoderLibrary.h"

#include "VinFakes.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace
{

// The rows of a shipped seed file, as column -> value.
QList<QHash<QString, QString>> Seed(const QString& name)
{
    QFile file(QDir(kyxtest::programDir()).filePath(QStringLiteral("reference/") + name));
    // An ASSERT cannot be used in a function that returns a value. If the file does not open, the
    // failure is recorded, the text is empty and the caller gets no rows.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    QList<QHash<QString, QString>> rows;
    if (lines.isEmpty())
        return rows;
    const QStringList header = lines.first().split(u',');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        // Cells are cut at every comma and quotes are simply removed, so the seed files must not
        // hold a comma inside a quoted cell. A row shorter than the header gives empty text for
        // its missing columns.
        QStringList cells = lines.at(i).split(u',');
        QHash<QString, QString> row;
        for (qsizetype c = 0; c < header.size(); ++c)
            row.insert(header.at(c), cells.value(c).remove(u'"'));
        rows << row;
    }
    return rows;
}

// Values are compared exactly, letter case included. Without a filter column all rows are
// considered.
int Count(const QList<QHash<QString, QString>>& rows, const QString& column, const QString& value,
          const QString& filterColumn = {}, const QString& filterValue = {})
{
    int n = 0;
    for (const auto& row : rows)
        if (row.value(column) == value && (filterColumn.isEmpty() || row.value(filterColumn) == filterValue))
            ++n;
    return n;
}

} // namespace

TEST(ShippedVinTables, TranslateTheDecodersCodesForRealVehicles)
{
    using namespace kyx::vin;
    const auto makes = Seed(QStringLiteral("Make.csv"));
    const auto bodies = Seed(QStringLiteral("Body.csv"));
    const auto lookup = Seed(QStringLiteral("Lookup.csv"));
    VinDecoderLibrary library(vintest::VpicFile());
    for (const char* vin : {"4T1BF1FK2CU500000", "1HGCM82633A004352", "1FTFW1ET9DFC10312", "1HD1FCW106Y600000",
                            "3FADP4BJ5BM113913", "1G1ZT53826F109149", "1GNEK13ZX3R298984", "JH4KA7561PC008269"}) {
        SCOPED_TRACE(vin);
        TInBuf in;
        in.fill(' ');
        // The VIN goes to bytes 8 to 24. The type, make and year before it stay blank, so the
        // decoder has only the VIN to work from.
        std::copy(vin, vin + 17, in.begin() + 8);
        TOutBuf out;
        library.microvin(in, out, 'B');
        const QString make = QString::fromLatin1(out.data() + 1, 5).trimmed();
        // Exactly one row is wanted: none would leave the code untranslated, and two would make
        // the translation ambiguous.
        EXPECT_EQ(Count(makes, QStringLiteral("PolkMakeCode"), make), 1) << make.toStdString();
        const char type = out[0];
        // The place of the body code depends on the type: 90 for a passenger car, 64 for a truck
        // and 80 for the rest.
        const int bodyAt = type == 'P' ? 90 : type == 'T' ? 64 : 80;
        const QString body = QString::fromLatin1(out.data() + bodyAt, 2).trimmed();
        // A blank code has nothing to translate, so it is passed over.
        if (!body.isEmpty()) {
            EXPECT_EQ(Count(bodies, QStringLiteral("PolkBodyCode"), body), 1) << body.toStdString();
        }
        // The fuel is a single byte, at 98 or 74. Other types leave it empty here and skip the
        // check.
        const QString fuel = type == 'P' ? QString(QLatin1Char(out[98])).trimmed()
                             : type == 'T' ? QString(QLatin1Char(out[74])).trimmed()
                                           : QString();
        if (!fuel.isEmpty()) {
            // The Lookup table holds several lists, so the count is limited to the POLKMOTIVE
            // rows. The decoder's code stands in their Description column.
            EXPECT_EQ(Count(lookup, QStringLiteral("Description"), fuel, QStringLiteral("TableName"),
                            QStringLiteral("POLKMOTIVE")),
                      1);
        }
    }
}
