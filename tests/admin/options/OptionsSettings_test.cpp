// The Options screens' settings read and written in one pass against a workstation INI of the test's own.
#include "../../framework/settings/WorkstationFixture.h"
#include "admin/options/OptionsSettings.h"
#include "framework/cKyxSettings.h"

#include <functional>

namespace
{

using kyx::options::LoadOptions;
using kyx::options::SaveOptions;
using kyx::options::TOptionsValues;

class OptionsSettingsTest : public WorkstationFixture
{
protected:
    TKyxSettings settings;
};

TEST_F(OptionsSettingsTest, LoadingWritesNothingEvenForASupportStation)
{
    writeIni("[APPLICATION]\r\nStationType=6\r\nFilePurgeDays=abc\r\nNextDailyProcessingTime=garbage\r\n");
    const QByteArray before = iniBytes();
    const TOptionsValues v = LoadOptions(settings);
    EXPECT_EQ(v.stationType, stSupport);
    EXPECT_EQ(v.filePurge, QStringLiteral("60"));
    EXPECT_EQ(iniBytes(), before);
}

// Saving what was loaded writes the settings saved every time, and none of those saved only when changed. The daily
// processing time, never stored here, is stored as shown: left out, the daily pass would never come due.
TEST_F(OptionsSettingsTest, SavingUnchangedValuesWritesOnlyTheAlwaysSavedKeys)
{
    writeIni("[APPLICATION]\r\nStationType=4\r\n");
    const TOptionsValues loaded = LoadOptions(settings);
    SaveOptions(settings, loaded, loaded);
    const QStringList always = {"DUQImportType", "ImportDialogSelection", "ImportFlushAfter", "ImportDialogSetting",
                                "FilePurgeDays", "RegPurgeDays", "ReportsPurgeDays", "InquiryPurgeDays",
                                "AcctPurgeDays", "PullTicketCopies", "PullTicketPrint", "ACCTInterface0",
                                "BundleCopies", "DupCertCopies", "ReportPrinterBundle",
                                "ReportPrinterPrintPullTicket", "ReportPrinterDupCert", "CustomerCheck",
                                "NextDailyProcessingTime"};
    for (const QString& key : always)
        EXPECT_TRUE(stored(key).has_value()) << key.toStdString();
    const QStringList ifChanged = {"ImportExtension", "ImportDir", "DefaultImportedTransactionType", "ADPWebSuite",
                                   "ImportXMLFile", "ImportXSLTFile", "ImportXMLLogging", "HoverHelp",
                                   "ShowFeeChange", "RegProcType"};
    for (const QString& key : ifChanged)
        EXPECT_FALSE(stored(key).has_value()) << key.toStdString();
    // The station type is left as it was: OK alone never changes it.
    EXPECT_EQ(stored(QStringLiteral("StationType")), QStringLiteral("4"));
    EXPECT_EQ(stored(QStringLiteral("ImportDialogSelection")), QStringLiteral("Control,Own1Type,Own1LastName,VehVin"));
    EXPECT_EQ(settings.GetDPT().time().toString("hh:mm AP"), loaded.dailyTimeText);
}

TEST_F(OptionsSettingsTest, ChangedValuesAreStoredUnderTheirKeys)
{
    struct Case {
        const char* key;
        std::function<void(TOptionsValues&)> change;
        const char* text;
    };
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
        writeIni("[APPLICATION]\r\n");
        const TOptionsValues loaded = LoadOptions(settings);
        TOptionsValues edited = loaded;
        c.change(edited);
        SaveOptions(settings, loaded, edited);
        EXPECT_EQ(stored(QLatin1String(c.key)), QLatin1String(c.text)) << c.key;
    }
}

TEST_F(OptionsSettingsTest, OnlyATimeTheDailyPassKeepsIsStoredOnTheStoredDate)
{
    struct Case {
        const char* typed;
        bool written;
    };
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
            EXPECT_EQ(now.date(), QDate(2026, 12, 24)) << c.typed;
            EXPECT_EQ(now.time().toString("hh:mm AP"), QLatin1String(c.typed)) << c.typed;
        } else {
            EXPECT_EQ(stored(QStringLiteral("NextDailyProcessingTime")), QStringLiteral("12/24/2026 01:10:00 AM"))
                << c.typed;
        }
    }
}

} // namespace
