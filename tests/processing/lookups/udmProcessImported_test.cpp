// Imported-deal support: deal-kind columns, cents to dollars, the validation pass over imported rows, host
// blob decoding, the vendor code translation and the VIN explosion into a row.
#include "Lib/encryption/CDVEncBase.h"
#include "LookupTables.h"
#include "processing/lookups/udmProcessImported.h"
#include "processing/records/ProcessModule.h"
#include "processing/records/udmProcess.h"

#include <gtest/gtest.h>

using namespace kyx;
using kyx::db::Session;

namespace
{

TEST(ImportedDeals, CentsToDollars)
{
    const std::pair<const char*, const char*> cases[] = {
        {"1500", "15"},   {"1525", "15.25"}, {"5", "0.05"},    {"0", "0"},     {"-250", "-2.5"},
        {"100000", "1000"}, {" 1999 ", "19.99"}, {"12.5", "0.125"}, {"", ""},  {"abc", ""},
        {"12a", ""},      {"-", ""},         {"1e3", ""},      {"007", "0.07"},
    };
    for (const auto& [cents, dollars] : cases)
        EXPECT_EQ(CnvDollar(QString::fromLatin1(cents)), QString::fromLatin1(dollars)) << cents;
}

TEST(ImportedDeals, ConvertBlob)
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

class ImportedTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        session.SetBusyTimeout(2000);
        session.OpenDatabase(Session::dbCompany, dir.path());
        QDir(dir.path()).mkdir(QStringLiteral("tbls"));
        session.OpenDatabase(Session::dbTbls, dir.file(QStringLiteral("tbls")));
        kyxtest::createCompanyTables(session, {{QStringLiteral("Regt"), QStringLiteral("Regt.db")},
                                               {QStringLiteral("Regt"), QStringLiteral("RegtPg.db")}});
        kyxtest::createTables(session, Session::dbTbls,
                              {{QStringLiteral("Make"), QStringLiteral("Make.db")},
                               {QStringLiteral("Body"), QStringLiteral("Body.db")}});
        kyxtest::insertRow(session, Session::dbTbls, QStringLiteral("Make.db"),
                           {"PolkMakeCode", "DMVMakeCode", "FullName"}, {"CHEV", "CHEV", "CHEVROLET"});
        kyxtest::insertRow(session, Session::dbTbls, QStringLiteral("Make.db"),
                           {"PolkMakeCode", "DMVMakeCode", "FullName"}, {"MERZ", "MERC", "MERCEDES"});
        kyxtest::insertRow(session, Session::dbTbls, QStringLiteral("Body.db"),
                           {"PolkBodyCode", "PABodyCode", "ExceptionHandling"}, {"SD4", "4D", "ASK"});
        process = kyxtest::openProcess(session, encryptor);
        imported = std::make_unique<TProcessImported>(*process);
    }
    void TearDown() override { SetImportProgress({}); }

    db::Field* field(const char* name) { return process->tblRegT->FieldByName(QString::fromLatin1(name)); }

    void addRow(const QString& control, const QString& statusText)
    {
        process->tblRegT->Append();
        field("Control")->SetAsString(control);
        field("VehColor")->SetAsString(QStringLiteral("TR1"));
        field("TransactionStatus")->SetAsString(QStringLiteral("J"));
        field("TransStatDesc")->SetAsString(statusText);
        process->PostNewReg();
    }

    kyxtest::ScratchDir dir;
    Session session;
    TCDVEncBase encryptor;
    std::unique_ptr<TdmProcess> process;
    std::unique_ptr<TProcessImported> imported;
};

TEST_F(ImportedTest, DealInfoFromTheDealType)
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
        field("TransactionStatus")->SetAsString(QStringLiteral("P"));
        field("TransStatDesc")->SetAsString(QStringLiteral("Pending"));
        field("LeaseChg1")->SetAsString(QStringLiteral("Y"));
        GetDealInfo(regt);
        EXPECT_EQ(field("TransactionStatus")->AsString(), QString::fromLatin1(c.letter));
        EXPECT_EQ(field("TransStatDesc")->AsString(), QString::fromLatin1(c.text));
        EXPECT_EQ(field("PlateTagCode")->AsString().trimmed(), QString::fromLatin1(c.tag).trimmed());
        if (QByteArray(c.lease) == "-")
            EXPECT_TRUE(field("LeaseChg1")->IsNull());
        else
            EXPECT_EQ(field("LeaseChg1")->AsString(), QString::fromLatin1(c.lease));
        regt.Cancel();
    }
}

TEST_F(ImportedTest, ValidationPassCoversExactlyTheImportedRows)
{
    int shown = -1, hidden = 0;
    SetImportProgress({[&](const QString& caption, int maximum) {
                           EXPECT_EQ(caption, QStringLiteral("Validating imported data..."));
                           shown = maximum;
                       },
                       [](int) {}, [&] { ++hidden; }});
    QString first = QStringLiteral("untouched");
    EXPECT_EQ(imported->ValidateImported(first), 0);
    EXPECT_EQ(first, QStringLiteral("untouched"));

    addRow(QStringLiteral("A1"), QStringLiteral("RIncomplete"));
    addRow(QStringLiteral("B1"), QStringLiteral("Imported"));
    addRow(QStringLiteral("B2"), QStringLiteral("Imported"));
    addRow(QStringLiteral("B3"), QStringLiteral("Imported"));
    QStringList validated;
    process->ddvRegT().OnRecordValidationReport = [&](TCDV*, ICDVDataSet*, int) {
        const QString control = field("Control")->AsString();
        if (!validated.contains(control))
            validated << control;
        field("TransStatDesc")->SetAsString(QStringLiteral("RIncomplete"));
    };
    process->tblRegT->SetFiltered(true);
    EXPECT_EQ(imported->ValidateImported(first), 3);
    EXPECT_EQ(first, QStringLiteral("B1"));
    EXPECT_EQ(validated, QStringList({"B1", "B2", "B3"}));
    EXPECT_EQ(shown, -1); // four rows: no progress window
    EXPECT_TRUE(process->tblRegT->Filtered());
    EXPECT_EQ(process->tblRegT->State(), db::dsBrowse);
    // The report handler's status is stored: a second pass finds nothing left to validate.
    first.clear();
    EXPECT_EQ(imported->ValidateImported(first), 0);

    addRow(QStringLiteral("C1"), QStringLiteral("Imported"));
    addRow(QStringLiteral("C2"), QStringLiteral("Imported"));
    EXPECT_EQ(imported->ValidateImported(first), 2);
    EXPECT_EQ(shown, 6);
    EXPECT_EQ(hidden, 1);
}

TEST_F(ImportedTest, ValidationErrorRestoresTheTableAndHidesTheProgress)
{
    int hidden = 0;
    SetImportProgress({[](const QString&, int) {}, [](int) {}, [&] { ++hidden; }});
    for (const char* c : {"D1", "D2", "D3", "D4", "D5", "D6"})
        addRow(QString::fromLatin1(c), QStringLiteral("Imported"));
    process->ddvRegT().OnRecordValidationReport = [](TCDV*, ICDVDataSet*, int) {
        throw std::runtime_error("validation failed");
    };
    QString first;
    EXPECT_THROW(imported->ValidateImported(first), std::runtime_error);
    EXPECT_EQ(hidden, 1);
    EXPECT_EQ(process->tblRegT->State(), db::dsBrowse);
    EXPECT_FALSE(process->tblRegT->Filtered());
}

TEST_F(ImportedTest, VendorCodesBecomeStateCodes)
{
    EXPECT_EQ(imported->FindDMVMakeCode(QStringLiteral("MERZ")), QStringLiteral("MERC"));
    EXPECT_EQ(imported->FindDMVMakeCode(QStringLiteral("NONE")), QStringLiteral("NONE"));
    EXPECT_EQ(imported->FindDMVMakeCode(QString()), QString());
    QString ex = QStringLiteral("stale");
    EXPECT_EQ(imported->FindPABodyCode(QStringLiteral("SD4"), ex), QStringLiteral("4D"));
    EXPECT_EQ(ex, QStringLiteral("ASK"));
    EXPECT_EQ(imported->FindPABodyCode(QStringLiteral("XX"), ex), QStringLiteral("XX"));
    EXPECT_EQ(ex, QString());
    EXPECT_FALSE(process->tblMake->Active());
    EXPECT_FALSE(process->tblBody->Active());
}

TEST_F(ImportedTest, VinExplosionFillsTheVehicleColumns)
{
    QStringList decoded;
    imported->ExplodeVIN = [&](const QString& vin, QStringList& values) {
        EXPECT_EQ(vin, QStringLiteral("1G1AB5F50B7100001"));
        values = decoded;
    };
    struct Case {
        const char* name;
        QStringList decoded;
        bool overwrite;
        const char *make, *year, *type;
    } cases[] = {
        {"empty columns filled", {"Make=CHEV", "Year=2011", "Type=M", "Price=19999"}, false, "FORD", "2011", "MC"},
        {"kept without overwrite", {"Make=CHEV", "Year=2011", "Type=P"}, false, "FORD", "2011", "PA"},
        {"overwritten", {"Make=CHEV", "Year=2011", "Type=T"}, true, "CHEV", "2011", "TK"},
        {"unknown type leaves it", {"Type=X"}, true, "FORD", "", "ZZ"},
        {"the decoder's own type name", {"VehicleType=M"}, false, "FORD", "", "MC"},
    };
    db::Dataset& regt = *process->tblRegT;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        decoded = c.decoded;
        regt.Append();
        field("VehVIN")->SetAsString(QStringLiteral("1G1AB5F50B7100001"));
        field("VehMake")->SetAsString(QStringLiteral("FORD"));
        field("VehType")->SetAsString(QStringLiteral("ZZ"));
        field("RepDecal")->SetAsString(QStringLiteral("N"));
        imported->ImpExplodeVIN(regt, c.overwrite);
        EXPECT_EQ(field("VehMake")->AsString(), QString::fromLatin1(c.make));
        EXPECT_EQ(field("VehYear")->AsString(), QString::fromLatin1(c.year));
        EXPECT_EQ(field("VehType")->AsString(), QString::fromLatin1(c.type));
        EXPECT_EQ(field("RepDecal")->AsString(), QStringLiteral("N")); // the DLDV code is never a price
        regt.Cancel();
    }
}

} // namespace
