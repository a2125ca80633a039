// The Options screens' settings read and written in one pass against a workstation INI of the test's own.
#include "../../framework/settings/WorkstationFixture.h"
#include "admin/options/OptionsSettings.h"
#include "framework/cKyxSettings.h"

#include <QFile>
#include <functional>

namespace
{

using kyx::options::LoadOptions;
using kyx::options::SaveOptions;
using kyx::options::TOptionsValues;

// Checks what loading and saving the option values does to the stored keys. A test writes the INI,
// loads a values struct, edits a copy of it and hands both to the save, which needs the loaded one
// to tell which values have changed. The outcome is read back through stored() for one key,
// through iniBytes() for the whole file, or through the settings object itself. The last test
// follows a company's ids from the workstation INI into a second INI in the test's folder.
class OptionsSettingsTest : public WorkstationFixture
{
protected:
    // One object serves all passes of a looping test while the INI beneath it is rewritten, so a
    // load has to see the file's present content.
    TKyxSettings settings;
};

TEST_F(OptionsSettingsTest, LoadingWritesNothingEvenForASupportStation)
{
    // Neither the purge days nor the time can be parsed, so a load that stored its fallback values
    // would change the bytes compared below.
    writeIni("[APPLICATION]\r\nStationType=6\r\nFilePurgeDays=abc\r\nNextDailyProcessingTime=garbage\r\n");
    const QByteArray before = iniBytes();
    const TOptionsValues v = LoadOptions(settings);
    EXPECT_EQ(v.stationType, stSupport);
    // Text that is no number loads as 60; the fallback lives in the values struct only.
    EXPECT_EQ(v.filePurge, QStringLiteral("60"));
    EXPECT_EQ(iniBytes(), before);
}

// Saving what was loaded writes the settings saved every time, and none of those saved only when changed. The daily
// processing time, never stored here, is stored as shown: left out, the daily pass would never come due.
TEST_F(OptionsSettingsTest, SavingUnchangedValuesWritesOnlyTheAlwaysSavedKeys)
{
    writeIni("[APPLICATION]\r\nStationType=4\r\n");
    const TOptionsValues loaded = LoadOptions(settings);
    // With the same object as old and new no value counts as changed, so whatever appears in the
    // INI is written regardless of changes.
    SaveOptions(settings, loaded, loaded);
    const QStringList always = {"DUQImportType", "ImportDialogSelection", "ImportFlushAfter", "ImportDialogSetting",
                                "FilePurgeDays", "RegPurgeDays", "ReportsPurgeDays", "InquiryPurgeDays",
                                "AcctPurgeDays", "PullTicketCopies", "PullTicketPrint", "ACCTInterface0",
                                "BundleCopies", "DupCertCopies", "ReportPrinterBundle",
                                "ReportPrinterPrintPullTicket", "ReportPrinterDupCert", "CustomerCheck",
                                "NextDailyProcessingTime"};
    // The INI above holds none of these keys, so finding one proves that the save wrote it.
    for (const QString& key : always)
        EXPECT_TRUE(stored(key).has_value()) << key.toStdString();
    const QStringList ifChanged = {"ImportExtension", "ImportDir", "DefaultImportedTransactionType", "ADPWebSuite",
                                   "ImportXMLFile", "ImportXSLTFile", "ImportXMLLogging", "HoverHelp",
                                   "ShowFeeChange", "RegProcType"};
    // A key found here would mean that a value merely shown by the load had been turned into a
    // stored one.
    for (const QString& key : ifChanged)
        EXPECT_FALSE(stored(key).has_value()) << key.toStdString();
    // The station type is left as it was: OK alone never changes it.
    EXPECT_EQ(stored(QStringLiteral("StationType")), QStringLiteral("4"));
    EXPECT_EQ(stored(QStringLiteral("ImportDialogSelection")), QStringLiteral("Control,Own1Type,Own1LastName,VehVin"));
    // Compared as hour and minute text, the form the load shows; the date and the seconds are not
    // covered here.
    EXPECT_EQ(settings.GetDPT().time().toString("hh:mm AP"), loaded.dailyTimeText);
}

TEST_F(OptionsSettingsTest, ChangedValuesAreStoredUnderTheirKeys)
{
    struct Case {
        const char* key;
        std::function<void(TOptionsValues&)> change;
        const char* text;
    };
    // The text is what the INI holds afterwards, not always what was entered: a directory gains
    // its closing slash, 200x becomes 60, and retainDeals=false gives ImportFlushAfter=1. The one
    // flag pullTicketPrint is stored under two keys, hence its two rows. A new station type comes
    // with stationChanged set.
    const Case cases[] = {
        {"ImportExtension", [](TOptionsValues& v) { v.importExtension = "ADP"; }, "ADP"},
        {"ImportDir", [](TOptionsValues& v) { v.importDir = "/deals/in"; }, "/deals/in/"},
        {"DefaultImportedTransactionType", [](TOptionsValues& v) { v.importType = "NP"; }, "NP"},
        {"ADPWebSuite", [](TOptionsValues& v) { v.adpWebSuite = true; }, "1"},
        {"ImportXSLTFile", [](TOptionsValues& v) { v.importXSLTFile = "PAADP_1.XSLT"; }, "PAADP_1.XSLT"},
        {"ImportFlushAfter", [](TOptionsValues& v) { v.retainDeals = false; }, "1"},
        {"DUQImportType", [](TOptionsValues& v) { v.importDUQType = "D"; }, "D"},
        {"HoverHelp", [](TOptionsValues& v) { v.hoverHelp = false; }, "0"},
        {"RegPurgeDays", [](TOptionsValues& v) { v.regPurge = "90"; }, "90"},
        {"FilePurgeDays", [](TOptionsValues& v) { v.filePurge = "200x"; }, "60"},
        {"InquiryPurgeDays", [](TOptionsValues& v) { v.inquiryPurge = "0"; }, "0"},
        {"ReportPrinterPrintPullTicket", [](TOptionsValues& v) { v.pullTicketPrint = true; }, "1"},
        {"PullTicketPrint", [](TOptionsValues& v) { v.pullTicketPrint = true; }, "1"},
        {"StationType", [](TOptionsValues& v) { v.stationType = stRemoteTC; v.stationChanged = true; }, "3"},
        {"ACCTInterface0", [](TOptionsValues& v) { v.acctInterface = 2; }, "2"},
    };
    for (const Case& c : cases) {
        // Starting from an empty section keeps a key stored by one case from influencing the next
        // load.
        writeIni("[APPLICATION]\r\n");
        const TOptionsValues loaded = LoadOptions(settings);
        // The loaded values stay untouched as the state to compare with; editing them in place
        // would make everything look unchanged.
        TOptionsValues edited = loaded;
        c.change(edited);
        SaveOptions(settings, loaded, edited);
        // stored() gives an optional, so a missing key fails here instead of passing as an empty
        // text.
        EXPECT_EQ(stored(QLatin1String(c.key)), QLatin1String(c.text)) << c.key;
    }
}

TEST_F(OptionsSettingsTest, OnlyATimeTheDailyPassKeepsIsStoredOnTheStoredDate)
{
    struct Case {
        const char* typed;
        bool written;
    };
    // 03:29 AM is taken and 03:30 AM is not, so the limit is half past three, itself excluded.
    // 02:15 PM fails as an afternoon time, 25:99 and the empty text as no time at all. 01:10 AM is
    // the time already stored, so the entry must read as before.
    const Case cases[] = {{"02:15 AM", true}, {"03:29 AM", true}, {"03:30 AM", false}, {"25:99", false}, {"04:00 AM", false},
                          {"02:15 PM", false}, {"", false}, {"01:10 AM", false}};
    for (const Case& c : cases) {
        writeIni("[APPLICATION]\r\nNextDailyProcessingTime=12/24/2026 01:10:00 AM\r\n");
        const TOptionsValues loaded = LoadOptions(settings);
        TOptionsValues edited = loaded;
        edited.dailyTimeText = QLatin1String(c.typed);
        SaveOptions(settings, loaded, edited);
        const QDateTime now = settings.GetDPT();
        if (c.written) {
            // Only the time part may move: typing 02:15 AM keeps 12/24/2026, whatever day the test
            // runs on.
            EXPECT_EQ(now.date(), QDate(2026, 12, 24)) << c.typed;
            EXPECT_EQ(now.time().toString("hh:mm AP"), QLatin1String(c.typed)) << c.typed;
        } else {
            // The raw text is compared, so writing the same moment back in another format would
            // fail too.
            EXPECT_EQ(stored(QStringLiteral("NextDailyProcessingTime")), QStringLiteral("12/24/2026 01:10:00 AM"))
                << c.typed;
        }
    }
}

// The Direct Import page of a company whose ids are stored in the workstation INI: it shows them, and before the
// DMS id INI exists they are copied into it, the posting flags as they were; with no DMS stored nothing is written.
TEST_F(OptionsSettingsTest, AStoredCompanysIdsAreShownAndCopiedIntoANewDmsIdIni)
{
    using kyx::options::CopyStoredDirectImportIds;
    using kyx::options::DirectImportIds;
    struct Case {
        const char* name;
        QByteArray company; // the company's section of the workstation INI
        QByteArray duq;     // the DMS id INI; empty: none
        // What the copy must return: true just for the cases in which it writes the ids.
        bool copied;
        // The DMS name given to the lookup, the two ids it must find, and the DMS id INI's text
        // after the copy, empty if no file may appear.
        const char *dms, *ent, *store, *duqAfter;
    };
    // A section of the DMS id INI is named by the company section and the DMS together: C1 and SIM
    // give [C1SIM]. A file that exists stops the copy even if it has no section for C1, and the
    // ids shown then come from the workstation INI. Where [C1SIM] is present, its E9 and S9 win
    // over E1 and S1.
    const Case cases[] = {
        {"no DMS id INI yet", "DUQIMPDMS=SIM\r\nEnterpriseID=DEMOENT\r\nStoreID=DEMOSTORE\r\n", "", true, "SIM",
         "DEMOENT", "DEMOSTORE", "[C1SIM]\r\nEnt=DEMOENT\r\nStore=DEMOSTORE\r\n"},
        {"QEL with its posting flags on",
         "DUQIMPDMS=QEL\r\nEnterpriseID=E1\r\nStoreID=S1\r\nOdometerStatus=1\r\nCashPrice=1\r\nTotalTrades=1\r\n"
         "Tax1Base=1\r\nTotalTaxableFees=1\r\n",
         "", true, "QEL", "E1", "S1", "[C1QEL]\r\nEnt=E1\r\nStore=S1\r\n"},
        {"the file made for another company", "DUQIMPDMS=SIM\r\nEnterpriseID=E1\r\nStoreID=S1\r\n",
         "[C2SIM]\r\nEnt=E2\r\nStore=S2\r\n", false, "SIM", "E1", "S1", "[C2SIM]\r\nEnt=E2\r\nStore=S2\r\n"},
        {"the file's own pair comes first", "DUQIMPDMS=SIM\r\nEnterpriseID=E1\r\nStoreID=S1\r\n",
         "[C1SIM]\r\nEnt=E9\r\nStore=S9\r\n", false, "SIM", "E9", "S9", "[C1SIM]\r\nEnt=E9\r\nStore=S9\r\n"},
        {"no DMS stored", "EnterpriseID=E1\r\nStoreID=S1\r\n", "", false, "", "E1", "S1", ""},
    };
    const QString duqFile = QStringLiteral("common/XOQKYX/XOCONFIGDUQ.INI");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeIni("[APPLICATION]\r\nActiveCompanyId=1\r\n[C1]\r\n" + c.company);
        // The folder is shared by all passes, so the file of the previous case has to go; cases
        // with an empty duq rely on its absence.
        QFile::remove(dir.file(duqFile));
        if (!c.duq.isEmpty())
            dir.write(duqFile, c.duq);
        const QByteArray before = iniBytes();
        // The copy runs before the lookup, so after a successful copy the ids can come from either
        // file and must be the same.
        EXPECT_EQ(CopyStoredDirectImportIds(settings, QStringLiteral("C1")), c.copied);
        EXPECT_EQ(QString::fromLatin1(dir.read(duqFile)), QLatin1String(c.duqAfter));
        const kyx::options::TDirectImportIds ids =
            DirectImportIds(settings, QStringLiteral("C1"), QLatin1String(c.dms));
        EXPECT_EQ(ids.enterpriseId, QLatin1String(c.ent));
        EXPECT_EQ(ids.storeId, QLatin1String(c.store));
        // Only the DMS id INI is new: what the workstation INI holds stays, the posting flags included.
        EXPECT_EQ(iniBytes(), before);
    }
}

} // namespace
