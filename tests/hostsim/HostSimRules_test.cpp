// The simulated host's answers to each record type. Requests are written by hand from the record layouts; the
// answers are read with the program's record codec, so the simulator's own reading of the layouts and the
// codec's check each other.
#include "HostSimProcess.h"
#include "RecordText.h"
#include "platform/text/Cp1252.h"
#include "processing/codec/CParse.h"
#include "support/TestClock.h"

#include <QDate>
#include <gtest/gtest.h>

using namespace kyx;
using kyxtest::HostSimProcess;
using kyxtest::record;
using kyxtest::section;

namespace
{

// Sends hand-built records to a simulated host and checks the decoded answers field by field. A
// request is put together from numbered fields by section() and record(), goes through exchange(),
// which sends it and parses the answer with the layout the caller names, and is read with value().
// Each fixture test has a host of its own, so plates start at KYX1000 and no deal is on file.
// Within a test the order of requests matters, because the host remembers deals, plates and
// titles. The fixed clock must exist before the host, which takes its business day from it.
const QString VersionHostSimRules = QStringLiteral("1.0.0.1");

// One registration request; the section 2 owner, section 5 deal and section 6 vehicle can be changed.
struct Deal {
    // The defaults make a deal the host accepts, so a test changes just the fields it is about.
    // Fields left empty here are sent empty.
    QString type = QStringLiteral("PRLM");
    QString control = QStringLiteral("10000001");
    QString vin = QStringLiteral("1HGCM82633A004352");
    QString first = QStringLiteral("JOHN"), last = QStringLiteral("PUBLIC");
    QString titleNum;
    QString plate, weightClass;
    QString certificate;
    QString dealType;
    QString issued, expires = QStringLiteral("20260531"), regYears;

    QString text() const
    {
        // A section's place in the list is its number, so the empty ones must stay to keep the
        // later ones in position. Amounts carry no decimal point: "2000000" is a price of
        // 20,000.00 and "500000" a trade-in of 5,000.00.
        return record({section({{1, "PA01"}, {2, "DEMO01"}, {4, "CLERK1"}, {6, type}, {9, titleNum}}),
                       section({{2, first}, {4, last}, {5, "I"}, {48, regYears}}),
                       {},
                       {},
                       section({{3, control}, {6, weightClass}, {15, "500000"}, {20, "2000000"}, {26, certificate}}),
                       section({{5, vin}, {33, dealType}}),
                       section({{1, issued}, {2, expires}, {5, plate}, {14, "PC"}}),
                       {},
                       QStringLiteral("~~~~A;O1|||~")});
    }
};

class HostSimRulesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The session has to be open before a record can be sent. A failed assertion in SetUp
        // keeps the test body from running, so later failures are not blamed on the record rules.
        library.configure(host.config());
        ASSERT_EQ(library.VantrelCompXoqHostOpen(smOriginateAttended, QStringLiteral("CLERK1"), VersionHostSimRules,
                                                 QStringLiteral("DEMO01")),
                  vtSuccess);
    }

    // Sends a record and reads the answer with the layout of recType into a name=value list.
    QStringList exchange(const QString& text, TRecordType recType, TVantrelReturn expected = vtGoodPacket)
    {
        // The expected result concerns the transport, not the decision: a refused deal still
        // arrives as a good packet and carries its refusal in TransStat. The text is sent and read
        // in code page 1252.
        const VantrelAnswer answer =
            library.VantrelXoqHostSendRcv(toCp1252(text), QStringLiteral("DEMO01"), QStringLiteral("T01"));
        const TVantrelReturn result = answer.result;
        lastAnswer = fromCp1252(answer.text);
        EXPECT_EQ(result, expected) << lastAnswer.toStdString();
        QStringList values;
        // fields works on values itself, so what the parser stores through it is what the function
        // returns.
        TNameValueFields fields(values);
        TParse().VantrelParseIncoming(fields, lastAnswer, recType);
        return values;
    }

    static QString value(const QStringList& list, const char* name)
    {
        // The wrapper needs a list it may change, so a constant list is copied first.
        QStringList copy = list;
        return TNameValueFields(copy).text(QString::fromLatin1(name));
    }

    kyxtest::FixedClock clock; // before the host, which starts on the clock's day
    // Two controls to a page, so that three pending deals are enough to need a second page in the
    // recover list test.
    HostSimProcess host{{QStringLiteral("--page-size"), QStringLiteral("2")}};
    Vantrel library;
    // The raw answer of the latest exchange, kept for failure messages, since the parsed list no
    // longer shows how the record was laid out.
    QString lastAnswer;
};

} // namespace

TEST_F(HostSimRulesTest, APreliminaryRecordReservesInventoryAndAnswersFeesAndNmvtis)
{
    const QStringList a = exchange(Deal().text(), rtTitle);
    EXPECT_EQ(value(a, "TransStat"), QStringLiteral("0"));
    EXPECT_EQ(value(a, "Plate"), QStringLiteral("KYX1000"));
    EXPECT_EQ(value(a, "Fee1"), QStringLiteral("39.00"));
    EXPECT_EQ(value(a, "Fee2"), QStringLiteral("58.00"));
    EXPECT_EQ(value(a, "RegFee"), QStringLiteral("5.00"));
    EXPECT_EQ(value(a, "LocalTax"), QStringLiteral("900.00")); // 6 % of 20,000.00 less the 5,000.00 trade
    // The debit is the sum of the four amounts above: 39.00 + 58.00 + 5.00 + 900.00 = 1002.00.
    EXPECT_EQ(value(a, "EFTAmount"), QStringLiteral("1002.00"));
    // Section 9 is a packed text with parts split by "/". The sixth part, index 5, names the type
    // of the record answered.
    const QString packed = value(a, "Section9");
    EXPECT_EQ(packed.section(QLatin1Char('/'), 5, 5), QStringLiteral("PRLM"));
    EXPECT_TRUE(packed.contains(QStringLiteral("NO BRANDS REPORTED")));
    EXPECT_TRUE(packed.endsWith(QStringLiteral("~A;O1|||~"))); // the power-of-attorney group is kept
    // Asking again for the same control gives the same plate; another control gets the next one.
    EXPECT_EQ(value(exchange(Deal().text(), rtTitle), "Plate"), QStringLiteral("KYX1000"));
    // A new control takes the next plate, KYX1001, because KYX1000 stays reserved for the first.
    // The weight class is what this deal adds for the sticker number checked below.
    Deal other;
    other.control = QStringLiteral("10000002");
    other.weightClass = QStringLiteral("5");
    const QStringList b = exchange(other.text(), rtTitle);
    EXPECT_EQ(value(b, "Plate"), QStringLiteral("KYX1001"));
    EXPECT_EQ(value(b, "Unsticker"), QStringLiteral("WS5000"));
}

// The host gives a registering deal without an expiry its own, from the issue date and the registration years.
TEST_F(HostSimRulesTest, ADealWithoutExpiryGetsTheHostsExpiry)
{
    struct Case {
        const char *what, *type, *issued, *expires, *years, *dealType, *wantIssued, *wantExpires;
    };
    // The expiry is the end of the issue month, the given number of years later: 2026-12-16 plus
    // one year gives 2027-12-31, and 2026-02-15 plus two gives 2028-02-29, in a leap year. Without
    // an issue date the fixed clock's day, 2031-06-17, counts, and without a number of years, one.
    // A given expiry is kept, and deal type "TO" gets none.
    const Case cases[] = {
        {"kept", "PRLM", "20261216", "20270430", "1", "TR1", "20261216", "20270430"},
        {"one year", "PRLM", "20261216", "", "1", "TR1", "20261216", "20271231"},
        {"two years", "PEND", "20260215", "", "2", "NR", "20260215", "20280229"},
        {"issued today", "REGT", "", "", "", "RO", "20310617", "20320630"},
        {"title only", "PRLM", "20261216", "", "1", "TO", "20261216", ""},
    };
    for (const Case& c : cases) {
        Deal deal;
        deal.type = QLatin1String(c.type);
        // The index within the table is the last digit, giving controls 20000000 to 20000004. The
        // host remembers deals by control, so a shared one would let an earlier case affect a
        // later one. The loop variable must stay a reference for the subtraction to work.
        deal.control = QStringLiteral("2000000") + QString::number(&c - cases);
        deal.issued = QLatin1String(c.issued);
        deal.expires = QLatin1String(c.expires);
        deal.regYears = QLatin1String(c.years);
        deal.dealType = QLatin1String(c.dealType);
        const QStringList a = exchange(deal.text(), rtTitle);
        EXPECT_EQ(value(a, "TransStat"), QStringLiteral("0")) << c.what << lastAnswer.toStdString();
        // Dates arrive in the program's short form.
        const auto ymd = [&a](const char* name) {
            // An empty or unreadable date becomes an invalid QDate, whose text is empty. That is
            // how the title-only case matches its empty expected expiry.
            return QDate::fromString(value(a, name), QStringLiteral("MM/dd/yyyy")).toString(QStringLiteral("yyyyMMdd"));
        };
        EXPECT_EQ(ymd("PlateIssueDate"), QLatin1String(c.wantIssued)) << c.what;
        EXPECT_EQ(ymd("PlateExpDate"), QLatin1String(c.wantExpires)) << c.what;
    }
}

TEST_F(HostSimRulesTest, RefusedRegistrationsCarryTheirCodeAndMessages)
{
    // Each case starts from the default deal and changes it in a small function called on the
    // spot, so a row shows just what makes the host refuse.
    const struct {
        const char* what;
        Deal deal;
        const char* code;
        const char* message;
    } cases[] = {
        {"title beginning 99",
         [] {
             Deal d;
             d.titleNum = "99123456";
             return d;
         }(),
         "1", "TITLE NUMBER 99123456 IS NOT ON FILE"},
        {"bad VIN",
         [] {
             Deal d;
             // The last character is the letter O in place of the default's 2. VINs do not use the
             // letters I, O and Q.
             d.vin = "1HGCM82633A00435O";
             return d;
         }(),
         "1", "VIN 1HGCM82633A00435O IS NOT VALID"},
        {"no owner",
         [] {
             Deal d;
             d.last.clear();
             return d;
         }(),
         "1", "OWNER NAME IS REQUIRED"},
        {"DEFY hold",
         [] {
             Deal d;
             d.vin = "3VWFE21C04M000001";
             d.last = "DEFOE";
             return d;
         }(),
         "1", "8617 REGISTRATION SUSPENDED - DEFY HOLD ON 3VWFE21C04M000001"},
        {"dropped WID",
         [] {
             // This case gets the code "R" where the others get "1": the transaction is held, not
             // turned down.
             Deal d;
             d.vin = "5YJSA1E26HF000002";
             d.last = "DROPP";
             return d;
         }(),
         "R", "TRANSACTION HELD - dropped WID FOR 5YJSA1E26HF000002"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QStringList a = exchange(c.deal.text(), rtTitle);
        EXPECT_EQ(value(a, "TransStat"), QString::fromLatin1(c.code));
        EXPECT_EQ(value(a, "Msg1"), QString::fromLatin1(c.message));
        // A refused deal must not be given a plate, or the inventory would lose one to a deal that
        // does not exist.
        EXPECT_TRUE(value(a, "Plate").isEmpty());
    }
}

TEST_F(HostSimRulesTest, AnOwnerWhoIsNotTheOwnerOnRecordGetsTheStatesNames)
{
    // The names sent are close to those on record but not equal: MARIE SMYTHE against MARY ANN
    // SMITH. The host answers with code 4 and its own names, including a second owner who was not
    // sent.
    Deal d;
    d.vin = QStringLiteral("1FTFW1ET5DFC10312");
    d.first = QStringLiteral("MARIE");
    d.last = QStringLiteral("SMYTHE");
    const QStringList a = exchange(d.text(), rtTitle);
    EXPECT_EQ(value(a, "TransStat"), QStringLiteral("4"));
    EXPECT_EQ(value(a, "Own1FirstName"), QStringLiteral("MARY"));
    // The first owner's middle name comes in a field whose name does not follow the pattern of the
    // first and last name fields.
    EXPECT_EQ(value(a, "OwnA1MiddleName"), QStringLiteral("ANN"));
    EXPECT_EQ(value(a, "Own1LastName"), QStringLiteral("SMITH"));
    EXPECT_EQ(value(a, "Own2FirstName"), QStringLiteral("ROBERT"));
    EXPECT_TRUE(value(a, "Section9").contains(QStringLiteral("BRAND REPORTED: SALVAGE")));
}

TEST_F(HostSimRulesTest, PendingThenCompleteThenRecoveredAndBackedOut)
{
    exchange(Deal().text(), rtTitle); // reserves KYX1000
    Deal pend;
    pend.type = QStringLiteral("PEND");
    pend.plate = QStringLiteral("KYX1000");
    EXPECT_EQ(value(exchange(pend.text(), rtTitle), "TransStat"), QStringLiteral("0"));
    // A recovery needs just the header and the control number in section 5; the host fills in the
    // rest from its copy.
    QStringList a = exchange(
        record({section({{1, "PA01"}, {2, "DEMO01"}, {6, "RCVR"}}), {}, {}, {}, section({{3, "10000001"}})}), rtTitle);
    // "0P" marks a deal that is still pending. The same recovery answers a plain "0" once the deal
    // is complete, as below.
    EXPECT_EQ(value(a, "TransStat"), QStringLiteral("0P"));
    EXPECT_EQ(value(a, "Plate"), QStringLiteral("KYX1000"));
    EXPECT_EQ(value(a, "Own1LastName"), QStringLiteral("PUBLIC"));
    // Copied from the pending deal, so control and plate match what the host has on file; type and
    // certificate are what change.
    Deal regt = pend;
    regt.type = QStringLiteral("REGT");
    regt.certificate = QStringLiteral("W1234567");
    EXPECT_EQ(value(exchange(regt.text(), rtTitle), "TransStat"), QStringLiteral("0"));
    // Completing is accepted once. A repeat is refused with a message and does not issue anything
    // again.
    EXPECT_EQ(value(exchange(regt.text(), rtTitle), "Msg1"), QStringLiteral("CONTROL 10000001 IS ALREADY COMPLETE"));
    // Recovery by WID finds the completed deal.
    a = exchange(record({section({{1, "PA01"}, {2, "DEMO01"}, {6, "RCVR"}}), {}, {}, {}, section({{26, "W1234567"}})}),
                 rtTitle);
    EXPECT_EQ(value(a, "TransStat"), QStringLiteral("0"));
    EXPECT_EQ(value(a, "Control"), QStringLiteral("10000001"));
    // Another deal cannot take the issued plate.
    Deal thief = pend;
    thief.control = QStringLiteral("10000009");
    EXPECT_EQ(value(exchange(thief.text(), rtTitle), "Msg1"),
              QStringLiteral("PLATE KYX1000 IS HELD FOR CONTROL 10000001"));
    // A back-out on the same day is accepted and puts the plate back into the inventory.
    Deal back = regt;
    back.type = QStringLiteral("BACK");
    EXPECT_EQ(value(exchange(back.text(), rtTitle), "TransStat"), QStringLiteral("0"));
    // The second back-out is refused because the first one already undid the deal.
    EXPECT_EQ(value(exchange(back.text(), rtTitle), "TransStat"), QStringLiteral("1"));
    EXPECT_TRUE(library.VantrelGetInventoryToFile(QStringLiteral("T01"), QStringLiteral("PC"), QStringLiteral("V"),
                                                  host.scratch(QStringLiteral("inv"))));
    QFile inv(host.scratch(QStringLiteral("inv")));
    ASSERT_TRUE(inv.open(QIODevice::ReadOnly));
    // The returned plate stands at the head of the list, before plates not yet given out, so it is
    // the next one to be used.
    EXPECT_TRUE(inv.readAll().startsWith("KYX1000:"));
}

// The completing answer carries what the certificate prints from the host; the pending one issues no WID.
TEST_F(HostSimRulesTest, ACompletedDealGetsItsWidTransactionOwnerAndProcessor)
{
    Deal pend;
    pend.type = QStringLiteral("PEND");
    pend.dealType = QStringLiteral("TR2");
    // The pending answer is taken first, so that the fields checked below can be seen to be empty
    // until the deal is complete.
    const QStringList pending = exchange(pend.text(), rtTitle);
    for (const char* field : {"Certificate", "EFTDate", "EmisInsExpDate"})
        EXPECT_EQ(value(pending, field), QString()) << field;
    Deal regt = pend;
    regt.type = QStringLiteral("REGT");
    const QStringList a = exchange(regt.text(), rtTitle);
    const QString wid = value(a, "Certificate");
    // The WID is 18 characters long: the day of completion as eight digits, 20310617 under the
    // fixed clock, and ten more characters.
    EXPECT_EQ(wid.size(), 18) << wid.toStdString();
    EXPECT_TRUE(wid.startsWith(clock.today().toString(QStringLiteral("yyyyMMdd")))) << wid.toStdString();
    EXPECT_EQ(value(a, "OwnDwellAddr1"), QStringLiteral("TITLE AND REGISTRATION"));
    // Last name first. "PUBLIC JOHN" fits into one field, so the second one stays empty.
    EXPECT_EQ(value(a, "OwnLocAddress1"), QStringLiteral("PUBLIC JOHN"));
    EXPECT_EQ(value(a, "OwnLocAddress2"), QString());
    // The processor is the clerk from field 4 of the request's header, not the user of a later
    // recovery.
    EXPECT_EQ(value(a, "OwnLocCity"), QStringLiteral("CLERK1"));
    // The host's process and debit dates: the day it completed the deal.
    for (const char* field : {"EFTDate", "EmisInsExpDate"})
        EXPECT_EQ(value(a, field), clock.today().toString(QStringLiteral("MM/dd/yyyy"))) << field;
    // The WID finds the deal again.
    const QStringList found = exchange(
        record({section({{1, "PA01"}, {2, "DEMO01"}, {6, "RCVR"}}), {}, {}, {}, section({{26, wid}})}), rtTitle);
    EXPECT_EQ(value(found, "Control"), QStringLiteral("10000001"));

    // Another deal gets another number; a name longer than one field goes on in the second, a blank at the
    // cut marked "*".
    Deal other = regt;
    other.control = QStringLiteral("10000002");
    other.vin = QStringLiteral("1HGCM82633A004353");
    // With " JOHN" the name has 34 characters. The first field takes 30, and the thirtieth is the
    // blank after the last name, so it becomes "*" and JOHN goes into the second field.
    other.last = QString(29, QLatin1Char('A'));
    other.first = QStringLiteral("JOHN");
    const QStringList b = exchange(other.text(), rtTitle);
    EXPECT_NE(value(b, "Certificate"), wid);
    EXPECT_EQ(value(b, "OwnLocAddress1"), QString(29, QLatin1Char('A')) + QLatin1Char('*'));
    EXPECT_EQ(value(b, "OwnLocAddress2"), QStringLiteral("JOHN"));
}

// A completing record of a deal with its owner's address; dealType "CT" with a correction type makes it a
// correction of name and address (plate tag code "MA").
QString Completed(const char* control, const char* dealType, const QString& last, const QString& first,
                  const char* address, const char* vin = "1HGCM82633A004352", const char* correction = "")
{
    // Turned into a QByteArray so that the text is compared; "==" on two char pointers would
    // compare addresses.
    const bool ct = QByteArray(dealType) == "CT";
    const auto L = [](const char* text) { return QString::fromLatin1(text); };
    // The lessee is sent in section 4 of each record made here, so a lessee correction needs no
    // other data. "MA" is put into section 7 for a correction alone; any other deal sends that
    // field empty.
    return record({section({{1, "PA01"}, {2, "DEMO01"}, {4, "CLERK1"}, {6, "REGT"}}),
                   section({{2, first}, {4, last}, {5, "I"}, {15, L(address)}, {17, "ERIE"}, {18, "PA"}, {19, "16501"},
                            {20, "ERIE"}, {21, L(correction)}}),
                   section({}),
                   section({{1, "LEASING CO"}, {8, "LEE"}}),
                   section({{3, L(control)}}),
                   section({{5, L(vin)}, {33, L(dealType)}}),
                   section({{3, ct ? QStringLiteral("MA") : QString()}})});
}

// The correction's answer carries the owner, address, transaction, WID and dates it replaces, in the fields the
// amended certificate prints them from; the corrected owner stays in the host's owner name fields.
TEST_F(HostSimRulesTest, ACorrectionAnswersTheOwnerAndTransactionItReplaces)
{
    // 29 characters, so that " JOHN" makes 34 and the old owner's name has to be spread over
    // several answer fields.
    const QString longLast = QStringLiteral("WASHINGTON-MONTGOMERY HALLORA");
    const QStringList earlier =
        exchange(Completed("10000001", "TR2", longLast, QStringLiteral("JOHN"), "1 OLD ROAD"), rtTitle);
    const QString wid = value(earlier, "Certificate");
    // Stops the test if no WID was issued, since an empty one would make the comparison with
    // Lease1MiddleName below say nothing.
    ASSERT_EQ(wid.size(), 18);
    // The same VIN ties the correction to the earlier deal. The control is new because a
    // correction is a deal of its own.
    const QStringList a = exchange(
        Completed("10000002", "CT", QStringLiteral("RIVERA"), QStringLiteral("ANA"), "12 PINE ST", "1HGCM82633A004352", "1"),
        rtTitle);
    EXPECT_EQ(value(a, "TransStat"), QStringLiteral("0")) << lastAnswer.toStdString();
    EXPECT_EQ(value(a, "Lien1Supp") + value(a, "Lien2Supp") + value(a, "TradeToName"), longLast + QStringLiteral(" JOHN"));
    // The first field holds "WASHINGTON-MONT", 15 characters, which leaves 19 for the other two.
    // Joined without separators they must give the whole name.
    EXPECT_EQ(value(a, "Lien1Supp").size(), 15);
    // The field names say little about what they carry here: the old WID comes in a lease field
    // and old dates in inspection and lien fields. Dates are compared with the earlier answer
    // instead of a fixed text. The last entry is empty because correction type "1" does not
    // concern a lessee.
    const std::pair<const char*, QString> expected[] = {
        {"OwnDwellAddr2", QStringLiteral("1 OLD ROAD")},
        {"OwnDwellCity", QStringLiteral("ERIE")},
        {"OwnDwellState", QStringLiteral("PA")},
        {"OwnLocCounty", QStringLiteral("ERIE")},
        {"OwnDwellZIP", QStringLiteral("16501")},
        {"OwnDwellAddr1", QStringLiteral("TITLE AND REGISTRATION")},
        {"Lease1MiddleName", wid},
        {"EmisInspDate", value(earlier, "EmisInsExpDate")},
        {"Lien2Date", value(earlier, "EFTDate")},
        {"SafetyInspDate", value(earlier, "EmisInsExpDate")},
        {"OwnLocAddress1", QStringLiteral("RIVERA ANA")},
        {"Own1TimeAddress1", QString()},
    };
    for (const auto& [field, want] : expected)
        EXPECT_EQ(value(a, field), want) << field;
    EXPECT_NE(value(a, "Certificate"), wid) << "the correction gets a WID of its own";
}

// A vehicle the host knows only by its title answers the title's owner; a lessee correction answers the
// corrected lessee's name; a vehicle the host has no record of cannot be corrected.
TEST_F(HostSimRulesTest, ACorrectionFromTheTitleOnRecordOfALesseeOrOfNoRecord)
{
    // No deal with this VIN was sent before, so what is replaced comes from a title the host
    // starts with.
    const QStringList title = exchange(
        Completed("10000003", "CT", QStringLiteral("SMITH"), QStringLiteral("MARY"), "5 NEW ST", "1FTFW1ET5DFC10312", "1"),
        rtTitle);
    EXPECT_EQ(value(title, "Lien1Supp") + value(title, "Lien2Supp"), QStringLiteral("SMITH MARY ANN"));
    // This text takes the place of "TITLE AND REGISTRATION", which a deal completed at the host
    // gives. A title on record has no WID either, so Lease1MiddleName stays empty.
    EXPECT_EQ(value(title, "OwnDwellAddr1"), QStringLiteral("TITLE ON RECORD"));
    EXPECT_EQ(value(title, "SafetyInspDate"), QStringLiteral("01/15/2020"));
    EXPECT_EQ(value(title, "Lease1MiddleName"), QString());
    const QStringList lessee = exchange(
        Completed("10000004", "CT", QStringLiteral("SMITH"), QStringLiteral("MARY"), "5 NEW ST", "1FTFW1ET5DFC10312", "2"),
        rtTitle);
    // Company and name from section 4 of the request, joined by a blank.
    EXPECT_EQ(value(lessee, "Own1TimeAddress1"), QStringLiteral("LEASING CO LEE"));
    const QStringList unknown = exchange(
        Completed("10000005", "CT", QStringLiteral("SMITH"), QStringLiteral("MARY"), "5 NEW ST", "1G1YY22G965100001", "1"),
        rtTitle);
    EXPECT_EQ(value(unknown, "TransStat"), QStringLiteral("1"));
    EXPECT_EQ(value(unknown, "Msg1"), QStringLiteral("NO RECORD OF VIN 1G1YY22G965100001 TO CORRECT"));
}

TEST_F(HostSimRulesTest, AnAmendmentChangesTheHostsCopy)
{
    Deal regt;
    regt.type = QStringLiteral("REGT");
    exchange(regt.text(), rtTitle);
    // An amendment carries just what changes, and empty sections leave the host's copy as it is:
    // the owner is still PUBLIC afterwards. Field 14 is an amount without a decimal point, so
    // "4500" comes back as 45.00.
    const QString updt = record({section({{1, "PA01"}, {2, "DEMO01"}, {6, "UPDT"}, {14, "4500"}}),
                                 {},
                                 {},
                                 {},
                                 section({{3, "10000001"}, {26, "W7654321"}}),
                                 section({{5, "2HGCM82633A004352"}})});
    QStringList a = exchange(updt, rtTitle);
    EXPECT_EQ(value(a, "TransStat"), QStringLiteral("0"));
    EXPECT_EQ(value(a, "VehVIN"), QStringLiteral("2HGCM82633A004352"));
    EXPECT_EQ(value(a, "EFTAmount"), QStringLiteral("45.00"));
    EXPECT_EQ(value(a, "Own1LastName"), QStringLiteral("PUBLIC"));
    // The control occurs once in the text, so replacing it gives the same amendment for a deal the
    // host does not have.
    QString other = updt;
    other.replace(QStringLiteral("10000001"), QStringLiteral("10000077"));
    EXPECT_EQ(value(exchange(other, rtTitle), "Msg1"),
              QStringLiteral("CONTROL 10000077 IS NOT ELIGIBLE FOR AMENDMENT"));
}

TEST_F(HostSimRulesTest, ATitleInquiryAnswersVehicleOwnerAndLienData)
{
    // Inquiries have a layout of their own: the search key is in section 2, here the VIN in field
    // 5, and the inquiry's own number in section 3.
    const QString tinq = record({section({{1, "PA02"}, {2, "DEMO01"}, {6, "TINQ"}}),
                                 section({{5, "1FTFW1ET5DFC10312"}}), section({{1, "55550001"}})});
    const QStringList a = exchange(tinq, rtInquiry);
    EXPECT_EQ(value(a, "Status"), QStringLiteral("0"));
    EXPECT_EQ(value(a, "Title"), QStringLiteral("54321002"));
    EXPECT_FALSE(value(a, "DMVDate").isEmpty()) << "the day the host answered";
    EXPECT_EQ(value(a, "ModelYear"), QStringLiteral("2013"));
    // Make and body share one text with fixed columns: the make starts at 0 and the body at 8, so
    // a short make is padded with blanks. The weight, axle and colour checks below cut their
    // values out by position in the same way.
    const QString makeBody = value(a, "MakeBody");
    EXPECT_EQ(makeBody.mid(0, 5).trimmed(), QStringLiteral("FORD"));
    EXPECT_EQ(makeBody.mid(8, 5), QStringLiteral("PK"));
    const QString weight = value(a, "Weight");
    EXPECT_EQ(weight.mid(0, 5).toInt(), 4500);
    EXPECT_EQ(weight.mid(10, 9).toInt(), 4500);
    EXPECT_EQ(value(a, "VehInsCode").mid(6, 8).trimmed(), QStringLiteral("2"));
    EXPECT_EQ(value(a, "Color").mid(9, 1), QStringLiteral("N"));
    // The owners run on from one field into the next, so the two are joined before the split; a
    // cut could fall inside a name. Four parts belong to an owner: type, first, middle and last
    // name. Robert has no middle name, and his empty part keeps the count at eight.
    const QStringList owners = (value(a, "OwnLine6") + value(a, "Lien2Status")).split(QLatin1Char('|'));
    EXPECT_EQ(owners, (QStringList{"I", "MARY", "ANN", "SMITH", "I", "ROBERT", "", "SMITH"}));
    EXPECT_EQ(value(a, "Lien1Line3"), QStringLiteral("PITTSBURGH PA 15222"));
    EXPECT_EQ(value(a, "Lien1Date"), QStringLiteral("03/10/2021"));
    EXPECT_TRUE(value(a, "Cond1").isEmpty());
    // The host keeps the answer: an inquiry recovery returns it, and a registration recovery of that number says
    // it is an inquiry.
    const QStringList copy = exchange(
        record({section({{1, "PA02"}, {2, "DEMO01"}, {6, "ICVR"}}), {}, section({{1, "55550001"}})}), rtInquiry);
    EXPECT_EQ(value(copy, "TranType"), QStringLiteral("ICVR"));
    EXPECT_EQ(value(copy, "Title"), QStringLiteral("54321002"));
    const QStringList rcvr = exchange(
        record({section({{1, "PA01"}, {2, "DEMO01"}, {6, "RCVR"}}), {}, {}, {}, section({{3, "55550001"}})}), rtTitle);
    // Section 9 names the type of the stored record, which is how a caller learns that the number
    // belongs to an inquiry and not to a deal.
    EXPECT_EQ(value(rcvr, "Section9").section(QLatin1Char('/'), 5, 5), QStringLiteral("TINQ"));
}

// A completed title and registration of a vehicle the state had no record of: the owner, address, lien, title
// number, plate, plate type, expiry and vehicle description each in its field of the registration layout.
QString Titled(const char* control, const char* first, const char* last, const char* plate = "KYX1000")
{
    const auto L = [](const char* text) { return QString::fromLatin1(text); };
    // The numbers differ from one another where they could be mixed up, such as 3100, 4200, 4300
    // and 4400 in section 6, so a value that lands in the wrong answer field shows up in the
    // inquiry test.
    return record({section({{1, "PA01"}, {2, "DEMO01"}, {4, "CLERK1"}, {6, "REGT"}, {9, "61234567"}}),
                   section({{2, L(first)}, {4, L(last)}, {5, "I"}, {15, "12 MARKET ST"}, {17, "HARRISBURG"},
                            {18, "PA"}, {19, "17101"}, {32, "Q"}}),
                   section({{4, "PNC BANK"}, {5, "249 FIFTH AVE"}, {6, "PITTSBURGH"}, {7, "PA"}, {8, "15222"},
                            {9, "20261210"}}),
                   {},
                   section({{3, L(control)}, {7, "5"}}),
                   section({{2, "HOND"}, {3, "4D"}, {4, "2019"}, {5, "1HGCV1F38KA000123"}, {6, "3100"}, {7, "4200"},
                            {8, "G"}, {9, "2"}, {10, "12"}, {19, "4300"}, {28, "4400"}, {33, "TR2"}}),
                   section({{2, "20271231"}, {3, "N"}, {5, L(plate)}, {14, "PC"}})});
}

// What the host titled is on the state's record from then on: an inquiry by VIN, title number or plate answers
// it as it answers a seeded title, a later correction changes its owner, and a back-out takes it off again.
TEST_F(HostSimRulesTest, AnInquiryFindsWhatTheHostTitled)
{
    // The rest of the test looks up this title, so it stops here if the host did not accept it.
    ASSERT_EQ(value(exchange(Titled("10000001", "JANE", "CLERKSON"), rtTitle), "TransStat"), QStringLiteral("0"))
        << lastAnswer.toStdString();
    const auto tinq = [](int field, const char* value) {
        return record({section({{1, "PA02"}, {2, "DEMO01"}, {6, "TINQ"}}), section({{field, QString::fromLatin1(value)}}),
                       section({{1, "55550009"}})});
    };
    // The first number is the field of section 2 that holds the key: 5 for the VIN, 3 for the
    // title number, 2 for the plate. The three inquiries must lead to the same record.
    const std::pair<int, const char*> keys[] = {{5, "1HGCV1F38KA000123"}, {3, "61234567"}, {2, "KYX1000"}};
    for (const auto& [field, key] : keys) {
        const QStringList a = exchange(tinq(field, key), rtInquiry);
        ASSERT_EQ(value(a, "Status"), QStringLiteral("0")) << key << ": " << value(a, "Msg1").toStdString();
        // Weight shows how columns are built: 4400 and 4300 take five digits each, 4200 takes
        // nine, and nine zeros follow, giving 04400, 04300, 000004200 and 000000000 in a row.
        // MakeBody is HOND filled up to eight characters, then 4D.
        const std::pair<const char*, QString> expected[] = {
            {"VIN", QStringLiteral("1HGCV1F38KA000123")},
            {"Title", QStringLiteral("61234567")},
            {"TitleDate", clock.today().toString(QStringLiteral("MM/dd/yyyy"))},
            {"License", QStringLiteral("KYX1000")},
            {"PreOdometer", QStringLiteral("PC")},
            {"ExpDate", QStringLiteral("12/31/2027")},
            {"ModelYear", QStringLiteral("2019")},
            {"MakeBody", QStringLiteral("HOND    4D")},
            {"Power", QStringLiteral("G")},
            {"Odometer", QStringLiteral("12")},
            {"DecalYearNum", QStringLiteral("3100")},
            {"Weight", QStringLiteral("0440004300000004200000000000")},
            {"OwnLine1", QStringLiteral("JANE Q CLERKSON")},
            {"OwnLine2", QStringLiteral("12 MARKET ST")},
            {"OwnLine4", QStringLiteral("HARRISBURG")},
            {"Ownership", QStringLiteral("17101")},
            {"Lien1Line1", QStringLiteral("PNC BANK")},
            {"Lien1Line3", QStringLiteral("PITTSBURGH PA 15222")},
            {"Lien1Date", QStringLiteral("12/10/2026")},
        };
        for (const auto& [name, want] : expected)
            EXPECT_EQ(value(a, name), want) << key << " " << name;
        EXPECT_EQ(value(a, "VehInsCode").mid(6, 8).trimmed(), QStringLiteral("2")) << key << " axles";
        EXPECT_EQ(value(a, "EmisStatus").mid(2, 5).trimmed(), QStringLiteral("5")) << key << " seats";
        // Eight parts for two owners. The missing second owner still has four empty ones, hence
        // the bars at the end.
        EXPECT_EQ(value(a, "OwnLine6") + value(a, "Lien2Status"), QStringLiteral("I|JANE|Q|CLERKSON||||")) << key;
    }
    // A correction of the owner's name keeps the registration: its answer names the plate, type and expiry the
    // vehicle keeps, and the corrected owner is the owner on record from then on.
    const QStringList fixed = exchange(
        Completed("10000002", "CT", QStringLiteral("RIVERA"), QStringLiteral("ANA"), "5 NEW ST", "1HGCV1F38KA000123", "1"),
        rtTitle);
    EXPECT_EQ(value(fixed, "TransStat"), QStringLiteral("0")) << lastAnswer.toStdString();
    // The correction's answer gives the old name with the last name first, while an inquiry's
    // OwnLine1 gives it in spoken order, as in "JANE Q CLERKSON".
    EXPECT_EQ(value(fixed, "Lien1Supp") + value(fixed, "Lien2Supp"), QStringLiteral("CLERKSON JANE Q"));
    EXPECT_EQ(value(fixed, "Plate"), QStringLiteral("KYX1000"));
    EXPECT_EQ(value(fixed, "PlateType"), QStringLiteral("PC"));
    EXPECT_EQ(value(fixed, "PlateExpDate"), QStringLiteral("12/31/2027"));
    // Asked again by VIN, the record is a mixture: owner and address come from the correction,
    // plate, vehicle and lien from the first deal, because the correction replaces just what it is
    // about.
    const QStringList after = exchange(tinq(5, "1HGCV1F38KA000123"), rtInquiry);
    EXPECT_EQ(value(after, "OwnLine1"), QStringLiteral("ANA RIVERA"));
    EXPECT_EQ(value(after, "OwnLine2"), QStringLiteral("5 NEW ST"));
    EXPECT_EQ(value(after, "License"), QStringLiteral("KYX1000"));
    EXPECT_EQ(value(after, "MakeBody"), QStringLiteral("HOND    4D"));
    EXPECT_EQ(value(after, "Lien1Line1"), QStringLiteral("PNC BANK"));
    // Backed out on the day, both deals are off the record again.
    for (const char* control : {"10000002", "10000001"})
        EXPECT_EQ(value(exchange(record({section({{1, "PA01"}, {2, "DEMO01"}, {6, "BACK"}}), {}, {}, {},
                                         section({{3, QString::fromLatin1(control)}})}),
                                 rtTitle),
                        "TransStat"),
                  QStringLiteral("0"));
    // The correction was taken back before the deal it rests on, newest first. After both, the
    // plate leads to no record.
    EXPECT_EQ(value(exchange(tinq(2, "KYX1000"), rtInquiry), "Msg1"), QStringLiteral("NO RECORD FOUND"));
}

// A vehicle the host titled is still on record after the host restarts on the same state file.
TEST(HostSimState, WhatTheHostTitledOutlivesARestart)
{
    // This test has no fixture, so it keeps the fixture's order by hand: the clock comes first,
    // and both hosts start on its day.
    const kyxtest::FixedClock clock;
    const kyxtest::ScratchDir dir;
    const QStringList args{QStringLiteral("--db"), dir.file(QStringLiteral("host.db"))};
    // Opens a new session for each call, because the host behind it changes between calls. The
    // record's own first characters choose the layout for the answer: "PA02" is an inquiry, and
    // the rest are read as titles.
    const auto send = [](const HostSimProcess& host, const QString& text) {
        Vantrel library;
        library.configure(host.config());
        EXPECT_EQ(library.VantrelCompXoqHostOpen(smOriginateAttended, QStringLiteral("CLERK1"), VersionHostSimRules,
                                                 QStringLiteral("DEMO01")),
                  vtSuccess);
        const VantrelAnswer answer =
            library.VantrelXoqHostSendRcv(toCp1252(text), QStringLiteral("DEMO01"), QStringLiteral("T01"));
        QStringList values;
        TNameValueFields fields(values);
        TParse().VantrelParseIncoming(fields, fromCp1252(answer.text), text.startsWith(u"PA02") ? rtInquiry : rtTitle);
        return values;
    };
    {
        // The block ends this host before the next one starts. Its destructor kills the process,
        // so there is no orderly shutdown to save anything: the title must be in the state file
        // already.
        const HostSimProcess host(args);
        QStringList a = send(host, Titled("10000001", "JANE", "CLERKSON"));
        ASSERT_EQ(TNameValueFields(a).text(QStringLiteral("TransStat")), QStringLiteral("0"));
    }
    // Same arguments, so the same state file. Nothing is sent to this host before the inquiry, and
    // what it finds can come from that file alone.
    const HostSimProcess again(args);
    QStringList a = send(again, record({section({{1, "PA02"}, {2, "DEMO01"}, {6, "TINQ"}}),
                                        section({{5, "1HGCV1F38KA000123"}}), section({{1, "55550010"}})}));
    TNameValueFields found(a);
    EXPECT_EQ(found.text(QStringLiteral("Status")), QStringLiteral("0")) << found.text(QStringLiteral("Msg1")).toStdString();
    EXPECT_EQ(found.text(QStringLiteral("License")), QStringLiteral("KYX1000"));
}

TEST_F(HostSimRulesTest, InquiriesThatFindNothingOrAStop)
{
    // Takes the fields of section 2 as a map, so that one helper can search by title number or by
    // plate.
    const auto tinq = [](std::map<int, QString> request) {
        return record(
            {section({{1, "PA02"}, {2, "DEMO01"}, {6, "TINQ"}}), section(request), section({{1, "55550002"}})});
    };
    // The two searches fail with different messages: the one by title number repeats the number,
    // the one by plate does not.
    EXPECT_EQ(value(exchange(tinq({{3, "99000001"}}), rtInquiry), "Msg1"),
              QStringLiteral("TITLE 99000001 IS NOT ON FILE"));
    EXPECT_EQ(value(exchange(tinq({{2, "NOPLATE"}}), rtInquiry), "Msg1"), QStringLiteral("NO RECORD FOUND"));
    const QStringList stop = exchange(tinq({{2, "HBT2020"}}), rtInquiry);
    // A stop is no failed inquiry. The status is "0" as for a vehicle without one, and the stop is
    // told in Cond1 alone.
    EXPECT_EQ(value(stop, "Status"), QStringLiteral("0"));
    EXPECT_EQ(value(stop, "Cond1"), QStringLiteral("STOP - VEHICLE HAS A STOP ON RECORD"));
}

TEST_F(HostSimRulesTest, LicenceVerificationMarksHelpTextWithG)
{
    // The expiry is compared with the host's day, 2031 under the fixed clock, so 20991231 is valid
    // and 20000101 has passed, whenever the test runs.
    const auto dldv = [](const QString& number, const QString& expires) {
        return record({section({{1, "PA02"}, {2, "DEMO01"}, {6, "DLDV"}}),
                       section({{2, expires}, {4, number}, {5, "JOHN"}, {6, "PUBLIC"}, {7, "19800102"}, {8, "PA"}}),
                       section({{1, "55550003"}})});
    };
    const QStringList verified = exchange(dldv("12345678", "20991231"), rtInquiry);
    EXPECT_EQ(value(verified, "Status"), QStringLiteral("0"));
    EXPECT_FALSE(value(verified, "DMVDate").isEmpty()) << "the day the host answered";
    const QStringList expired = exchange(dldv("12345678", "20000101"), rtInquiry);
    EXPECT_EQ(value(expired, "Status"), QStringLiteral("1"));
    EXPECT_EQ(value(expired, "Msg1"), QStringLiteral("0103EDRIVER LICENSE IS EXPIRED"));
    // A message starts with four digits and a letter: "0103E" opens the error itself. The help
    // text that follows has "G" at the same place, index 4, which is how a reader tells the two
    // apart.
    EXPECT_EQ(value(expired, "Msg2").indexOf(QLatin1Char('G')), 4);
    // A licence number beginning with 99 gets "1F" and not the "1" of an expired licence, so code
    // that tests for "1" alone would miss it.
    EXPECT_EQ(value(exchange(dldv("99000000", "20991231"), rtInquiry), "Status"), QStringLiteral("1F"));
    EXPECT_EQ(value(exchange(dldv("", "20991231"), rtInquiry), "Msg1"), QStringLiteral("0101EDL NUMBER IS REQUIRED"));
}

TEST_F(HostSimRulesTest, RecoverListPagesThroughTheControlNumbers)
{
    // Three pending deals with two to a page: a full first page and a second page with one.
    for (const char* control : {"10000001", "10000002", "10000003"}) {
        Deal d;
        d.type = QStringLiteral("PEND");
        d.control = QString::fromLatin1(control);
        exchange(d.text(), rtTitle);
    }
    // Field 16 of the header says where to go on; empty asks for the first page. Section 2 holds
    // the type of deal to list.
    const auto rlst = [](const QString& type, const QString& next) {
        return record({section({{1, "PA04"}, {2, "DEMO01"}, {6, "RLST"}, {16, next}}), section({{1, type}})});
    };
    QStringList page = exchange(rlst(QStringLiteral("P"), QString()), rtRecovery);
    // "4" says that more follows. The controls are eight digits each, written without a separator
    // and closed by "*".
    EXPECT_EQ(value(page, "TransStat"), QStringLiteral("4"));
    EXPECT_EQ(value(page, "ControlBlob"), QStringLiteral("1000000110000002*"));
    // This field carries the marker for the next page. The next request sends the same "2" back in
    // field 16, and that answer's "0" ends the list.
    EXPECT_EQ(value(page, "RegCertFee"), QStringLiteral("2"));
    page = exchange(rlst(QStringLiteral("P"), QStringLiteral("2")), rtRecovery);
    EXPECT_EQ(value(page, "TransStat"), QStringLiteral("0"));
    EXPECT_EQ(value(page, "ControlBlob"), QStringLiteral("10000003*"));
    page = exchange(rlst(QStringLiteral("R"), QString()), rtRecovery);
    // No deals of a known type is "3" with a message, while a type the host does not know is "1".
    EXPECT_EQ(value(page, "TransStat"), QStringLiteral("3"));
    EXPECT_EQ(value(page, "Msg1"), QStringLiteral("NO RECORDS AVAILABLE"));
    EXPECT_EQ(value(exchange(rlst(QStringLiteral("Z"), QString()), rtRecovery), "TransStat"), QStringLiteral("1"));
}

TEST_F(HostSimRulesTest, InventoryActionsReturnItemsAllOrNothing)
{
    exchange(Deal().text(), rtTitle); // reserves KYX1000 for 10000001
    // Each item becomes a section of its own after the header and the control, so a request can
    // carry any number of items, or none.
    const auto inva = [](std::vector<QString> items) {
        std::vector<QString> sections = {section({{1, "PA07"}, {2, "DEMO01"}, {6, "INVA"}}),
                                         section({{1, "10000001"}, {3, "T01"}})};
        sections.insert(sections.end(), items.begin(), items.end());
        return record(sections);
    };
    // The first item is in order and the second is not. The refusal covers both, and the request
    // that follows shows it: KYX1000 can still be returned.
    QStringList a = exchange(inva({QStringLiteral("SA$PC$KYX1000"), QStringLiteral("SA$PC$NOSUCH")}), rtINVA);
    EXPECT_EQ(value(a, "TransStat"), QStringLiteral("1"));
    EXPECT_EQ(value(a, "Msg1"), QStringLiteral("SERIAL NOSUCH TYPE PC IS NOT IN INVENTORY"));
    a = exchange(inva({QStringLiteral("SA$PC$KYX1000")}), rtINVA);
    EXPECT_EQ(value(a, "TransStat"), QStringLiteral("0"));
    // The returned plate is the next one a deal gets.
    Deal other;
    // Another control is needed here. The first one would get KYX1000 back in any case, because a
    // repeated request keeps its plate.
    other.control = QStringLiteral("10000002");
    EXPECT_EQ(value(exchange(other.text(), rtTitle), "Plate"), QStringLiteral("KYX1000"));
    // A request without items is refused, not taken as a success with nothing to do.
    EXPECT_EQ(value(exchange(inva({}), rtINVA), "Msg1"), QStringLiteral("NO INVENTORY ACTION GIVEN"));
}

TEST_F(HostSimRulesTest, TheOtherControlFaultAnswersForAnotherDeal)
{
    // The fault holds for one request, so the first answer names a wrong control and the second is
    // right again. The faulty answer still arrives as a good packet, so a caller has to compare
    // the control itself.
    host.fault(QStringLiteral("othercontrol"));
    EXPECT_EQ(value(exchange(Deal().text(), rtTitle), "Control"), QStringLiteral("99999999"));
    EXPECT_EQ(value(exchange(Deal().text(), rtTitle), "Control"), QStringLiteral("10000001"));
}
