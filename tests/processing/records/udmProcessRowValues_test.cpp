// What a registration row derives from its own columns and the host's texts turned into row values: the
// deal-kind columns, cents to dollars and host blob decoding.
#include "Lib/encryption/CDVEncBase.h"
#include "RecordTables.h"
#include "processing/records/ProcessModule.h"
#include "processing/records/udmProcess.h"

#include <gtest/gtest.h>

using namespace kyx;
using kyx::db::Session;

namespace
{

// The amount is divided by 100 and written without trailing zeros: 1525 gives 15.25, -250 gives
// -2.5 and 1500 gives 15. Blanks around the number and leading zeros are accepted, and a fraction
// of a cent is kept, so 12.5 gives 0.125. Text that is not a plain decimal number, an exponent
// form such as 1e3 included, gives an empty string rather than 0.
TEST(RowValues, CentsToDollars)
{
    const std::pair<const char*, const char*> cases[] = {
        {"1500", "15"},   {"1525", "15.25"}, {"5", "0.05"},    {"0", "0"},     {"-250", "-2.5"},
        {"100000", "1000"}, {" 1999 ", "19.99"}, {"12.5", "0.125"}, {"", ""},  {"abc", ""},
        {"12a", ""},      {"-", ""},         {"1e3", ""},      {"007", "0.07"},
    };
    for (const auto& [cents, dollars] : cases)
        EXPECT_EQ(CnvDollar(QString::fromLatin1(cents)), QString::fromLatin1(dollars)) << cents;
}

// An equals sign followed by two hexadecimal digits in either case becomes the character with that
// code. In =41BC only 41 is taken, which gives A, and BC stays as text.
TEST(RowValues, ConvertBlob)
{
    const std::pair<const char*, QString> cases[] = {
        {"=41BC", QStringLiteral("ABC")},
        {"a= b", QStringLiteral("a= b")},           // "=" before a blank is text
        {"TEXT END%", QStringLiteral("TEXT END")},  // the end mark goes
        {"50% OFF.", QStringLiteral("50% OFF")},    // the last character goes when "%" is anywhere
        {"x=4", QStringLiteral("x=4")},             // too short for an escape: never read past the end
        {"x=", QStringLiteral("x=")},
        {"=ZZ9", QStringLiteral("=ZZ9")},           // not hexadecimal: left as it is
        {"caf=E9", QStringLiteral("caf\u00e9")},
        {"=3D=3d", QStringLiteral("==")},
    };
    for (const auto& [blob, text] : cases)
        EXPECT_EQ(ConvertBlob(QString::fromLatin1(blob)), text) << blob;
}

// Gives each test an empty registration table in its own scratch folder, so rows and settings do
// not carry over between tests.
class RowValuesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        session.SetBusyTimeout(2000);
        session.OpenDatabase(Session::dbCompany, dir.path());
        kyxtest::createProcessTables(session);
        process = kyxtest::openProcess(session, encryptor);
    }

    // Looks the column up in the row being edited, so a row must have been appended before a value
    // is set through it.
    db::Field* field(const char* name) { return process->tblRegT->FieldByName(QString::fromLatin1(name)); }

    kyxtest::ScratchDir dir;
    Session session;
    TCDVEncBase encryptor;
    std::unique_ptr<TdmProcess> process;
};

// The deal type is read from VehColor and matched with its case, so tr1 is as unknown as ZZ and
// leaves the row alone. TR2 alone gives I; the other known types give J. RO fills in the tag S
// only where the tag is blank and keeps an existing DR, while NR, for example, replaces X.
TEST_F(RowValuesTest, DealInfoFromTheDealType)
{
    struct Case {
        const char *dealType, *tagBefore, *letter, *text, *tag, *lease; // lease "-": cleared
    } cases[] = {
        {"TR1", "X", "J", "RIncomplete", "X", "N"},   {"TR2", "X", "I", "Incomplete", "X", "N"},
        {"RO", "", "J", "RIncomplete", "S", "-"},     {"RO", "  ", "J", "RIncomplete", "S", "-"},
        {"RO", "DR", "J", "RIncomplete", "DR", "-"},  {"TO", "X", "J", "RIncomplete", "L", "N"},
        {"NR", "X", "J", "RIncomplete", "NR", "-"},   {"CT", "X", "J", "RIncomplete", "MA", "-"},
        {"DT", "X", "J", "RIncomplete", "LR", "N"},   {"ST", "X", "J", "RIncomplete", "LS", "N"},
        {"LM", "X", "J", "RIncomplete", "X", "-"},    {"ZZ", "X", "P", "Pending", "X", "Y"},
        {"tr1", "X", "P", "Pending", "X", "Y"},
    };
    db::Dataset& regt = *process->tblRegT;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.dealType) + "/" + c.tagBefore);
        regt.Append();
        field("VehColor")->SetAsString(QString::fromLatin1(c.dealType));
        field("PlateTagCode")->SetAsString(QString::fromLatin1(c.tagBefore));
        // The row starts with values that no known deal type produces, so a column that was left
        // alone can be told from one that was written.
        field("TransactionStatus")->SetAsString(QStringLiteral("P"));
        field("TransStatDesc")->SetAsString(QStringLiteral("Pending"));
        field("LeaseChg1")->SetAsString(QStringLiteral("Y"));
        GetDealInfo(regt);
        EXPECT_EQ(field("TransactionStatus")->AsString(), QString::fromLatin1(c.letter));
        EXPECT_EQ(field("TransStatDesc")->AsString(), QString::fromLatin1(c.text));
        EXPECT_EQ(field("PlateTagCode")->AsString().trimmed(), QString::fromLatin1(c.tag).trimmed());
        // Compares the characters, not the pointers. A cleared column must be null, which AsString
        // alone would not tell from an empty text.
        if (QByteArray(c.lease) == "-")
            EXPECT_TRUE(field("LeaseChg1")->IsNull());
        else
            EXPECT_EQ(field("LeaseChg1")->AsString(), QString::fromLatin1(c.lease));
        // Drops the row unposted, so the next case appends to a table that is still empty.
        regt.Cancel();
    }
}

} // namespace
