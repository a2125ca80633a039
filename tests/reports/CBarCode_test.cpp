/*
 * Checks the barcode texts and symbols of the title printouts. The text tests feed the sample row
 * from Registration() to TitleBarcodeText and compare the bytes, or let Designators() cut the
 * header into entries whose offsets are followed back into the same text. The county test passes a
 * lambda as the code lookup, and the last test draws symbols and decodes the images again. Each
 * test builds its own row, so a change made with Set stays within that test.
 */
#include "platform/barcode/ZxingReadBack.h"
#include "reports/CBarCode.h"

#include <gtest/gtest.h>

namespace
{

TMapRow Registration()
{
    // Twelve characters go in, but the registration text is expected to carry eleven: TAA holds
    // A1234567890, without the final 1.
    return TMapRow({{QStringLiteral("TitleNum"), QStringLiteral("A12345678901")}, // 12: the table's width
                    {QStringLiteral("VehVIN"), QStringLiteral("1FTFW1E50MFA00001")},
                    {QStringLiteral("VehYear"), QStringLiteral("2021")},
                    {QStringLiteral("VehMake"), QStringLiteral("FORD")},
                    {QStringLiteral("VehFuel"), QStringLiteral("G")},
                    {QStringLiteral("VehGrossWeight"), QStringLiteral("4500")},
                    {QStringLiteral("Own1LastName"), QStringLiteral("DOE")},
                    {QStringLiteral("Own1FirstName"), QStringLiteral("JANE")},
                    {QStringLiteral("OwnA1MiddleName"), QStringLiteral("Q")},
                    {QStringLiteral("OwnAddress1"), QStringLiteral("1 MAIN ST")},
                    {QStringLiteral("OwnAddress2"), QString()},
                    {QStringLiteral("OwnCity"), QStringLiteral("ERIE")},
                    {QStringLiteral("OwnState"), QStringLiteral("PA")},
                    {QStringLiteral("PlateExpDate"), QStringLiteral("2025-06-30")},
                    {QStringLiteral("Plate"), QStringLiteral("LKM1234")}});
}

// The subfiles named by the header: type, offset and length as written in it.
struct Designator {
    QByteArray type;
    int offset;
    // Counts from the two type letters through the closing separator, so "ZA\nZAA25\n" has a
    // length of 9.
    int length;
};

QList<Designator> Designators(const QByteArray& text)
{
    // The marker is 13 bytes long, so header is the position just after it, where the first entry
    // starts.
    const int header = int(text.indexOf("AAMVA36001005")) + 13;
    QList<Designator> list;
    for (int i = 0; i < 5; ++i) {
        // An entry is ten bytes: two of type, four digits of offset, four of length. TD00690041
        // gives TD, 69 and 41; digits that do not parse give 0.
        const QByteArray d = text.mid(header + i * 10, 10);
        list.append({d.left(2), d.mid(2, 4).toInt(), d.mid(6, 4).toInt()});
    }
    return list;
}

TEST(TitleBarcodeText, RegistrationCarriesTheValuesAtTheirOwnLength)
{
    const QByteArray text = TitleBarcodeText(TTitleBarcodeVariant::Registration, Registration(), QStringLiteral("25"));
    // No value is padded here. The year shrinks to 21, the date loses its hyphens, the weight
    // gains " LB", and the null OwnAddress2 still leaves a bare NAN. Subfiles close with LF CR,
    // except the last, which closes with LF alone.
    const QByteArray expectedBody = "TD\nTAAA1234567890\nTACPA42\nTADPA42\n\r"
                                    "VH\nVAD1FTFW1E50MFA00001\nVAL21\nVAKFORD\nVANG\nVAT4500 LB\n\r"
                                    "OW\nNAADOE@JANE@Q@\nNABDOE\nNACJANE\nNAM1 MAIN ST\nNAN\nNAOERIE\nNAPPA\n\r"
                                    "RG\nRAG20250630\nRAMLKM1234\n\r"
                                    "ZA\nZAA25\n";
    EXPECT_TRUE(text.startsWith("@\n;;\rAAMVA36001005TD"));
    EXPECT_TRUE(text.endsWith(expectedBody)) << text.constData();
}

TEST(TitleBarcodeText, HeaderOffsetsAndLengthsLeadAReaderToEverySubfile)
{
    for (auto variant :
         {TTitleBarcodeVariant::Registration, TTitleBarcodeVariant::InTransit, TTitleBarcodeVariant::Amended}) {
        const QByteArray text = TitleBarcodeText(variant, Registration(), QStringLiteral("07"));
        const QList<Designator> designators = Designators(text);
        // Overwritten by each entry, so after the loop it is the end of the last subfile, which
        // must also be the end of the text.
        int end = 0;
        for (const Designator& d : designators) {
            EXPECT_EQ(text.mid(d.offset, 2), d.type) << int(variant);
            end = d.offset + d.length;
        }
        EXPECT_EQ(end, text.size());
    }
}

TEST(TitleBarcodeText, InTransitFixedWidthsGiveTheHeaderOfTheLayout)
{
    TMapRow row = Registration();
    // The county is null here, yet the last subfile keeps the length 9 that it has with a
    // two-digit code.
    const QByteArray text = TitleBarcodeText(TTitleBarcodeVariant::InTransit, row, QString());
    // The row has no Own2LastName, so NAC reads NONE. Names fill 35 characters (4 + 31, and 10 +
    // 25 for JANE Q DOE), the VIN 25 (17 + 8).
    EXPECT_TRUE(text.contains("\nNACNONE" + QByteArray(31, ' ') + "\n"));
    EXPECT_TRUE(text.contains("\nVAD1FTFW1E50MFA00001" + QByteArray(8, ' ') + "\n"));
    EXPECT_TRUE(text.contains("\nNABJANE Q DOE" + QByteArray(25, ' ') + "\n"));
    // Subfile lengths are those of the fixed layout; the offsets count the two-character ";;" of the preamble.
    const QList<Designator> d = Designators(text);
    EXPECT_EQ((QList<int>{d[0].length, d[1].length, d[2].length, d[3].length, d[4].length}),
              (QList<int>{41, 65, 224, 28, 9}));
    // Zero-based: 5 bytes of preamble, 13 of marker and 5 x 10 of entries make 68, and one more
    // byte precedes the first subfile.
    EXPECT_EQ(d[0].offset, 69);
}

TEST(TitleBarcodeText, AmendedSwapsTheSeparatorsOnly)
{
    const QByteArray reg = TitleBarcodeText(TTitleBarcodeVariant::Registration, Registration(), QStringLiteral("25"));
    QByteArray amended = TitleBarcodeText(TTitleBarcodeVariant::Amended, Registration(), QStringLiteral("25"));
    EXPECT_TRUE(amended.contains("\r\nVH\r"));
    EXPECT_TRUE(amended.startsWith("@\r;;\r")); // the preamble ends with CR in every variant
    // CR LF is parked as \x01 first. Turned directly into LF CR, its CR would be caught by the
    // next replacement and end up as LF LF.
    amended.replace("\r\n", "\x01").replace('\r', '\n').replace("\x01", "\n\r");
    // The first five bytes are left out because their closing CR is the same in both variants,
    // while the replacement above has turned it into LF.
    EXPECT_EQ(amended.mid(5), reg.mid(5));
}

TEST(TitleBarcodeText, SeparatorsInsideValuesCannotBreakTheSubfiles)
{
    TMapRow row = Registration();
    // An @ inside a value becomes a space, while CR and LF are dropped without one, which is why
    // "1 MAIN\nST" comes out as 1 MAINST.
    row.Set(QStringLiteral("Own1LastName"), QStringLiteral("O@BRIEN\r\n"));
    row.Set(QStringLiteral("Own1FirstName"), QStringLiteral("MARY@ANN"));
    row.Set(QStringLiteral("OwnAddress1"), QStringLiteral("1 MAIN\nST"));
    const QByteArray text = TitleBarcodeText(TTitleBarcodeVariant::Registration, row, QStringLiteral("25"));
    EXPECT_TRUE(text.contains("\nNAAO BRIEN@MARY ANN@Q@\n"));
    // every name element carries the name the same way
    EXPECT_TRUE(text.contains("\nNABO BRIEN\n"));
    EXPECT_TRUE(text.contains("\nNACMARY ANN\n"));
    EXPECT_TRUE(text.contains("\nNAM1 MAINST\n"));
    row.Set(QStringLiteral("Own2LastName"), QStringLiteral("SM@TH"));
    // Cleaning comes before padding: MARY ANN Q O BRIEN has 18 characters and gets 17 spaces to
    // reach 35.
    const QByteArray transit = TitleBarcodeText(TTitleBarcodeVariant::InTransit, row, QStringLiteral("25"));
    EXPECT_TRUE(transit.contains("\nNABMARY ANN Q O BRIEN" + QByteArray(17, ' ') + "\n"));
    EXPECT_TRUE(transit.contains("\nNACSM TH" + QByteArray(30, ' ') + "\n"));
}

TEST(CountyCodeElement, LeaseCountyFirstTwoDigitsAndZeroForAnUnknownCounty)
{
    // Gives "5" for ERIE and hands back any other name unchanged, so an unknown county arrives as
    // text that is not a number.
    auto codes = [](const QString& name) { return name == QLatin1String("ERIE") ? QStringLiteral("5") : name; };
    TMapRow row({{QStringLiteral("OwnCounty"), QStringLiteral("ERIE")}});
    EXPECT_EQ(CountyCodeElement(row, codes), QStringLiteral("05"));
    // OwnCounty is still ERIE, so 00 instead of 05 also shows that the lease county takes
    // precedence.
    row.Set(QStringLiteral("LeaseCounty"), QStringLiteral("ATLANTIS"));
    EXPECT_EQ(CountyCodeElement(row, codes), QStringLiteral("00"));
}

TEST(TBarCodeGenerator, TheCertificateSymbolsReadBackByteForByte)
{
    TBarCodeGenerator pdf(BC_PDF417);
    pdf.FText = TitleBarcodeText(TTitleBarcodeVariant::Registration, Registration(), QStringLiteral("25"));
    const auto symbol = pdf.Draw();
    ASSERT_TRUE(symbol.ok()) << symbol.error.toStdString();
    // The comparison includes the CR and LF separators, so the symbol must keep control characters
    // as well as letters.
    EXPECT_EQ(kyx::test::ReadSymbol(symbol.image, ZXing::BarcodeFormat::PDF417), pdf.FText);

    TBarCodeGenerator code39(BC_CODE39);
    code39.FText = "123456789012345678";
    const auto bars = code39.Draw();
    ASSERT_TRUE(bars.ok());
    EXPECT_EQ(kyx::test::ReadSymbol(bars.image, ZXing::BarcodeFormat::Code39), code39.FText);

    // A symbology that Draw does not produce has to come back as a result that is not ok.
    TBarCodeGenerator other(BC_MAXICODE);
    other.FText = "X";
    EXPECT_FALSE(other.Draw().ok());
}

} // namespace
