// The confidentiality agreement printout: the keys it is given, the current company standing in for a missing
// one, and the placeholder marked as such where the agreement's wording belongs.
#include "ReportsFixture.h"
#include "reports/urptConfidAgreement.h"

namespace
{

class ConfidAgreementPrintout : public rpttest::ReportsTest
{
protected:
    void SetUp() override
    {
        ReportsTest::SetUp();
        // Tables are built by hand here, with plain text columns. The row below leaves the address
        // fields and CompL2 without a value.
        kyx::db::FieldDefList fields;
        for (const char* name : {"XOQCode", "Name1", "Address1", "City", "State", "ZIP", "Phone", "CompL2", "DMVCode"})
            fields << kyx::db::FieldDef{QString::fromLatin1(name), kyx::db::ftString, 40, false};
        kyx::db::CreateTable(session, kyx::db::Session::dbData, QStringLiteral("Company"), fields, {});
        Insert(kyx::db::Session::dbData, QStringLiteral("Company"),
               {{QStringLiteral("XOQCode"), QStringLiteral("C123")},
                {QStringLiteral("Name1"), QStringLiteral("Keystone Motors")},
                {QStringLiteral("Phone"), QStringLiteral("8145550100")},
                {QStringLiteral("DMVCode"), QStringLiteral("D42")}});
    }

    // Checks the outcome itself, so the tests can go straight to the values. The tests pass
    // temporary key lists that end with the call, so Process has to take what it needs from them
    // while it runs; Value and Pages are read later.
    std::unique_ptr<TrtpConfidAgreement> Run(const QStringList& keys)
    {
        auto report = std::make_unique<TrtpConfidAgreement>(*reports);
        report->SetKeyList(&keys);
        report->FDestination = rdsNone;
        EXPECT_EQ(report->Process(), rsSuccessful);
        return report;
    }
};

TEST_F(ConfidAgreementPrintout, KeysAndTheCompanyInTheirPlaces)
{
    // Keys have the form name=value. This name holds an apostrophe and a comma, and both must come
    // through unchanged.
    const auto report = Run({QStringLiteral("UserName=ANN O'NEIL, JR"), QStringLiteral("AcceptDte=12/14/2026")});
    EXPECT_EQ(report->Value(QStringLiteral("lblUserName")), QStringLiteral("ANN O'NEIL, JR"));
    EXPECT_EQ(report->Value(QStringLiteral("qrlAcceptDate")), QStringLiteral("12/14/2026"));
    // No company keys were given, so these four values come from the Company row: DMVCode fills
    // lblDealerLicNum and XOQCode fills lblCmfNum.
    EXPECT_EQ(report->Value(QStringLiteral("lblCompanyName")), QStringLiteral("Keystone Motors"));
    EXPECT_EQ(report->Value(QStringLiteral("lblDealerLicNum")), QStringLiteral("D42"));
    EXPECT_EQ(report->Value(QStringLiteral("lblCmfNum")), QStringLiteral("C123"));
    EXPECT_EQ(report->Value(QStringLiteral("lblPhone")), QStringLiteral("8145550100"));
    // Stops the test before the pages are dereferenced.
    ASSERT_NE(report->Pages(), nullptr);
    EXPECT_EQ(report->Pages()->PageCount(), 1);
    const QString dump = report->Pages()->Dump();
    EXPECT_TRUE(dump.contains(QStringLiteral("ANN O'NEIL, JR")));
    EXPECT_TRUE(dump.contains(QStringLiteral("PLACEHOLDER"))) << dump.toStdString();
}

TEST_F(ConfidAgreementPrintout, GivenCompanyKeysWin)
{
    // Each key differs from the value in the Company row, so a mix-up between the two sources
    // would show.
    const auto report = Run({QStringLiteral("UserName=BOB"), QStringLiteral("COMPName=Other Motors"),
                             QStringLiteral("COMPDin=D77"), QStringLiteral("CMF=C999")});
    EXPECT_EQ(report->Value(QStringLiteral("lblCompanyName")), QStringLiteral("Other Motors"));
    EXPECT_EQ(report->Value(QStringLiteral("lblDealerLicNum")), QStringLiteral("D77"));
    EXPECT_EQ(report->Value(QStringLiteral("lblCmfNum")), QStringLiteral("C999"));
    // A missing AcceptDte leaves the date blank; no other date is put in its place.
    EXPECT_EQ(report->Value(QStringLiteral("qrlAcceptDate")), QString());
}

} // namespace
