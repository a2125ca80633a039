/*
 * Checks three decisions around an inquiry: which registration number a transfer option gives,
 * which fields of a printable inquiry the company's data fill, and which inquiries leave the edit
 * list after a transmission. The rules reach numbers and host state through callbacks, so the
 * tests hand in lambdas with fixed answers and need no database or connection.
 */
#include "screens/rules/InquiryEntryRules.h"

#include <gtest/gtest.h>

TEST(InquiryEntryRules, TransferOptionFillsOrClearsTheRegistrationNumber)
{
    // The automatic row has referenceUsed set as well and still gets "50000001", which shows that
    // the use of the inquiry's number matters in manual mode alone. Options "B" and "V" fill the
    // number just as "O" does.
    const struct {
        const char* option;
        const char* requestor;
        bool automatic;
        bool referenceUsed;
        const char* expected;
    } cases[] = {
        {"O", "", false, false, "I0000007"},       // manual: the inquiry's own number
        {"O", "", false, true, ""},                // ... only while no registration holds it
        {"B", "", true, true, "50000001"},         // automatic: the company's next number
        {"V", "40000001", true, false, "40000001"}, // a number already there stays
        {"V", "40000001", false, false, "40000001"},
        {"N", "40000001", true, false, ""},        // "N" clears it
        {"", "40000001", false, false, ""},        // no option clears it
    };
    for (const auto& c : cases) {
        TTransferContext t;
        t.option = QString::fromLatin1(c.option);
        t.requestor = QString::fromLatin1(c.requestor);
        t.reference = QStringLiteral("I0000007");
        t.automatic = c.automatic;
        t.nextControl = [] { return QStringLiteral("50000001"); };
        // Reports the inquiry's own number as taken, and no other, when the row asks for it. The
        // lambda holds the row by reference, which is good for this turn of the loop.
        t.controlUsed = [&c](const QString& n) { return c.referenceUsed && n == QLatin1String("I0000007"); };
        EXPECT_EQ(TransferRequestor(t), QString::fromLatin1(c.expected)) << c.option << "/" << c.requestor;
    }
}

TEST(InquiryEntryRules, PrintableInquiryTakesTheCompanyAsRequestor)
{
    // The order of the values matters: the postal code comes before the city, and they end up in
    // Lien4Status and InsStatus. The comparison covers the order of the pairs too.
    const auto fill = PrintableRequestor({QStringLiteral("DEMO MOTORS"), QStringLiteral("1 MAIN ST"),
                                          QStringLiteral("SUITE 2"), QStringLiteral("17101"), QStringLiteral("HARRISBURG")});
    const QList<QPair<QString, QString>> expected{{QStringLiteral("Request"), QStringLiteral("DEMO MOTORS")},
                                                  {QStringLiteral("InsName"), QStringLiteral("1 MAIN ST")},
                                                  {QStringLiteral("InsPolicy"), QStringLiteral("SUITE 2")},
                                                  {QStringLiteral("Lien4Status"), QStringLiteral("17101")},
                                                  {QStringLiteral("InsStatus"), QStringLiteral("HARRISBURG")}};
    EXPECT_EQ(fill, expected);
}

TEST(InquiryEntryRules, OnlyInquiriesTheHostAcceptedLeaveTheEditList)
{
    // I2 was refused (still current); I3 was left unsent by a Cancel (still current).
    const QStringList current{QStringLiteral("I2"), QStringLiteral("I3")};
    // Answers true while the host has not accepted the inquiry. An inquiry leaves when this turns
    // false: of I1 and I3, I1 is no longer current and goes, I3 stays.
    const auto still = [&](const QString& r) { return current.contains(r); };
    EXPECT_EQ(LeavingAfterTransmit({QStringLiteral("I1"), QStringLiteral("I3")}, still), QStringList{QStringLiteral("I1")});
    EXPECT_TRUE(LeavingAfterTransmit({QStringLiteral("I2"), QStringLiteral("I3")}, still).isEmpty())
        << "a session that never opened returns the list unchanged: nothing leaves";
}
