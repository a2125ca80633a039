// The text steps of the XML import road: flattening, scrambling, delimiter removal, dates, stripping.
#include "integration/XmlImportText.h"

#include <gtest/gtest.h>

using namespace kyx::import;

TEST(NormalizeHeaderDealData, Table)
{
    struct Case {
        const char* in;
        std::optional<QByteArray> out;
    } cases[] = {
        // two deal lines under one header each start with the header's second quoted value
        {"HEADER:\"A\",\"STORE1\",\"x\"\r\nDEAL DATA:1,SMITH\r\nDEAL DATA:2,JONES\r\n",
         QByteArray("STORE1,1,SMITH\r\nSTORE1,2,JONES\r\n")},
        // a later header changes the prefix; other lines are dropped
        {"HEADER:\"A\",\"S1\"\nnoise\nDEAL DATA:1\nHEADER:\"B\",\"S2\"\nDEAL DATA:2", QByteArray("S1,1\r\nS2,2\r\n")},
        {"HEADER:no quotes\nDEAL DATA:7", QByteArray(",7\r\n")},
        {"Control,Name\n1,SMITH\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(NormalizeHeaderDealData(QByteArray(c.in)), c.out);
    }
}

TEST(ScrambleDmsFile, ItsOwnInverseByKind)
{
    const QByteArray adpKey = QByteArray::fromHex("4b59584f514b4559414450303101020304");
    const QByteArray plain = "0123456789ABCDEF,\"SMITH, JOHN\",1HGCM82633A004352\r\n" + QByteArray(100, 'z');
    for (const char* name : {"/in/deals.rey", "/in/DEALS.ADP", "/in/deals.csv", "/in/x.REY"}) {
        SCOPED_TRACE(name);
        const QByteArray once = ScrambleDmsFile(plain, QString::fromLatin1(name), adpKey, 0x5A);
        EXPECT_NE(once, plain);
        EXPECT_EQ(ScrambleDmsFile(once, QString::fromLatin1(name), adpKey, 0x5A), plain);
    }
}

TEST(ScrambleDmsFile, KeysByExtension)
{
    // .REY: the first 12 bytes stay; byte 12 is XOR-ed with byte 0 plus the constant (8-bit wrap).
    const QByteArray rey = QByteArray("\xF0" "BCDEFGHIJKL", 12) + "xy";
    const QByteArray scrambled = ScrambleDmsFile(rey, QStringLiteral("a.rey"), {}, 0x20);
    EXPECT_EQ(scrambled.left(12), rey.left(12));
    EXPECT_EQ(quint8(scrambled.at(12)), quint8('x' ^ quint8(0xF0 + 0x20)));
    EXPECT_EQ(quint8(scrambled.at(13)), quint8('y' ^ quint8('B' + 0x20)));
    // Other files: the file name (no folder) upper-cased and reversed.
    const QByteArray key = "VSC.BA";
    const QByteArray data = "abcdefgh";
    QByteArray expected = data;
    for (int i = 0; i < data.size(); ++i)
        expected[i] = char(data.at(i) ^ key.at(i % key.size()));
    EXPECT_EQ(ScrambleDmsFile(data, QStringLiteral("/dms/in/ab.csv"), {}, 0), expected);
    // .ADP: the web-suite's key from the start.
    EXPECT_EQ(ScrambleDmsFile("AB", QStringLiteral("f.adp"), "\x01\x02", 0), QByteArray("@@"));
    // A .REY file of 12 bytes or fewer has nothing to unscramble.
    EXPECT_EQ(ScrambleDmsFile("short", QStringLiteral("s.REY"), {}, 7), QByteArray("short"));
}

TEST(RemoveFieldDelimiterFromValue, Table)
{
    const std::pair<const char*, const char*> cases[] = {
        {"1,\"SMITH, JOHN\",X", "1,\"SMITH  JOHN\",X"},
        {"\"A, B\"", "\"A  B\""},
        {"\"a,b,c\",\"d\",e,f", "\"a b c\",\"d\",e,f"},
        {"no,quotes,here", "no,quotes,here"},
        {"", ""},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(RemoveFieldDelimiterFromValue(QString::fromLatin1(in)), QString::fromLatin1(out)) << in;
}

TEST(ConvertToDateTime, Table)
{
    const std::pair<const char*, std::optional<QDate>> cases[] = {
        {"01152026", QDate(2026, 1, 15)},
        {"1152026", QDate(2026, 1, 15)}, // month without its leading zero
        {"12312025", QDate(2025, 12, 31)},
        {"0012312025", QDate(2025, 12, 31)}, // read from the right
        {" 02292024 ", QDate(2024, 2, 29)},
        {"02292025", std::nullopt}, // no such day
        {"13012025", std::nullopt},
        {"AB152026", std::nullopt},
        {"011526", std::nullopt}, // fewer than 7: read from the left, no four-digit year
        {"", std::nullopt},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(convertToDateTime(QString::fromLatin1(in)), out) << in;
}

TEST(StripValues, TheTwoListsDiffer)
{
    const QString value = QStringLiteral("A&B's 1,2.5 (x)-y_z/\\\"`!");
    EXPECT_EQ(StripStagedValue(value), QStringLiteral("A&B's 1,2.5 xyz"));
    EXPECT_EQ(StripTextColumnValue(value), QStringLiteral("ABs 125 xyz"));
}
