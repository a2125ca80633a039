// Imported-deal support: the validation pass over imported rows, the vendor code translation and the VIN
// explosion into a row.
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

// Each test works on its own scratch directory, with the company tables in its root and the vendor
// code tables in tbls. TProcessImported runs on the TdmProcess opened over them.
class ImportedTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        session.SetBusyTimeout(2000);
        session.OpenDatabase(Session::dbCompany, dir.path());
        QDir(dir.path()).mkdir(QStringLiteral("tbls"));
        session.OpenDatabase(Session::dbTbls, dir.file(QStringLiteral("tbls")));
        // Both files take the layout of the one dictionary table Regt.
        kyxtest::createCompanyTables(session, {{QStringLiteral("Regt"), QStringLiteral("Regt.db")},
                                               {QStringLiteral("Regt"), QStringLiteral("RegtPg.db")}});
        kyxtest::createTables(session, Session::dbTbls,
                              {{QStringLiteral("Make"), QStringLiteral("Make.db")},
                               {QStringLiteral("Body"), QStringLiteral("Body.db")}});
        kyxtest::insertRow(session, Session::dbTbls, QStringLiteral("Make.db"),
                           {"PolkMakeCode", "DMVMakeCode", "FullName"}, {"CHEV", "CHEV", "CHEVROLET"});
        // The two codes differ here, unlike CHEV above, so a look-up that merely handed back its
        // input would be noticed.
        kyxtest::insertRow(session, Session::dbTbls, QStringLiteral("Make.db"),
                           {"PolkMakeCode", "DMVMakeCode", "FullName"}, {"MERZ", "MERC", "MERCEDES"});
        kyxtest::insertRow(session, Session::dbTbls, QStringLiteral("Body.db"),
                           {"PolkBodyCode", "PABodyCode", "ExceptionHandling"}, {"SD4", "4D", "ASK"});
        process = kyxtest::openProcess(session, encryptor);
        imported = std::make_unique<TProcessImported>(*process);
    }

    // Reads from whichever row tblRegT stands on. The validation handlers rely on this to see the
    // row being validated.
    db::Field* field(const char* name) { return process->tblRegT->FieldByName(QString::fromLatin1(name)); }

    // Rows made here differ in control and status text alone, so the text "Imported" is what makes
    // the validation pass pick a row.
    void addRow(const QString& control, const QString& statusText)
    {
        process->tblRegT->Append();
        field("Control")->SetAsString(control);
        field("VehColor")->SetAsString(QStringLiteral("TR1"));
        field("TransactionStatus")->SetAsString(QStringLiteral("J"));
        field("TransStatDesc")->SetAsString(statusText);
        process->PostNewReg();
    }

    // Members are destroyed in reverse order: imported goes before the process it refers to,
    // process before the session, and the directory last of all. Keep this order when adding
    // members.
    kyxtest::ScratchDir dir;
    Session session;
    TCDVEncBase encryptor;
    std::unique_ptr<TdmProcess> process;
    std::unique_ptr<TProcessImported> imported;
};

TEST_F(ImportedTest, ValidationPassCoversExactlyTheImportedRows)
{
    // -1 cannot be a row count, so it tells "never opened" from a window opened with maximum 0.
    int shown = -1, hidden = 0;
    imported->Progress = {[&](const QString& caption, int maximum) {
                              EXPECT_EQ(caption, QStringLiteral("Validating imported data..."));
                              shown = maximum;
                          },
                          [](int) {}, [&] { ++hidden; }};
    // With no rows to validate the pass returns 0 and must leave the caller's variable as it was.
    QString first = QStringLiteral("untouched");
    EXPECT_EQ(imported->ValidateImported(first), 0);
    EXPECT_EQ(first, QStringLiteral("untouched"));

    addRow(QStringLiteral("A1"), QStringLiteral("RIncomplete"));
    addRow(QStringLiteral("B1"), QStringLiteral("Imported"));
    addRow(QStringLiteral("B2"), QStringLiteral("Imported"));
    addRow(QStringLiteral("B3"), QStringLiteral("Imported"));
    QStringList validated;
    // The handler notes a control once, even if it is called several times for the same row, and
    // moves the status off "Imported", which takes the row out of later passes.
    process->ddvRegT().OnRecordValidationReport = [&](TCDV*, ICDVDataSet*, int) {
        const QString control = field("Control")->AsString();
        if (!validated.contains(control))
            validated << control;
        field("TransStatDesc")->SetAsString(QStringLiteral("RIncomplete"));
    };
    // Switched on beforehand so that the check after the pass can tell whether the filter setting
    // was put back.
    process->tblRegT->SetFiltered(true);
    // A1 is already "RIncomplete" and is passed over, so three of the four rows count and the
    // first is B1.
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
    // The maximum is the number of rows in the table, A1, B1 to B3, C1 and C2, and not the two
    // that get validated. Four rows open no window and six do; the test leaves five open.
    EXPECT_EQ(shown, 6);
    EXPECT_EQ(hidden, 1);
}

TEST_F(ImportedTest, ValidationErrorRestoresTheTableAndHidesTheProgress)
{
    int hidden = 0;
    imported->Progress = {[](const QString&, int) {}, [](int) {}, [&] { ++hidden; }};
    // Six rows are enough to open the progress window, as the previous test shows, so the error
    // has a window to hide.
    for (const char* c : {"D1", "D2", "D3", "D4", "D5", "D6"})
        addRow(QString::fromLatin1(c), QStringLiteral("Imported"));
    process->ddvRegT().OnRecordValidationReport = [](TCDV*, ICDVDataSet*, int) {
        throw std::runtime_error("validation failed");
    };
    QString first;
    // The handler's exception must reach the caller, but only after the window is hidden and the
    // table is back in browse state with its filter off, as it was before the call.
    EXPECT_THROW(imported->ValidateImported(first), std::runtime_error);
    EXPECT_EQ(hidden, 1);
    EXPECT_EQ(process->tblRegT->State(), db::dsBrowse);
    EXPECT_FALSE(process->tblRegT->Filtered());
}

TEST_F(ImportedTest, VendorCodesBecomeStateCodes)
{
    EXPECT_EQ(imported->FindDMVMakeCode(QStringLiteral("MERZ")), QStringLiteral("MERC"));
    // A code without a table row comes back unchanged, and so does an empty one.
    EXPECT_EQ(imported->FindDMVMakeCode(QStringLiteral("NONE")), QStringLiteral("NONE"));
    EXPECT_EQ(imported->FindDMVMakeCode(QString()), QString());
    QString ex = QStringLiteral("stale");
    EXPECT_EQ(imported->FindPABodyCode(QStringLiteral("SD4"), ex), QStringLiteral("4D"));
    EXPECT_EQ(ex, QStringLiteral("ASK"));
    // An unknown body code is returned as it is, and the exception text left from the previous
    // call is emptied, not kept.
    EXPECT_EQ(imported->FindPABodyCode(QStringLiteral("XX"), ex), QStringLiteral("XX"));
    EXPECT_EQ(ex, QString());
    // The look-ups must close the tables they opened.
    EXPECT_FALSE(process->tblMake->Active());
    EXPECT_FALSE(process->tblBody->Active());
}

TEST_F(ImportedTest, VinExplosionFillsTheVehicleColumns)
{
    QStringList decoded;
    // The callback captures decoded by reference, so each case below changes what the decoder
    // returns without installing it again.
    imported->ExplodeVIN = [&](const QString& vin, QStringList& values) {
        EXPECT_EQ(vin, QStringLiteral("1G1AB5F50B7100001"));
        values = decoded;
    };
    // The overwrite flag guards VehMake: FORD stays without it and becomes CHEV with it. VehType
    // is replaced either way, M to MC, P to PA and T to TK, while the unknown X leaves ZZ. VehYear
    // starts empty and is filled whenever the decoder gives a year.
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
        // The row is dropped unposted, so no case sees values from the one before.
        regt.Cancel();
    }
}

} // namespace
