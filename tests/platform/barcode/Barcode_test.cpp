/*
 * Checks Encode from both ends: accepted symbols are drawn, decoded again by ReadSymbol and
 * compared byte for byte with the input, while empty and unencodable input is judged by ok() and
 * error alone. The parameterized suite carries the round trips, and the plain tests cover refusals
 * and symbol geometry. The tests share no state, so they can run in any order.
 */
#include "platform/barcode/Barcode.h"
#include "platform/barcode/ZxingReadBack.h"

#include <gtest/gtest.h>

using kyx::barcode::Encode;
using kyx::barcode::Symbology;
using kyx::test::ReadSymbol;

namespace
{

struct RoundTrip {
    // Becomes the suffix of the test's name, so it must be unique in the list and hold letters,
    // digits and underscores alone.
    const char* name;
    Symbology symbology;
    QByteArray data;
};

class BarcodeRoundTrip : public ::testing::TestWithParam<RoundTrip>
{
};

TEST_P(BarcodeRoundTrip, AScannerReadsTheBytesThatWereEncoded)
{
    const RoundTrip& c = GetParam();
    const kyx::barcode::Symbol symbol = Encode(c.symbology, c.data);
    ASSERT_TRUE(symbol.ok()) << symbol.error.toStdString();
    // The reader looks for this one format. ReadSymbol answers a failed read with an empty array,
    // which cannot match because no row has empty data.
    const auto format = c.symbology == Symbology::Code39 ? ZXing::BarcodeFormat::Code39 : ZXing::BarcodeFormat::PDF417;
    EXPECT_EQ(ReadSymbol(symbol.image, format), c.data);
}

// Separators of the registration layout (LF, CR, "@"), single-byte accented letters and the longest
// registration text the certificates build must all come back unchanged; no ECI, no UTF-8.
INSTANTIATE_TEST_SUITE_P(Symbols, BarcodeRoundTrip,
                         ::testing::Values(RoundTrip{"code39", Symbology::Code39, "0123456789ABCDEFGH"},
                                           RoundTrip{"code39_signs", Symbology::Code39, "AB-12 $/+%."},
                                           RoundTrip{"pdf_separators", Symbology::Pdf417,
                                                     QByteArray("@\n;;\rAAMVA\nDOE@JOHN@\n\r")},
                                           RoundTrip{"pdf_cp1252", Symbology::Pdf417, QByteArray("NAAM\xC9NARD\x80\n")},
                                           RoundTrip{"pdf_long", Symbology::Pdf417,
                                                     QByteArray(440, 'X') + QByteArray("\n\r") + QByteArray(60, '7')}),
                         [](const auto& suiteCase) { return std::string(suiteCase.param.name); });

TEST(Barcode, EmptyTextMakesNoSymbolAndNoError)
{
    const auto symbol = Encode(Symbology::Pdf417, {});
    // A false ok() is not yet a failure: an empty error tells "nothing to draw" from a refusal.
    EXPECT_FALSE(symbol.ok());
    EXPECT_TRUE(symbol.error.isEmpty());
}

TEST(Barcode, TextOutsideCode39IsRefusedWithTheLibrarysReason)
{
    // "#" is not in Code 39's basic character set.
    const auto symbol = Encode(Symbology::Code39, "abc#");
    EXPECT_FALSE(symbol.ok());
    EXPECT_FALSE(symbol.error.isEmpty());
}

TEST(Barcode, Pdf417HonoursTheRequestedColumnsAndCode39HasOneModuleNarrowBars)
{
    kyx::barcode::SymbolOptions options;
    options.pdfColumns = 8;
    const auto pdf = Encode(Symbology::Pdf417, QByteArray(200, 'A'), options);
    ASSERT_TRUE(pdf.ok());
    // start (17) + left indicator (17) + 8 data columns (17 each) + right indicator (17) + stop (18)
    EXPECT_EQ(pdf.modules, 17 * 11 + 18);
    // Without options the image has one pixel per module across and is 40 pixels high.
    const auto code39 = Encode(Symbology::Code39, "A");
    ASSERT_TRUE(code39.ok());
    EXPECT_EQ(code39.image.width(), code39.modules);
    EXPECT_EQ(code39.image.height(), 40);
}

} // namespace
