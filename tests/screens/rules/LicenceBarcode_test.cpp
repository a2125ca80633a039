// The licence barcode text as a keyboard-wedge scanner types it (AAMVA DL/ID layout), split into the holder's
// elements; which scans are taken; card dates in the verification window's form.
#include "screens/rules/LicenceBarcode.h"

#include <gtest/gtest.h>

namespace
{

// A US card (version 8): compliance indicator, separators, header with the first element on it.
const QString kUsScan = QStringLiteral(
    "@\n\x1e\rANSI 636025080002DL00410266ZP03070010DLDAQ12345678\n"
    "DCSSMITH\nDACJOHN\nDADNONE\nDCUJR\nDBA08312030\nDBB05141980\nDBD09012022\n"
    "DAG123 MAIN ST\nDAIHARRISBURG\nDAJPA\nDAK171010000  \nDBC1\nDAYBRO\nDAU070 IN\nDCGUSA\r");

TEST(LicenceBarcode, UsScanFillsTheElements)
{
    TLicenceCard card;
    // The remaining checks read the elements, so a scan without a recognised header ends the test
    // here.
    ASSERT_TRUE(licence::BuildCard(kUsScan, card));
    EXPECT_TRUE(licence::Acceptable(true, card));
    // The header is what stands between "ANSI " and the first "DL", giving "636025080002". The ID
    // sits on that same line, behind "DAQ", after the offsets have been passed over. The blanks
    // behind the postal code are cut off, while "NONE" is kept as the middle name just as the card
    // has it.
    const std::pair<QString, const char*> expected[] = {
        {card.Header, "636025080002"}, {card.ID, "12345678"},     {card.LName, "SMITH"},
        {card.FName, "JOHN"},          {card.MName, "NONE"},      {card.NSuffix, "JR"},
        {card.ExpDate, "08312030"},    {card.BirthDate, "05141980"}, {card.IssueDate, "09012022"},
        {card.Addr1, "123 MAIN ST"},   {card.City, "HARRISBURG"}, {card.State, "PA"},
        {card.Zip, "171010000"},       {card.Sex, "1"},           {card.EyeColor, "BRO"},
        {card.Height, "070 IN"},       {card.Country, "USA"}};
    for (const auto& [value, want] : expected)
        EXPECT_EQ(value, QString::fromLatin1(want));
    // US cards hold MMDDCCYY already.
    EXPECT_EQ(licence::CardDateToMDY(card, card.BirthDate), QStringLiteral("05141980"));
}

TEST(LicenceBarcode, ScansThatAreNotTaken)
{
    struct Case {
        const char* name;
        QString text;
        bool header;
        bool acceptable;
    };
    // BuildCard tells whether a header was found; Acceptable also asks for an ID and a last name.
    // That is why two rows have a header and are still turned down, one for the missing "DAQ" and
    // one for the missing "DCS". The ID may follow on the header line or on a line of its own.
    const Case cases[] = {
        {"no header", QStringLiteral("@\nDCSSMITH\nDACJOHN\n"), false, false},
        {"header without DAQ", QStringLiteral("@\nANSI 636025080002DL\nDCSSMITH\n"), true, false},
        {"no last name", QStringLiteral("@\nANSI 636025080002DLDAQ99\nDACJOHN\n"), true, false},
        {"garbled", QStringLiteral("@@##\n\x1e\x1e xx\n"), false, false},
        {"minimal", QStringLiteral("@\nANSI 636025080002DLDAQ99\nDCSDOE\n"), true, true},
        {"DAQ on its own line", QStringLiteral("@\nANSI 636025080002DL\nDAQS12345678\nDCSDOE\n"), true, true},
    };
    for (const Case& c : cases) {
        TLicenceCard card;
        EXPECT_EQ(licence::BuildCard(c.text, card), c.header) << c.name;
        EXPECT_EQ(licence::Acceptable(c.header, card), c.acceptable) << c.name;
    }
}

TEST(LicenceBarcode, OkNeedsTheComplianceIndicatorAndLaterLinesWin)
{
    // Without the "@" in front the text does not count as scanned, even though it has a header, an
    // ID and a name.
    EXPECT_FALSE(licence::IsScanned(QStringLiteral("ANSI 6360DLDAQ1\nDCSSMITH")));
    EXPECT_TRUE(licence::IsScanned(QStringLiteral("@\nANSI")));
    TLicenceCard card;
    // When an element is repeated the later line overwrites the earlier one, so "SECOND" remains.
    // A line with an unknown code such as "ZZZ" is passed over.
    licence::BuildCard(QStringLiteral("@\nANSI 1DLDAQ1\nDCSFIRST\nDCSSECOND\nZZZIGNORED\n"), card);
    EXPECT_EQ(card.LName, QStringLiteral("SECOND"));
    TLicenceCard own;
    licence::BuildCard(QStringLiteral("@\nANSI 636025080002DL\nDAQS12345678\nDCSSMITH\n"), own);
    // Just the three letters "DAQ" are taken off the line; the "S" that follows belongs to the ID.
    EXPECT_EQ(own.ID, QStringLiteral("S12345678"));
    // A header without "DL" runs to the end of the line.
    licence::BuildCard(QStringLiteral("ANSI 636012"), card);
    EXPECT_EQ(card.Header, QStringLiteral("636012"));
}

TEST(LicenceBarcode, CanadianDatesAreTurnedToMonthDayYear)
{
    struct Case {
        QString country, state, date, want;
    };
    // The country decides first: "CAN" turns 19800514 into 05141980, and "USA" leaves the date
    // alone even with the state "ON". Without a country the state decides, so "QC" turns 20301231
    // into 12312030 and "PA" changes nothing. A date not in the eight-digit form, "1980-05", comes
    // back as it was.
    const Case cases[] = {
        {QStringLiteral("CAN"), QStringLiteral("ON"), QStringLiteral("19800514"), QStringLiteral("05141980")},
        {QString(), QStringLiteral("QC"), QStringLiteral("20301231"), QStringLiteral("12312030")},
        {QString(), QStringLiteral("PA"), QStringLiteral("05141980"), QStringLiteral("05141980")},
        {QStringLiteral("USA"), QStringLiteral("ON"), QStringLiteral("05141980"), QStringLiteral("05141980")},
        {QStringLiteral("CAN"), QStringLiteral("ON"), QStringLiteral("1980-05"), QStringLiteral("1980-05")},
    };
    for (const Case& c : cases) {
        TLicenceCard card;
        card.Country = c.country;
        card.State = c.state;
        EXPECT_EQ(licence::CardDateToMDY(card, c.date), c.want) << c.date.toStdString();
    }
}

} // namespace
