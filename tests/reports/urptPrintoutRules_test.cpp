// The value rules of the printouts, as tables of rows and what prints.
#include "Lib/validation/CDVCommaText.h"
#include "reports/udmXOQReports.h"
#include "reports/urptPrintoutRules.h"

#include <gtest/gtest.h>

using namespace printrule;

namespace
{

// Fields left out of the list are not set on the row, so a test names just the columns its rule
// reads, or ones whose value must not show.
TMapRow MapRow(std::initializer_list<std::pair<const char*, const char*>> values)
{
    TMapRow row;
    for (const auto& [field, value] : values)
        row.Set(QString::fromLatin1(field), QString::fromLatin1(value));
    return row;
}

// Lookups answer "<type>:<code>", the insurers only know "SMP01".
TPrintoutEnv Env()
{
    TPrintoutEnv env;
    // An unknown insurer comes back as its own code. That is how a miss looks to ITPage1Values:
    // ZZ9 returns ZZ9, and the typed agent prints instead.
    env.lookup = [](int type, const QString& code) {
        if (type == ltInsCo)
            return code == QLatin1String("SMP01") ? QStringLiteral("SAMPLE MUTUAL") : code;
        return QStringLiteral("%1:%2").arg(type).arg(code);
    };
    // Drops the prefix and raises the case, so v2:d1234567 becomes D1234567 and a test can tell a
    // deciphered value from the stored one. Text without the prefix passes unchanged.
    env.decipher = [](const QString& stored) {
        return stored.startsWith(QLatin1String("v2:")) ? stored.mid(3).toUpper() : stored;
    };
    env.tagCodeDesc = [](const QString& code, int) { return QStringLiteral("desc ") + code; };
    // A fixed day keeps values that depend on today the same on each run.
    env.today = QDate(2026, 12, 13);
    return env;
}

// Ten digits split 3-3-4. Length and content both count: eleven digits stay as they are, and so
// does 814-555-0123, which has ten digits but twelve characters.
TEST(PrintoutRules, PhoneOfTenDigitsIsGroupedAnyOtherPrintsAsStored)
{
    const std::pair<const char*, const char*> cases[] = {{"8145550123", "(814)555-0123"},
                                                         {"5550123", "5550123"},
                                                         {"814-555-0123", "814-555-0123"},
                                                         {"81455501234", "81455501234"},
                                                         {"", ""}};
    for (const auto& [phone, printed] : cases)
        EXPECT_EQ(PhoneText(QLatin1String(phone)), QLatin1String(printed)) << phone;
}

// Nine digits split after the fifth, 165011234 to 16501-1234; five stay alone without a hyphen.
// The state XX turns the split off even for nine digits.
TEST(PrintoutRules, InTransitZipIsSplitUnlessShortOrStateXX)
{
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"165011234", "PA", "16501-1234"}, {"16501", "PA", "16501"}, {"123456789", "XX", "123456789"}, {"", "PA", ""}};
    for (const auto& [zip, state, printed] : cases)
        EXPECT_EQ(ITZip(QLatin1String(zip), QLatin1String(state)), QLatin1String(printed)) << zip;
}

// Owners with the same last name share it on one line, JOHN & JANE DOE; different last names give
// two lines, the first ending in &. A first owner without a first name drops out when the last
// names match, leaving JANE DOE. The address lines follow, and an unset OwnAddress2 leaves no
// empty line.
TEST(PrintoutRules, InTransitOwnerBlockJoinsOwnersByTheirLastNames)
{
    const std::pair<TMapRow, const char*> cases[] = {{MapRow({{"Own1FirstName", "JOHN"},
                                                           {"Own1LastName", "DOE"},
                                                           {"Own2FirstName", "JANE"},
                                                           {"Own2LastName", "DOE"},
                                                           {"OwnAddress1", "1 MAIN"},
                                                           {"OwnCity", "ERIE"},
                                                           {"OwnState", "PA"},
                                                           {"OwnZip", "165011234"}}),
                                                      "JOHN & JANE DOE\n1 MAIN\nERIE PA 16501-1234"},
                                                     {MapRow({{"Own1LastName", "DOE"},
                                                           {"Own2FirstName", "JANE"},
                                                           {"Own2LastName", "DOE"},
                                                           {"OwnAddress1", "1 MAIN"},
                                                           {"OwnCity", "X"},
                                                           {"OwnState", "XX"},
                                                           {"OwnZip", "123456789"}}),
                                                      "JANE DOE\n1 MAIN\nX XX 123456789"},
                                                     {MapRow({{"Own1FirstName", "JOHN"},
                                                           {"OwnA1MiddleName", "Q"},
                                                           {"Own1LastName", "DOE"},
                                                           {"Own2Type", "I"},
                                                           {"Own2FirstName", "ANN"},
                                                           {"OwnA2MiddleName", "B"},
                                                           {"Own2LastName", "ROE"},
                                                           {"OwnAddress1", "1 MAIN"},
                                                           {"OwnAddress2", "APT 2"},
                                                           {"OwnCity", "ERIE"},
                                                           {"OwnState", "PA"},
                                                           {"OwnZip", "16501"}}),
                                                      "JOHN Q DOE &\nANN B ROE\n1 MAIN\nAPT 2\nERIE PA 16501"},
                                                     {MapRow({{"Own1LastName", "ACME INC"},
                                                           {"Own2Type", "C"},
                                                           {"Own2LastName", "BANK"},
                                                           {"OwnAddress1", "1 MAIN"},
                                                           {"OwnCity", "ERIE"},
                                                           {"OwnState", "PA"},
                                                           {"OwnZip", "16501"}}),
                                                      "ACME INC &\nBANK\n1 MAIN\nERIE PA 16501"}};
    for (const auto& [row, printed] : cases)
        EXPECT_EQ(ITOwnerBlock(row), QLatin1String(printed));
}

// One row fills many boxes at once; the copy named other then changes single fields to show which
// one decides a box. On a const QMap a missing key reads as an empty string, so a check against
// QString() holds both for a blank box and for one that is not in the map.
TEST(PrintoutRules, InTransitPageOneValues)
{
    TPrintoutEnv env = Env();
    // 53 characters, cut to 45 on the page, which ends right after COUNTIES.
    env.agentName = QStringLiteral("KEYSTONE MOTORS OF ERIE AND CRAWFORD COUNTIES LIMITED");
    env.agentAddr1 = QStringLiteral("9 STATE ST");
    env.agentCSZ = QStringLiteral("ERIE PA 16501");
    env.agentPhone = QStringLiteral("8145550123");
    const TMapRow row = MapRow({{"Certificate", "26347P0000123A0001"},
                             {"VehPrevTitleNum", "PA"},
                             {"OutOfStateTitle", "55512345"},
                             {"OwnSupp2", "v2:d1234567"},
                             {"Own2Id", "bad"},
                             {"InsCode", "ZZ9"},
                             {"InsAgent", "TYPED AGENT"},
                             {"RepPlate", "CB123"},
                             {"PlateIssueDate", "2026-12-13"},
                             {"Own1LicState", "PA"},
                             {"Own2LicState", "OH"},
                             {"LienA1MiddleName", "SUITE 5"},
                             {"LienA2MiddleName", "FLOOR 2"},
                             {"OwnLocAddress1", ""}});
    const QMap<QString, QString> p = ITPage1Values(row, env);
    // The licence states the clerk typed, not the lienholders' address lines.
    EXPECT_EQ(p["ID ISSUING STATE:"], QStringLiteral("PA"));
    EXPECT_EQ(p["CO ID ISSUING STATE:"], QStringLiteral("OH"));
    // Eighteen characters in groups of 5, 4, 6 and 3.
    EXPECT_EQ(p["WID:"], QStringLiteral("26347 P000 0123A0 001"));
    // OutOfStateTitle prints here because VehPrevTitleNum is PA; with OH below, the same number
    // leaves the box blank.
    EXPECT_EQ(p["PA TITLE NUMBER:"], QStringLiteral("55512345"));
    EXPECT_EQ(p["AGENT NAME:"], env.agentName.left(45));
    EXPECT_EQ(p["agent address"], QStringLiteral("9 STATE ST\nERIE PA 16501"));
    EXPECT_EQ(p["TELEPHONE NUMBER:"], QStringLiteral("(814)555-0123"));
    EXPECT_EQ(p["DL# / BUS ID:"], QStringLiteral("D1234567"));
    // The row names no owner: the co-applicant box stays blank, while the applicant box says None.
    EXPECT_EQ(p["CO APPLICANT NAME:"], QString());
    EXPECT_EQ(p["APPLICANT NAME:"], QStringLiteral("None"));
    // ZZ9 has no name in the lookup, so InsAgent fills the box. Without an InsCode the box says
    // None even though InsAgent is still set, and a known code prints the insurer's name.
    EXPECT_EQ(p["INSURANCE COMPANY NAME:"], QStringLiteral("TYPED AGENT"));
    EXPECT_EQ(p["CARDBOARD PLATE NO:"], QStringLiteral("CB123"));
    EXPECT_EQ(p["DATE PLATE ISSUED:"], QStringLiteral("12/13/2026"));
    TMapRow other = row;
    other.Set(QStringLiteral("VehPrevTitleNum"), QStringLiteral("OH"));
    other.Set(QStringLiteral("InsCode"), QString());
    EXPECT_EQ(ITPage1Values(other, env)["PA TITLE NUMBER:"], QString());
    EXPECT_EQ(ITPage1Values(other, env)["INSURANCE COMPANY NAME:"], QStringLiteral("None"));
    other.Set(QStringLiteral("InsCode"), QStringLiteral("SMP01"));
    EXPECT_EQ(ITPage1Values(other, env)["INSURANCE COMPANY NAME:"], QStringLiteral("SAMPLE MUTUAL"));
}

// With OwnExempt 2 the original and corrected values go to the lessee boxes, with 1 to the owner
// boxes; the name boxes of the other side say None and its original address box stays empty. The
// row fills the fields of both sides, so a value that lands in the wrong box shows up.
TEST(PrintoutRules, AmendedBoxesFollowTheLeaseMark)
{
    const TMapRow base = MapRow({{"Lien1Supp", "DOE "},
                              {"Lien2Supp", "JOHN"},
                              {"TradeToName", "/C1"},
                              {"OwnDwellAddr2", "OLD ST"},
                              {"OwnDwellCity", "ERIE"},
                              {"OwnDwellState", "PA"},
                              {"OwnLocCounty", "ERIE"},
                              {"OwnDwellZIP", "165011234"},
                              {"OwnLocAddress1", "ROE "},
                              {"OwnLocAddress2", "ANN"},
                              {"OwnAddress1", "NEW ST"},
                              {"OwnAddress2", "FLOOR 2"},
                              {"Own1TimeAddress1", "LEASECO"},
                              {"LeaseAddress", "LEASE ST"},
                              {"LeaseMailAddress", "BLANK"},
                              {"LeaseZIP", "16502"}});
    for (const char* exempt : {"2", "1"}) {
        TMapRow row = base;
        row.Set(QStringLiteral("OwnExempt"), QLatin1String(exempt));
        const bool lease = QLatin1String(exempt) == QLatin1String("2");
        const QMap<QString, QString> p = AmendedPage1Values(row, Env());
        const QString none = QStringLiteral("None");
        // Name parts are joined as stored: the blank in DOE JOHN is the one that ends Lien1Supp,
        // and /C1 brings its own slash.
        EXPECT_EQ(p["Original Owner Name/Code:"], lease ? none : QStringLiteral("DOE JOHN/C1")) << exempt;
        EXPECT_EQ(p["Original Lessee Name/Code:"], lease ? QStringLiteral("DOE JOHN/C1") : none) << exempt;
        EXPECT_EQ(p["Corrected Owner Name/Code:"], lease ? none : QStringLiteral("ROE ANN")) << exempt;
        EXPECT_EQ(p["Corrected Lessee Name/Code:"], lease ? QStringLiteral("LEASECO") : none) << exempt;
        // The street is OwnDwellAddr2, the second line is kept though empty, the county comes from
        // OwnLocCounty, and the nine-digit ZIP is split.
        const QString before = QStringLiteral("OLD ST\n\nERIE, PA/ERIE\n16501-1234");
        EXPECT_EQ(p[QLatin1String(lease ? "Original Lessee Address" : "Original Owner Address")], before) << exempt;
        EXPECT_EQ(p[QLatin1String(lease ? "Original Owner Address" : "Original Lessee Address")], QString()) << exempt;
        // "BLANK" empties the second address line of whichever corrected box prints
        EXPECT_EQ(p["Corrected Lessee Address"], lease ? QStringLiteral("LEASE ST\n\n, /\n16502") : QString());
        // With OwnExempt 1 the text that has to go is OwnAddress2, emptied by the BLANK in
        // LeaseMailAddress, so that field governs the owner box as well. The lessee text above
        // keeps its comma and slash although the row has no lessee city, state or county.
        EXPECT_EQ(p["Corrected Owner Address"].contains(QLatin1String("FLOOR 2")), false) << exempt;
    }
}

// The page total here is the number of keys plus one: one key gives 2 OF 2, two give 3 OF 3, and a
// blank key counts like a filled one. The card count is the number of keys itself. rscCurrent pads
// the counter to two digits, rscComm does not.
TEST(PrintoutRules, AmendedCountersFromTheKeyList)
{
    const TMapRow row = MapRow({{"PlateTagCode", "T"}, {"RepPlate", "REP1"}, {"Plate", "PL1"}});
    const std::tuple<TReportSource, QStringList, const char*, const char*> cases[] = {
        {rscComm, {QStringLiteral("C1")}, "2 OF 2", "1"},
        {rscComm, {QString(), QStringLiteral("C2")}, "3 OF 3", "2"},
        {rscCurrent, {QStringLiteral("C1")}, "02 OF 02", "1"}};
    for (const auto& [source, keys, counter, cards] : cases) {
        TPrintoutEnv env = Env();
        env.source = source;
        env.keyList = keys;
        EXPECT_EQ(AmendedPage2Values(row, env)["page counter"], QLatin1String(counter));
        EXPECT_EQ(AmendedPage1Values(row, env)["Number of registration cards printed:"], QLatin1String(cards));
    }
    EXPECT_EQ(AmendedPage2Values(row, Env())["PLATE:"], QStringLiteral("REP1"));
}

// Each weight value carries its own label, so a weight of zero leaves nothing on the page, not a
// lone label. Text that is no number, such as x, reads as 0 and prints nothing either, while a
// combined weight of 1 already prints.
TEST(PrintoutRules, AmendedWeightsBrandsAndTagInitials)
{
    const std::tuple<const char*, const char*, const char*, const char*> cases[] = {
        // plate tag code, sticker removed, weights "gross/comb/empty", tag-initial code
        {"N", "", "4500/0/3000", "TS"},
        {"WO", "W1", "0/12000/", "SW"},
        {"MA", "", "x/1/0", ""}};
    for (const auto& [ptc, unsticker, weights, code] : cases) {
        // split keeps empty parts, so 0/12000/ still gives three entries and w[2] exists.
        const QStringList w = QString::fromLatin1(weights).split(QLatin1Char('/'));
        TMapRow row = MapRow({});
        row.Set(QStringLiteral("PlateTagCode"), QLatin1String(ptc));
        row.Set(QStringLiteral("UnSticker"), QLatin1String(unsticker));
        row.Set(QStringLiteral("VehGrossWeight"), w[0]);
        row.Set(QStringLiteral("VehGrossCombWeight"), w[1]);
        row.Set(QStringLiteral("VehEmptyWeight"), w[2]);
        const QMap<QString, QString> p = AmendedPage2Values(row, Env());
        EXPECT_EQ(p["tag-initial code"], QLatin1String(code)) << ptc;
        EXPECT_EQ(p["REG. GROSS WT: "], w[0].toInt() ? QStringLiteral("REG. GROSS WT:  ") + w[0] : QString()) << ptc;
        EXPECT_EQ(p["COMB. GROSS WT: "], w[1].toInt() >= 1 ? QStringLiteral("COMB. GROSS WT: ") + w[1] : QString());
        EXPECT_EQ(p["UNLADEN WEIGHT: "], w[2].toInt() ? QStringLiteral("UNLADEN WEIGHT:  ") + w[2] : QString());
    }
    // The lookup gets one code made of R, the whole of Lease1Character and the third and fourth
    // characters of Lease2Character: R + 0100000000 + CD.
    const TMapRow branded = MapRow({{"Lease1Character", "0100000000"}, {"Lease2Character", "ABCD0000Z"}});
    EXPECT_EQ(AmendedPage2Values(branded, Env())["Brands"], QStringLiteral("%1:R0100000000CD").arg(int(ltbrand)));
    const TMapRow plain = MapRow({{"Lease1Character", "0000000000"}});
    EXPECT_EQ(AmendedPage2Values(plain, Env())["TITLE BRANDS:"], QString());
}

TEST(PrintoutRules, FullPrintoutStatusSurvivorshipAndWid)
{
    const std::pair<const char*, const char*> statuses[] = {
        {"I", "INCOMPLETE"}, {"O", "INCOMPLETE"}, {"P", "PENDING"},    {"R", "READY"}, {"T", "COMPLETE"},
        {"W", "RESERVED"},   {"X", "BACKOUT"},    {"Z", "CORRECTION"}, {"Q", ""},      {"", ""}};
    for (const auto& [status, text] : statuses)
        EXPECT_EQ(FullStatusText(QLatin1String(status)), QLatin1String(text)) << status;
    // The two answers are independent: 2 says yes to the second alone, 1 and Y to the first alone,
    // 3 to both, and an empty code to neither.
    const std::tuple<const char*, const char*, const char*> survivors[] = {
        {"2", "NO", "YES"}, {"3", "YES", "YES"}, {"1", "YES", "NO"}, {"Y", "YES", "NO"}, {"", "NO", "NO"}};
    for (const auto& [survivor, odtf, vtf] : survivors) {
        EXPECT_EQ(OdtfText(QLatin1String(survivor)), QLatin1String(odtf)) << survivor;
        EXPECT_EQ(VtfText(QLatin1String(survivor)), QLatin1String(vtf)) << survivor;
    }
    // The same 5-4-6-3 groups as on the in-transit page, but with a hyphen before the last one.
    EXPECT_EQ(WIDDashed(QStringLiteral("26347P0000123A0001")), QStringLiteral("26347 P000 0123A0 - 001"));
}

TEST(PrintoutRules, FullPrintoutOwnersAndLiens)
{
    const TMapRow lease = MapRow({{"Own1Type", "L"},
                               {"LeaseNameType", "C"},
                               {"LeaseName", "LEASECO"},
                               {"Own2LastName", "IGNORED"},
                               {"DisabledCode", "0"},
                               {"PlateTagCode", "NR"},
                               {"Lien1City", "ERIE"},
                               {"Lien1State", "PA"},
                               {"Lien1Zip", "16501"},
                               {"Lien2City", "ERIE"},
                               {"LienA1MiddleName", "SUITE"},
                               {"Lien1Code", "7"}});
    QMap<QString, QString> p = FullValues(lease, Env());
    EXPECT_EQ(p["Right Heading"], QStringLiteral("FIRST LESSEE"));
    EXPECT_EQ(p["Right Name:"], QStringLiteral("LEASECO"));
    EXPECT_EQ(p["Right Type:"], QStringLiteral("%1:C").arg(int(ltOwnType)));
    EXPECT_EQ(p["Disabled Vet:"], QString());
    EXPECT_EQ(p["Lien1 Address 2:"], QString());
    // A city without a state and ZIP prints nothing, while a full set has two blanks before the
    // ZIP.
    EXPECT_EQ(p["Lien2 City St:"], QString());
    EXPECT_EQ(p["Lien1 City St:"], QStringLiteral("ERIE, PA  16501"));
    const TMapRow single = MapRow({{"Own1Type", "I"},
                                {"Own1FirstName", "JANE"},
                                {"Own1LastName", "DOE"},
                                {"PlateTagCode", "N"},
                                {"LienA1MiddleName", "SUITE"},
                                {"Lien1Code", "7"}});
    p = FullValues(single, Env());
    EXPECT_EQ(p["Right Heading"], QString());
    EXPECT_EQ(p["Right Name:"], QString());
    EXPECT_EQ(p["Owner Name:"], QStringLiteral("JANE DOE"));
    EXPECT_EQ(p["Lien1 Address 2:"], QStringLiteral("SUITE7"));
    EXPECT_EQ(p["City ST:"], QString());
}

// TR2 is admitted while the status is P or R and no longer at T; TO is admitted at T and not at P.
// An empty type with T counts like TO, but with an empty status as well nothing is admitted.
TEST(PrintoutRules, PullTicketTransmissionFilterByTypeAndStatus)
{
    const std::tuple<const char*, const char*, bool> cases[] = {
        {"TR2", "P", true}, {"TR2", "R", true}, {"TR2", "T", false}, {"TO", "T", true},
        {"TO", "P", false}, {"", "T", true},    {"", "", false}};
    for (const auto& [type, status, admitted] : cases)
        EXPECT_EQ(PullTicketAdmits(QLatin1String(type), QLatin1String(status)), admitted) << type << "/" << status;
}

TEST(PrintoutRules, PullTicketTotalsAreExactCents)
{
    // Fee3 to Fee6 add up to 1000 + 500 + 1500 + 0 = 3000 cents, and EFTAmount adds 10000 for the
    // grand total of 13000.
    const TMapRow row = MapRow({{"Fee3", "10.00"},
                             {"Fee4", "5.00"},
                             {"Fee5", "15.00"},
                             {"Fee6", "0"},
                             {"EFTAmount", "100.00"},
                             {"Own1Type", "C"},
                             {"Own1LastName", "ACME"},
                             {"Own1FirstName", "IGNORED"},
                             {"Own2Type", "I"},
                             {"Own2FirstName", "JANE"},
                             {"Own2LastName", "DOE"},
                             {"RepPlate", "R1"},
                             {"EmisInspInd", "2"},
                             {"TitleFee", "07"}});
    const QMap<QString, QString> p = PullTicketValues(row, Env());
    EXPECT_EQ(p["Messenger Total Fees:"], QStringLiteral("$30.00"));
    EXPECT_EQ(p["Grand Total:"], QStringLiteral("$130.00"));
    EXPECT_EQ(p["Owner:"], QStringLiteral("ACME and JANE DOE"));
    EXPECT_EQ(p["Plate Number:"], QStringLiteral("R1"));
    EXPECT_EQ(p["Emission Msg:"], QString());
    EXPECT_EQ(p["Override Code:"], QStringLiteral("7"));
    EXPECT_EQ(p["messages heading"], QString());
    // ten cents added a thousand times is exactly a hundred dollars
    EXPECT_EQ(CentsText(SumCents(QStringList(1000, QStringLiteral("0.10")))), QStringLiteral("$100.00"));
    // A third decimal does not raise the cent, so 1.005 counts 100, and text that is no number
    // counts 0. Unlike TqrPostingStatus::ParseAmountCents, SumCents takes a dollar sign and
    // thousands commas: -250 + 100025 = 99775.
    const std::pair<QStringList, qint64> sums[] = {{{"1.005", "x", ""}, 100}, {{"-2.50", "$1,000.25"}, 99775}};
    for (const auto& [amounts, cents] : sums)
        EXPECT_EQ(SumCents(amounts), cents) << amounts.join(QLatin1Char(' ')).toStdString();
}

TEST(PrintoutRules, InquiryDatesAndPackedFields)
{
    // Three stored forms give one printed form. 1899-12-30 is a valid calendar day but prints
    // blank, as does text that is no date.
    const std::pair<const char*, const char*> dates[] = {{"2024-03-05", "03/05/2024"}, {"03/05/2024", "03/05/2024"},
                                                         {"20240305", "03/05/2024"},   {"NOT A DATE", ""},
                                                         {"1899-12-30", ""},           {"", ""}};
    for (const auto& [text, printed] : dates)
        EXPECT_EQ(InquiryDate(QLatin1String(text)), QLatin1String(printed)) << text;
    // Make, weights and LsrCity are cut by position, so the blanks inside these literals count.
    // MakeBody is 5 + 3 + 5 characters, where the make keeps its trailing blank; Weight is 5 + 5 +
    // 9 + 9; LsrCity has the city padded to 14, then two for the state and nine ZIP digits. One
    // character too many would shift each value after it.
    const TMapRow row = MapRow({{"MakeBody", "FORD F15PKUP1"},
                             {"Weight", "0600008000000000900000000110"},
                             {"Color", "AB12J678901DPA    Z"},
                             {"TitleDate", "garbage"},
                             {"ReasonCode", "N"},
                             {"NameReq", "26347P0000123A0001"},
                             {"Cond9", "STOP 9"},
                             {"LsrCity", "PITTSBURGH    PA152221234"}});
    const QMap<QString, QString> p = InquiryValues(row, Env());
    EXPECT_EQ(p["MAKE:"], QStringLiteral("%1:FORD ").arg(int(ltVehMake)));
    EXPECT_EQ(p["MODEL:"], QStringLiteral("F15"));
    EXPECT_EQ(p["BODY TYPE:"], QStringLiteral("%1:PKUP1").arg(int(ltVehBody)));
    EXPECT_EQ(p["GVWR:"], QStringLiteral("06000"));
    EXPECT_EQ(p["GCWR:"], QStringLiteral("08000"));
    EXPECT_EQ(p["RRGW:"], QStringLiteral("000000900"));
    EXPECT_EQ(p["RRGCW:"], QStringLiteral("000000110"));
    EXPECT_EQ(p["DEALER TITLE:"], QStringLiteral("0"));
    EXPECT_EQ(p["STATE OF ORIGIN:"], QStringLiteral("PA"));
    EXPECT_EQ(p["LEMON:"], QStringLiteral("%1:I  12").arg(int(ltbrand)));
    EXPECT_EQ(p["TITLE DATE:"], QString());
    // ReasonCode N withholds the WID even though NameReq holds one, and changes the title; Y below
    // brings the WID back and adds the imaging note.
    EXPECT_EQ(p["WID"], QString());
    EXPECT_EQ(p["title"], QStringLiteral("PENN DOT * NOT VALID FOR LIEN VERIFICATION PURPOSES *"));
    EXPECT_EQ(p["imaging note"], QString());
    // One filled stop is enough, here the ninth; StopPairs skips the unset ones and gives this
    // text an empty second part.
    EXPECT_EQ(p["STOPS:"], QStringLiteral("Yes"));
    EXPECT_EQ(p["LIENS:"], QStringLiteral("No"));
    // section starts at the third line, so the two lines before it are there even though the row
    // has nothing for them.
    EXPECT_EQ(p["LESSEE:"].section(QLatin1Char('\n'), 2), QStringLiteral("PITTSBURGH, PA  15222-1234"));
    EXPECT_EQ(StopPairs(row), (QList<std::pair<QString, QString>>{{QStringLiteral("STOP 9"), QString()}}));
    TMapRow valid = row;
    valid.Set(QStringLiteral("ReasonCode"), QStringLiteral("Y"));
    // A second lien without a first also turns LIENS to Yes.
    valid.Set(QStringLiteral("Lien2Line1"), QStringLiteral("BANK"));
    const QMap<QString, QString> v = InquiryValues(valid, Env());
    EXPECT_EQ(v["WID"], QStringLiteral("26347P0000123A0001"));
    EXPECT_EQ(v["title"], QStringLiteral("PENN DOT LIEN VERIFICATION"));
    EXPECT_EQ(v["imaging note"], QStringLiteral("Please Forward a Copy to XOQ Warehouse for Imaging"));
    EXPECT_EQ(v["LIENS:"], QStringLiteral("Yes"));
    EXPECT_EQ(InquiryValues(MapRow({}), Env())["barcode text"], QString());
}

// Status 0 is a success; 1F lists the messages, and 9 fails with no description even though a
// message is there. A message loses its number and the blank after it, and an empty one leaves no
// empty line. Msg10 has to come last: in QMap's text order it would stand before Msg3 and print
// TEN before TWO.
TEST(PrintoutRules, LicenceVerificationStatusAndCaption)
{
    const struct {
        const char* status;
        QMap<QString, QString> messages;
        const char* text;
        const char* description;
    } cases[] = {{"0", {{"Msg1", "0001 VALID LICENSE"}}, "SUCCESS", "VALID LICENSE"},
                 {"1F",
                  {{"Msg1", "0001 ONE"}, {"Msg2", ""}, {"Msg3", "0003 TWO"}, {"Msg10", "0010 TEN"}},
                  "Failure",
                  "ONE\nTWO\nTEN"},
                 {"9", {{"Msg1", "0001 IGNORED"}}, "Failure", ""}};
    for (const auto& c : cases) {
        TMapRow row(c.messages);
        row.Set(QStringLiteral("Status"), QLatin1String(c.status));
        const QMap<QString, QString> p = DldvValues(row, Env());
        EXPECT_EQ(p["Status :"], QLatin1String(c.text)) << c.status;
        EXPECT_EQ(p["Status Description :"], QLatin1String(c.description)) << c.status;
    }
    const TMapRow id = MapRow({{"Power", "I"}, {"LicenseReq", "20271231"}});
    EXPECT_EQ(DldvValues(id, Env())["licence caption"], QStringLiteral("Identification Card :"));
    EXPECT_EQ(DldvValues(id, Env())["Date of Expiration :"], QStringLiteral("12/31/2027"));
    EXPECT_EQ(DldvValues(MapRow({}), Env())["licence caption"], QStringLiteral("Driver License Number :"));
}

TEST(PrintoutRules, RegistrationListColumns)
{
    const TMapRow row = MapRow({{"Control", "C1"},
                             {"TransactionStatus", "T"},
                             {"OwnLocAddress1", "DOE, "},
                             {"OwnLocAddress2", "JOHN"},
                             {"EFTAmount", "12.5"},
                             {"PlateTagCode", "N"}});
    // value() returns an empty string past the end, so a list that is too short fails a comparison
    // here and does not stop the run.
    const QStringList columns = ListColumns(row, Env());
    EXPECT_EQ(columns.value(1), QStringLiteral("Complete"));
    EXPECT_EQ(columns.value(2), QStringLiteral("DOE, JOHN"));
    EXPECT_EQ(columns.value(6), QStringLiteral("desc N"));
    EXPECT_EQ(columns.value(7), QStringLiteral("$12.50"));
}

// The list's fee prints as every report prints money, to the cent at any size.
TEST(PrintoutRules, RegistrationListFeeIsExactMoney)
{
    // The minus goes before the dollar sign, and an empty amount is $0.00. The last amount is
    // 9007199254740993 cents, one more than 2^53, so a double would lose its final cent.
    const std::pair<const char*, const char*> cases[] = {
        {"", "$0.00"},
        {"1992", "$1,992.00"},
        {"2633.7", "$2,633.70"},
        {"-12.05", "-$12.05"},
        // Past 2^53 cents a binary double no longer holds every cent.
        {"90071992547409.93", "$90,071,992,547,409.93"},
    };
    for (const auto& [amount, printed] : cases)
        EXPECT_EQ(ListFee(QString::fromLatin1(amount)), QString::fromLatin1(printed)) << amount;
}

TEST(PrintoutRules, AcceptanceRowsKeepNamesWithCommasAndBlanksWhole)
{
    // The line names its values, so a value left out does not shift the others: no hardware id is
    // given, the fifth column stays empty, and the date still lands in the sixth.
    const QString line =
        CDVJoinCommaText({QStringLiteral("Juridiction=PA"), QStringLiteral("CMF=C123"), QStringLiteral("UserID=jdoe"),
                          QStringLiteral("UserName=DOE, JOHN Q"), QStringLiteral("AcceptDte=12/01/2026")});
    const TAgreementAcceptance row = AcceptanceFromCommaText(line);
    EXPECT_EQ(AcceptanceColumns(row),
              (QStringList{QStringLiteral("PA"), QStringLiteral("C123"), QStringLiteral("jdoe"),
                           QStringLiteral("DOE, JOHN Q"), QString(), QStringLiteral("12/01/2026")}));
}

TEST(PrintoutRules, AcceptanceKeyListReadsBackAsTheSameRows)
{
    // The name holds an apostrophe, quotes and a comma, the hardware id a blank and a comma;
    // written without quoting, they would come back cut into pieces. A row with nothing set still
    // gives a line of its own and reads back as six empty columns.
    TAgreementAcceptance row;
    row.jurisdiction = QStringLiteral("PA");
    row.userName = QStringLiteral("O'NEIL, \"RED\" J");
    row.hardwareId = QStringLiteral("HW 1,2");
    row.acceptDate = QStringLiteral("12/01/2026 10:00");
    const QStringList lines = AcceptanceKeyList({row, TAgreementAcceptance{}});
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(AcceptanceColumns(AcceptanceFromCommaText(lines[0])), AcceptanceColumns(row));
    EXPECT_EQ(AcceptanceColumns(AcceptanceFromCommaText(lines[1])), QStringList(6, QString()));
}

TEST(PrintoutRules, MV1005CarriesTheSixValuesAsStored)
{
    const TMapRow row = MapRow({{"VehYear", "2020"},
                             {"VehMake", "MACK"},
                             {"VehVIN", "1M1AN07Y0LM000001"},
                             {"TitleNum", "T1"},
                             {"EmisOdom", "33000"},
                             {"VehGrossWeight", "40000"}});
    const QMap<QString, QString> p = MV1005Values(row);
    // The size check keeps a seventh value from slipping in. EmisOdom supplies the manufacturer's
    // weight and VehGrossWeight the requested one, and both print without a thousands comma.
    EXPECT_EQ(p.size(), 6);
    EXPECT_EQ(p["Manufacturer's GVWR:"], QStringLiteral("33000"));
    EXPECT_EQ(p["Requested Registered Gross Weight:"], QStringLiteral("40000"));
}

} // namespace
