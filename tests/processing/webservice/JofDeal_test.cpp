// The deal sent to the Jof deal service: the record is real JSON whatever the names hold, each key once, each
// key from the column that holds its meaning; the request's dealer-system ids and queue.
#include "processing/webservice/JofDeal.h"

#include <QJsonDocument>
#include <QRegularExpression>
#include <gtest/gtest.h>

// Keeps the tables below readable. The argument must be a string literal, since QStringLiteral
// builds its data at compile time.
#define S(text) QStringLiteral(text)

namespace
{

// The double quotes and the backslash must be escaped in JSON, while the apostrophe and comma must
// pass unchanged. Text pasted together without escaping would end the value at the first inner
// quote.
const QString Hostile = QStringLiteral("O'Brien \"Bud\" \\ Jr, III");

// A plain co-owned deal: column name -> plain (deciphered) text.
QHash<QString, QString> OwnedDeal()
{
    // Several columns hold something other than their name says: Own1MiddleName and Own2MiddleName
    // hold birth dates (19700102, 19800304), the middle names are in OwnA1MiddleName and
    // OwnA2MiddleName, Warranty holds the purchase price, NotaryDate the contract date and
    // Lien1FirstName the lien id. Others are decoys with distinct values, such as Cost,
    // Certificate, Lien1Code and OwnMailCity: their text appears nowhere in the expected record,
    // so a mapping that picks a column by its name fails.
    return {
        {S("Control"), S("10000042")},       {S("Own1ID"), S("CUST-77")},          {S("Dealer2"), S("DEALER2")},
        {S("InsCo"), S("ACME INS")},         {S("InsPolicy"), S("P-1")},           {S("OwnNames"), S("2")},
        {S("Own1Type"), S("I")},             {S("Own1FirstName"), S("ANN")},       {S("OwnA1MiddleName"), S("B")},
        {S("Own1LastName"), Hostile},     {S("OwnAddress1"), S("1 MAIN ST")},   {S("OwnCity"), S("YORK")},
        {S("OwnCounty"), S("YORK")},         {S("OwnState"), S("PA")},             {S("OwnZIP"), S("17401")},
        {S("Own1MiddleName"), S("19700102")}, {S("OwnSupp1"), S("SELF")},          {S("OwnSupp2"), S("DL-111")},
        {S("EmisStationNum"), S("STK9")},    {S("MotorHomeChassis"), S("CHASSIS")}, {S("Lease2Character"), S("0000000000")},
        {S("VehFuel"), S("G")},              {S("VehEmptyWeight"), S("3000")},     {S("VehGrossWeight"), S("5000")},
        {S("VehOdom"), S("12")},             {S("VehAxle"), S("2")},               {S("VehOdomStatus"), S("A")},
        {S("OutOfStateTitle"), S("T-9")},    {S("VehBody"), S("MC")},              {S("VehicleStatus"), S("N")},
        {S("VehYear"), S("2024")},           {S("VehVIN"), S("1HGCM82633A004352")}, {S("TradeMake"), S("FORD")},
        {S("TradeVIN"), S("TVIN")},          {S("Certificate"), S("CERT-1")},      {S("Plate"), S("XYZ123")},
        {S("LienNames"), S("1")},            {S("Lien1FirstName"), S("FIN1")},     {S("Lien1Code"), S("OVERFLOW")},
        {S("Lien1LastName"), S("FIRST BANK")}, {S("Lien1Address"), S("2 BANK ST")}, {S("Lien1City"), S("ERIE")},
        {S("Lien1State"), S("PA")},          {S("Lien1ZIP"), S("16501")},          {S("Lien1Date"), S("2026-12-01")},
        {S("Own2Type"), S("I")},             {S("Own2FirstName"), S("BOB")},       {S("OwnA2MiddleName"), S("C")},
        {S("Own2LastName"), S("SMITH")},     {S("OwnDwellAddr1"), S("3 HOME RD")}, {S("OwnDwellCity"), S("MEDIA")},
        {S("OwnDwellState"), S("PA")},       {S("OwnDwellZIP"), S("19063")},       {S("Own2MiddleName"), S("19800304")},
        {S("Own2ID"), S("DL-222")},          {S("OwnMailCity"), S("MAILTOWN")},    {S("Cost"), S("1500")},
        {S("Warranty"), S("15000.50")},      {S("NotaryDate"), S("20261210")},     {S("LeaseChg1"), S("N")},
        {S("PrevVehGrossWeight"), S("0")},   {S("Lease1Id"), S("TRANSFER-T")},
    };
}

// Turns a row into the lookup function the deal code reads columns through.
TJofColumn ColumnsOf(const QHash<QString, QString>& row)
{
    // The row is captured by value, so the function stays valid when it is built from a temporary,
    // as in ColumnsOf(OwnedDeal()). A column not in the row reads as an empty string, not as an
    // error.
    return [row](const QString& name) { return row.value(name); };
}

TEST(JofDeal, RecordIsJsonWithEachKeyOnceAndTheColumnsOfTheirMeaning)
{
    // This test takes the finished text rather than the JSON object, because escaping and repeated
    // keys can only be seen in the text.
    const QString record = JofDealRecord(ColumnsOf(OwnedDeal()));
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(record.toUtf8(), &error);
    // Stops here on bad JSON, since the document would be empty and the comparison below would
    // only bury the real error. The record is printed to show where it broke.
    ASSERT_EQ(error.error, QJsonParseError::NoError) << record.toStdString();
    // The whole record, so a missing key, an extra key or a changed value each fail. Keys without
    // data are still sent, with empty text, as SecondTradeVIN and the second lien show. Values are
    // all strings, including the price, where 15000.50 becomes "15000.5".
    const QJsonObject expected{
        {S("CustNo"), S("CUST-77")},          {S("DealNo"), S("10000042")},        {S("InsuranceCompanyName"), S("ACME INS")},
        {S("InsurancePolicyNumber"), S("P-1")}, {S("NumberOfOwners"), S("2")},     {S("FirstOwnerType"), S("I")},
        {S("FirstOwnerFirstName"), S("ANN")}, {S("FirstOwnerMiddleName"), S("B")}, {S("FirstOwnerLastName"), Hostile},
        {S("FirstOwnerAddressFirstLine"), S("1 MAIN ST")}, {S("FirstOwnerCity"), S("YORK")}, {S("FirstOwnerCounty"), S("YORK")},
        {S("FirstOwnerState"), S("PA")},      {S("FirstOwnerZip"), S("17401")},    {S("FirstOwnerDOB"), S("1970-01-02")},
        {S("FirstOwnerDLNumber"), S("DL-111")}, {S("StockNo"), S("STK9")},         {S("VehicleColor"), S("")},
        {S("VehicleFuelType"), S("G")},       {S("VehicleGVW"), S("5000")},        {S("VehicleMileage"), S("12")},
        {S("VehicleNoOfAxles"), S("2")},      {S("VehicleOdomStatus"), S("A")},    {S("VehiclePreviousTitleNumber"), S("T-9")},
        {S("VehicleType"), S("Motorcycle")},  {S("VehicleUsedOrNew"), S("N")},     {S("VehicleYear"), S("2024")},
        {S("VIN"), S("1HGCM82633A004352")},   {S("VehiclePlateNo"), S("XYZ123")},  {S("VehiclePurchasePrice"), S("15000.5")},
        {S("ContractDate"), S("2026-12-10")}, {S("TradeMake"), S("FORD")},         {S("TradeVIN"), S("TVIN")},
        {S("SecondTradeVIN"), S("")},         {S("NumberOfLienHolders"), S("1")},  {S("FirstLienId"), S("FIN1")},
        {S("LienBusinessName"), S("FIRST BANK")}, {S("FirstLienAddress"), S("2 BANK ST")}, {S("FirstLienCity"), S("ERIE")},
        {S("FirstLienState"), S("PA")},       {S("FirstLienZip"), S("16501")},     {S("DateOfLien"), S("2026-12-01")},
        {S("SecondLienId"), S("")},           {S("SecondLienBusinessName"), S("")}, {S("SecondLienAddress"), S("")},
        {S("SecondLienCity"), S("")},         {S("SecondLienState"), S("")},       {S("SecondLienZip"), S("")},
        {S("SecondOwnerType"), S("I")},       {S("SecondOwnerFirstName"), S("BOB")}, {S("SecondOwnerMiddleName"), S("C")},
        {S("SecondOwnerLastName"), S("SMITH")}, {S("SecondOwnerAddressFirstLine"), S("3 HOME RD")},
        {S("SecondOwnerCity"), S("MEDIA")},   {S("SecondOwnerState"), S("PA")},    {S("SecondOwnerCounty"), S("")},
        {S("SecondOwnerZip"), S("19063")},    {S("SecondOwnerDOB"), S("1980-03-04")}, {S("SecondOwnerDLNumber"), S("DL-222")},
        {S("DealPlateTagCode"), S("Regular")}, {S("IsLeaseDeal"), S("N")},         {S("NonResidentMilitaryIndicator"), S("")},
    };
    EXPECT_EQ(doc.object(), expected) << record.toStdString();
    // The hostile name travels escaped, as one value: no key is injected and none repeats.
    EXPECT_TRUE(record.contains(QStringLiteral(R"("FirstOwnerLastName":"O'Brien \"Bud\" \\ Jr, III")")));
    // Parsing keeps one value per key, so a repeated key would slip past the object comparison;
    // counting in the raw text catches it. The pattern is a quoted run of letters followed by a
    // colon, so a new key with a digit or underscore in its name would not be counted and the
    // pattern would need widening.
    EXPECT_EQ(record.count(QRegularExpression(QStringLiteral("\"[A-Za-z]+\":"))), expected.size());
}

// Each row changes one column of the plain deal and checks the one key it feeds, so the other
// columns cannot explain a difference.
TEST(JofDeal, ValueRules)
{
    struct Case {
        const char* column;
        const char* value;
        const char* key;
        const char* sent;
    };
    // An empty price becomes "0" but an empty date stays empty. Trailing zeros go: 12.30 is sent
    // as 12.3. Both date forms, 20260131 and 01/31/2026, come out as 2026-01-31. Body 4D gives no
    // vehicle type, where the plain deal's MC gives Motorcycle. Owner type L alone makes the deal
    // a lease, although LeaseChg1 is still N in that row.
    const Case cases[] = {
        {"Warranty", "1500", "VehiclePurchasePrice", "1500"},
        {"Warranty", "", "VehiclePurchasePrice", "0"},
        {"Warranty", "12.30", "VehiclePurchasePrice", "12.3"},
        {"NotaryDate", "", "ContractDate", ""},
        {"NotaryDate", "20260131", "ContractDate", "2026-01-31"},
        {"NotaryDate", "01/31/2026", "ContractDate", "2026-01-31"},
        {"VehBody", "4D", "VehicleType", ""},
        {"Own1Type", "L", "IsLeaseDeal", "Y"},
    };
    for (const Case& c : cases) {
        QHash<QString, QString> row = OwnedDeal();
        // These columns already exist in the plain deal, and insert on a QHash replaces the old
        // value rather than adding a second one.
        row.insert(QString::fromLatin1(c.column), QString::fromLatin1(c.value));
        const QJsonObject o = JofDealObject(ColumnsOf(row));
        // toString returns an empty string for a JSON number, so the price rows also require the
        // price to be sent as text.
        EXPECT_EQ(o.value(QString::fromLatin1(c.key)).toString(), QString::fromLatin1(c.sent))
            << c.column << "=" << c.value;
    }
}

// The columns the plain deal leaves empty: each one's text lands under its own key alone.
TEST(JofDeal, SecondLienAndLesseeColumnsLandUnderTheirKeys)
{
    struct Case {
        const char* column;
        const char* key;
    };
    // The first six rows cover the second lien holder, the last four a lessee, whose data goes out
    // under the second owner's keys.
    const Case cases[] = {
        {"Lien2FirstName", "SecondLienId"},         {"Lien2LastName", "SecondLienBusinessName"},
        {"Lien2Address", "SecondLienAddress"},      {"Lien2City", "SecondLienCity"},
        {"Lien2State", "SecondLienState"},          {"Lien2ZIP", "SecondLienZip"},
        {"LeaseFirstName", "SecondOwnerFirstName"}, {"LeaseMiddleName", "SecondOwnerMiddleName"},
        {"LeaseCity", "SecondOwnerCity"},           {"LeaseState", "SecondOwnerState"},
    };
    for (const Case& c : cases) {
        QHash<QString, QString> row = OwnedDeal();
        // A lessee name puts the lessee in the second owner's place, which is where the four Lease
        // rows look for their text. It is set for the lien rows as well, so one setup serves the
        // whole table.
        row.insert(QStringLiteral("LeaseName"), QStringLiteral("LEASING CO"));
        // The marker carries its column's name, for example MARK-Lien2City, so a failure shows
        // where a stray value came from.
        row.insert(QString::fromLatin1(c.column), QStringLiteral("MARK-%1").arg(QString::fromLatin1(c.column)));
        const QJsonObject o = JofDealObject(ColumnsOf(row));
        QStringList holders;
        // Walks the whole record rather than the expected key alone, to find copies elsewhere. No
        // value of the plain deal starts with this prefix, so each hit comes from the column under
        // test.
        for (auto it = o.begin(); it != o.end(); ++it)
            if (it.value().toString().startsWith(u"MARK-"))
                holders << it.key();
        // Comparing the full list catches both errors: it is empty when the column is dropped and
        // has two entries when the text is also sent under another key.
        EXPECT_EQ(holders, QStringList{QString::fromLatin1(c.key)}) << c.column;
        // The prefix alone would match shortened text, so the complete value is compared too.
        EXPECT_EQ(o.value(QString::fromLatin1(c.key)).toString(),
                  QStringLiteral("MARK-%1").arg(QString::fromLatin1(c.column)));
    }
}

// For owner type C the name in Own1LastName moves to the full-name key instead of being sent under
// both.
TEST(JofDeal, CompanyOwnerGoesUnderFullNameOnly)
{
    QHash<QString, QString> row = OwnedDeal();
    row.insert(QStringLiteral("Own1Type"), QStringLiteral("C"));
    const QJsonObject o = JofDealObject(ColumnsOf(row));
    EXPECT_EQ(o.value(QStringLiteral("FirstOwnerFullName")).toString(), Hostile);
    // Asks whether the key exists, because reading a missing key and reading an empty one give the
    // same string.
    EXPECT_FALSE(o.contains(QStringLiteral("FirstOwnerLastName")));
}

TEST(JofDeal, LesseeIsTheSecondOwnerOfALease)
{
    // The co-owner's columns stay filled in this row (BOB, DL-222, 19800304), so the lessee has to
    // displace them field by field; any field still read from the Own2 columns shows up below.
    QHash<QString, QString> row = OwnedDeal();
    row.insert(QStringLiteral("LeaseName"), QStringLiteral("LEASING CO"));
    row.insert(QStringLiteral("LeaseNameType"), QStringLiteral("C"));
    row.insert(QStringLiteral("LeaseAddress"), QStringLiteral("9 LEASE AVE"));
    row.insert(QStringLiteral("LeaseCounty"), QStringLiteral("ERIE"));
    row.insert(QStringLiteral("LeaseZIP"), QStringLiteral("16502"));
    const QJsonObject o = JofDealObject(ColumnsOf(row));
    EXPECT_EQ(o.value(QStringLiteral("SecondOwnerLastName")).toString(), QStringLiteral("LEASING CO"));
    EXPECT_EQ(o.value(QStringLiteral("SecondOwnerType")).toString(), QStringLiteral("C"));
    EXPECT_EQ(o.value(QStringLiteral("SecondOwnerAddressFirstLine")).toString(), QStringLiteral("9 LEASE AVE"));
    EXPECT_EQ(o.value(QStringLiteral("SecondOwnerCounty")).toString(), QStringLiteral("ERIE"));
    EXPECT_EQ(o.value(QStringLiteral("SecondOwnerZip")).toString(), QStringLiteral("16502"));
    // The co-owner's own data does not go out under the lessee's name.
    EXPECT_EQ(o.value(QStringLiteral("SecondOwnerDLNumber")).toString(), QString());
    EXPECT_EQ(o.value(QStringLiteral("SecondOwnerDOB")).toString(), QString());
}

// The dealer system, store and enterprise are left unset in the link part: the request has to work
// them out from the deal's MsgInd and the configuration below, or fall back to the defaults.
TJofDealContext Context(const char* region)
{
    TJofDealContext c;
    c.Link.UserId = QStringLiteral("CLERK1");
    c.Link.ProdVer = QStringLiteral("19.0.3");
    c.Link.CommVer = QStringLiteral("5.1");
    c.Link.Region = QString::fromLatin1(region);
    c.Link.StateCode = QStringLiteral("PA");
    c.Link.XOQCode = QStringLiteral("DEMO01");
    c.Link.DefaultEnterpriseId = QStringLiteral("DEFENT");
    c.OutputQueueProd = QStringLiteral("QPROD");
    c.OutputQueueTest = QStringLiteral("QTEST");
    // ADP is the one dealer system listed, so the XYZD row has nothing to match and gets the
    // defaults.
    c.DMSExtensions = {{QStringLiteral("ADP"), QStringLiteral("ADP")}};
    // Stands in for the stored configuration. For any other company or system it leaves both ids
    // untouched, so whatever the caller put in them beforehand stays.
    c.LoadDUQConfig = [](const QString& cmf, const QString& dms, QString& ent, QString& store) {
        if (cmf == u"DEMO01" && dms == u"ADP") {
            ent = QStringLiteral("ENT7");
            store = QStringLiteral("STORE3");
        }
    };
    return c;
}

TEST(JofDeal, RequestFields)
{
    struct Case {
        const char* msgInd;
        const char* region;
        const char* dms;
        const char* enterprise;
        const char* store;
        const char* queue;
        const char* testRegion;
    };
    // ADPD is the system ADP followed by the marker letter D, and adpd shows that case does not
    // matter. ADPX has the right system but the wrong last letter, so it falls back to Gen, DEFENT
    // and the company code DEMO01. The region is independent of this: PROD gives QPROD and "0",
    // TEST gives QTEST and "1".
    const Case cases[] = {
        {"", "PROD", "Gen", "DEFENT", "DEMO01", "QPROD", "0"},
        {"ADPD", "TEST", "ADP", "ENT7", "STORE3", "QTEST", "1"},
        {"adpd", "PROD", "ADP", "ENT7", "STORE3", "QPROD", "0"},
        {"ADPX", "PROD", "Gen", "DEFENT", "DEMO01", "QPROD", "0"}, // not a dealer-system marker
        {"XYZD", "PROD", "Gen", "DEFENT", "DEMO01", "QPROD", "0"}, // a system without configured ids
    };
    for (const Case& c : cases) {
        QHash<QString, QString> row = OwnedDeal();
        // The plain deal has no MsgInd column, so the first row tests it as present but empty.
        row.insert(QStringLiteral("MsgInd"), QString::fromLatin1(c.msgInd));
        kyx::TJOFParams p;
        FillJofDealParams(p, Context(c.region), ColumnsOf(row));
        EXPECT_EQ(p.FDMS, QString::fromLatin1(c.dms)) << c.msgInd;
        EXPECT_EQ(p.FEnterpriseId, QString::fromLatin1(c.enterprise)) << c.msgInd;
        EXPECT_EQ(p.FStoreId, QString::fromLatin1(c.store)) << c.msgInd;
        EXPECT_EQ(p.FOutputQueueGid, QString::fromLatin1(c.queue)) << c.msgInd;
        EXPECT_EQ(p.FTestRegion, QString::fromLatin1(c.testRegion)) << c.msgInd;
        EXPECT_EQ(p.FJOFUserId, QStringLiteral("PA_DEMO01CLERK1"));
        EXPECT_EQ(p.FDealerId, QStringLiteral("PA_DEMO01"));
        EXPECT_EQ(p.FVIN, QStringLiteral("1HGCM82633A004352"));
        EXPECT_EQ(p.FCustomerType, QStringLiteral("XOQ"));
        // Sent as the word "True", unlike FDirectJOF below, which is a real boolean.
        EXPECT_EQ(p.FReturnUnchangedDeals, QStringLiteral("True"));
        EXPECT_FALSE(p.FDirectJOF);
        // The request must carry exactly the text JofDealRecord makes from the same row, which
        // ties this test to the record tests above and needs the output to be the same on each
        // call.
        EXPECT_EQ(p.FTransactionFields, JofDealRecord(ColumnsOf(row)));
    }
}

// An outcome has three parts: an address to open, information to show and an error. Each case
// fills in just the fields it is about and leaves the rest at their defaults.
TEST(JofDeal, OutcomeNeverPassesOverARefusal)
{
    kyx::TJOFParams page;
    page.FUrl = QStringLiteral("https://jof.example.com/deal/1");
    EXPECT_EQ(JofDealOutcome(page).Address, page.FUrl);
    // An address that is not a web page is dropped and reported as an error, so an answer from the
    // service cannot make the program open a local file.
    kyx::TJOFParams file;
    file.FUrl = QStringLiteral("file:///etc/passwd");
    EXPECT_TRUE(JofDealOutcome(file).Address.isEmpty());
    EXPECT_FALSE(JofDealOutcome(file).Error.isEmpty());
    // The call itself succeeded here, yet the service's message must still reach the clerk, so a
    // true FResult is no reason to skip it.
    kyx::TJOFParams refused;
    refused.FResult = true;
    refused.FErrorMessage = QStringLiteral("DEAL REFUSED: VIN EMPTY");
    EXPECT_EQ(JofDealOutcome(refused).Information, refused.FErrorMessage);
    kyx::TJOFParams silent; // no address, no message: still told
    EXPECT_FALSE(JofDealOutcome(silent).Error.isEmpty());
    // Like the silent case there is no address, but text in FMessages means the clerk has been
    // told, and a second error would repeat it.
    kyx::TJOFParams shownByGateway;
    shownByGateway.FMessages = QStringLiteral("FAILED TO AUTHENTICATE");
    EXPECT_TRUE(JofDealOutcome(shownByGateway).Error.isEmpty());
}

} // namespace
