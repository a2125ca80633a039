#include "WorkstationFixture.h"
#include "framework/cKyxSettings.h"

#include <QDir>
#include <functional>

namespace
{

enum class Kind { Int, Bool, Text, DateTime };

// One stored setting: its key and section, its INI type and default, and the accessors that serve it.
struct Row {
    const char* property;
    const char* key;
    Kind kind;
    QVariant def;
    std::function<QVariant(TKyxSettings&)> get;
    std::function<void(TKyxSettings&, const QVariant&)> set;
    const char* section = "APPLICATION";
};

// Rows by kind; Get and Set name the accessors (PLAIN_* when they are Get<Prop> and Set<Prop>).
// clang-format off
#define INT_ROW(Prop, Key, Def, Get, Set)                                                                         \
    Row{#Prop, Key, Kind::Int, QVariant(int(Def)),                                                                \
        [](TKyxSettings& s) { return QVariant(int(s.Get())); },                                                   \
        [](TKyxSettings& s, const QVariant& v) { s.Set(static_cast<decltype(s.Get())>(v.toInt())); }}
#define BOOL_ROW(Prop, Key, Def, Get, Set)                                                                        \
    Row{#Prop, Key, Kind::Bool, QVariant(bool(Def)),                                                              \
        [](TKyxSettings& s) { return QVariant(s.Get()); },                                                        \
        [](TKyxSettings& s, const QVariant& v) { s.Set(v.toBool()); }}
#define TEXT_ROW(Prop, Key, Def, Get, Set)                                                                        \
    Row{#Prop, Key, Kind::Text, QVariant(QStringLiteral(Def)),                                                    \
        [](TKyxSettings& s) { return QVariant(s.Get()); },                                                        \
        [](TKyxSettings& s, const QVariant& v) { s.Set(v.toString()); }}
#define DT_ROW(Prop, Key, DefDays, Get, Set)                                                                      \
    Row{#Prop, Key, Kind::DateTime, QVariant(DateTimeFromSerial(DefDays)),                                        \
        [](TKyxSettings& s) { return QVariant(s.Get()); },                                                        \
        [](TKyxSettings& s, const QVariant& v) { s.Set(v.toDateTime()); }}
#define PLAIN_INT(Prop, Key, Def) INT_ROW(Prop, Key, Def, Get##Prop, Set##Prop)
#define PLAIN_BOOL(Prop, Key, Def) BOOL_ROW(Prop, Key, Def, Get##Prop, Set##Prop)
#define PLAIN_TEXT(Prop, Key, Def) TEXT_ROW(Prop, Key, Def, Get##Prop, Set##Prop)

const char* const kCompany = "C123";

#define COMPANY_TEXT(Prop, Key)                                                                                   \
    Row{#Prop, Key, Kind::Text, QVariant(QString()),                                                              \
        [](TKyxSettings& s) { return QVariant(s.Get##Prop(QString::fromUtf8(kCompany))); },                       \
        [](TKyxSettings& s, const QVariant& v) { s.Set##Prop(QString::fromUtf8(kCompany), v.toString()); },       \
        kCompany}
#define COMPANY_BOOL(Prop, Key)                                                                                   \
    Row{#Prop, Key, Kind::Bool, QVariant(true),                                                                   \
        [](TKyxSettings& s) { return QVariant(s.Get##Prop(QString::fromUtf8(kCompany))); },                       \
        [](TKyxSettings& s, const QVariant& v) { s.Set##Prop(QString::fromUtf8(kCompany), v.toBool()); },         \
        kCompany}
// clang-format on

std::vector<Row> settingsTable()
{
    return {
        // station, user and display
        PLAIN_TEXT(UserId, "UserID", ""),
        INT_ROW(StationType, "StationType", stSingle, GetStationType, SetStationType),
        PLAIN_TEXT(StationData, "StationData", ""),
        PLAIN_INT(ActiveCompanyId, "ActiveCompanyId", 0),
        TEXT_ROW(WelcomeVersion, "WelcomeVersion", "", GetWelcomeVer, SetWelcomeVer),
        PLAIN_TEXT(LoginValue, "LoginValue", ""),
        PLAIN_TEXT(UAcontractVerified, "UAV", ""),
        PLAIN_BOOL(LoadWithWindows, "LoadWithWindows", false),
        PLAIN_BOOL(MinimizeToTray, "MinimizeToTray", false),
        PLAIN_BOOL(MessageDisplay, "MessageDisplay", false),
        PLAIN_BOOL(HoverHelp, "HoverHelp", true),
        PLAIN_BOOL(EnhancedExceptionHandling, "EnhancedExceptionHandling", true),
        PLAIN_BOOL(DocScanOpt, "DocScanOption", true),
        BOOL_ROW(DecButton, "DecBtnStatus", false, GetDecryptBtnStatus, SetDecryptBtnStatus),
        PLAIN_INT(MaxLogSize, "MaxLogSize", 5),
        // daily processing, purges, backup
        DT_ROW(LastDateProcessed, "LastDateProcessed", 0, GetLDP, SetLDP),
        DT_ROW(EffectiveDateToProcess, "EffectiveDateToProcess", 0, GetCDP, SetCDP),
        PLAIN_INT(FilePurgeDays, "FilePurgeDays", 60),
        PLAIN_INT(ReportsPurgeDays, "ReportsPurgeDays", 60),
        PLAIN_INT(RegPurgeDays, "RegPurgeDays", 30),
        PLAIN_INT(InquiryPurgeDays, "InquiryPurgeDays", 30),
        PLAIN_INT(InventoryPurgeDays, "InventoryPurgeDays", 5),
        PLAIN_INT(AcctPurgeDays, "AcctPurgeDays", 30),
        PLAIN_INT(LogsPurgeDays, "LogsPurgeDays", -1),
        DT_ROW(LastLogsPurgeDate, "LastLogPurgeDate", -1, GetLastLogsPurgeDate, SetLastLogsPurgeDate),
        PLAIN_TEXT(LastBackupDir, "LastBackupDir", ""),
        // transactions, printing and reports
        INT_ROW(RegProcType, "RegProcType", ptTwoStep, GetRegProcType, SetRegProcType),
        PLAIN_INT(LastRegtType, "LastRegtType", 0),
        PLAIN_TEXT(LastTemplate, "LastTemplate", "<none>"),
        INT_ROW(InqPrint, "InquiryPrint", irShow, GetInquiryPrint, SetInquiryPrint),
        INT_ROW(PreloadPrint, "PreloadPrint", irShow, GetPreloadPrint, SetPreloadPrint),
        PLAIN_INT(PullTicketCopies, "PullTicketCopies", 1),
        PLAIN_INT(TitleAppCopies, "TitleAppCopies", 2),
        PLAIN_INT(StateTaxCopies, "StateTaxCopies", 2),
        PLAIN_BOOL(PullTicketPrint, "PullTicketPrint", false),
        PLAIN_BOOL(TitleAppPrint, "TitleAppPrint", true),
        PLAIN_BOOL(StateTaxPrint, "StateTaxPrint", true),
        PLAIN_BOOL(ReportPrint, "ReportPrint", true),
        PLAIN_INT(BundleCopies, "BundleCopies", 1),
        PLAIN_INT(DupCertCopies, "DupCertCopies", 1),
        PLAIN_BOOL(ReportPrinterBundle, "ReportPrinterBundle", true),
        PLAIN_BOOL(ReportPrinterPrintPullTicket, "ReportPrinterPrintPullTicket", true),
        PLAIN_BOOL(ReportPrinterDupCert, "ReportPrinterDupCert", false),
        PLAIN_INT(RegCertificateAdjLeft, "ReportRegCertLeft", -1),
        PLAIN_INT(RegCertificateAdjTop, "ReportRegCertTop", -1),
        PLAIN_BOOL(DisplayReport, "DisplayReport", false),
        PLAIN_BOOL(PrintDealData, "PrintDealData", false),
        PLAIN_BOOL(ShowFeeChange, "ShowFeeChange", false),
        PLAIN_BOOL(CustomerCheck, "CustomerCheck", false),
        BOOL_ROW(EnableSalvageProfile, "EnableSalvageProfile", false, GetSalvageProfileStatus, SetSalvageProfileStatus),
        BOOL_ROW(EnableOLAProfile, "EnableOLAProfile", false, GetOLAProfileStatus, SetOLAProfileStatus),
        BOOL_ROW(EnableSingleLineDidavDebitSummReport, "EnableSingleDidavSummary", false, GetSingleDidavReport,
                 SetSingleDidavReport),
        BOOL_ROW(EnableJAN1Mandate, "EnableKPLateMandate", false, GetJAN1MandateStatus, SetJAN1MandateStatus),
        PLAIN_TEXT(RTCFilter, "RTCFilter", ""),
        PLAIN_BOOL(MiscInsSave, "MiscInsSave", false),
        PLAIN_BOOL(MiscOwnSave, "MiscOwnSave", false),
        PLAIN_BOOL(MiscLienSave, "MiscLienSave", false),
        PLAIN_TEXT(DealListSortedValue, "DealListSorted", ""),
        // deal import, export and accounting
        PLAIN_TEXT(ImportExtension, "ImportExtension", ""),
        PLAIN_BOOL(FnIImport, "FnIImport", false),
        PLAIN_TEXT(ImportType, "DefaultImportedTransactionType", ""),
        PLAIN_BOOL(ImportRecordSelect, "ImportRecordSelect", false),
        PLAIN_BOOL(ImportImmediate, "ImportImmediate", false),
        PLAIN_TEXT(ImportXMLFile, "ImportXMLFile", ""),
        PLAIN_TEXT(ImportXSLTFile, "ImportXSLTFile", ""),
        PLAIN_BOOL(ImportXMLLogging, "ImportXMLLogging", false),
        PLAIN_BOOL(ImportDialogSetting, "ImportDialogSetting", false),
        PLAIN_TEXT(ImportDialogSelection, "ImportDialogSelection", ""),
        PLAIN_BOOL(ImportFlushAfter, "ImportFlushAfter", false),
        PLAIN_TEXT(ImportTypeFileOrDirect, "ImportTypeFileOrDirect", ""),
        PLAIN_TEXT(ImportDUQType, "DUQImportType", "F"),
        PLAIN_TEXT(ImportDefTransType, "ImportDefTransType", "N"),
        PLAIN_TEXT(DirectImpDefaultImportTransType, "DirImpDefaultImportTransType", ""),
        PLAIN_TEXT(JOFDEALSDELATONP, "JOFDEALSDELATONP", ""),
        PLAIN_TEXT(ExportVendor, "ExportVendor", ""),
        PLAIN_BOOL(ADPWebSuite, "ADPWebSuite", false),
        PLAIN_INT(AcctInterface, "ACCTInterface0", 0),
        // per company
        COMPANY_TEXT(DirectImpDefaultImportTransType, "DirImpDefaultImportTransType"),
        COMPANY_TEXT(DUQDMS, "DUQIMPDMS"),
        COMPANY_TEXT(EnterpriseID, "EnterpriseID"),
        COMPANY_TEXT(StoreID, "StoreID"),
        COMPANY_TEXT(DUQDMSExtn, "DMSExtn"),
        COMPANY_BOOL(Odometer, "OdometerStatus"),
        COMPANY_BOOL(CashPrice, "CashPrice"),
        COMPANY_BOOL(TotalTrades, "TotalTrades"),
        COMPANY_BOOL(Tax1Base, "Tax1Base"),
        COMPANY_BOOL(TotalTaxableFees, "TotalTaxableFees"),
    };
}

// A value unlike the default, and the text it is stored as.
std::pair<QVariant, QString> sampleFor(const Row& row)
{
    switch (row.kind) {
    case Kind::Int: {
        const int v = row.def.toInt() == 2 ? 1 : 2; // inside every enumeration, unlike the default
        return {v, QString::number(v)};
    }
    case Kind::Bool:
        return {!row.def.toBool(), row.def.toBool() ? QStringLiteral("0") : QStringLiteral("1")};
    case Kind::Text:
        return {QStringLiteral("Some value"), QStringLiteral("Some value")};
    case Kind::DateTime:
        return {QDateTime(QDate(2024, 3, 7), QTime(2, 15)), QStringLiteral("03/07/2024 02:15:00 AM")};
    }
    return {};
}

class SettingsTest : public WorkstationFixture
{
protected:
    TKyxSettings settings;
};

} // namespace

TEST_F(SettingsTest, EverySettingHasItsKeySectionTypeAndDefault)
{
    for (const Row& row : settingsTable()) {
        const QString section = QString::fromUtf8(row.section);
        const QString key = QString::fromUtf8(row.key);
        SCOPED_TRACE(row.property);
        EXPECT_EQ(row.get(settings), row.def) << "default";

        const auto [value, text] = sampleFor(row);
        row.set(settings, value);
        EXPECT_EQ(stored(key, section), text) << "stored text";
        EXPECT_EQ(row.get(settings), value) << "read back";

        if (row.kind != Kind::Text) {
            ini().writeString(section, key, QStringLiteral("garbage"));
            EXPECT_EQ(row.get(settings), row.def) << "garbage reads as the default";
        }
        ini().deleteKey(section, key);
    }
}

TEST_F(SettingsTest, AnOtherProgramsWriteIsSeenAtTheNextRead)
{
    EXPECT_EQ(settings.GetMaxLogSize(), 5);
    writeIni("[APPLICATION]\r\nMaxLogSize=12\r\n");
    EXPECT_EQ(settings.GetMaxLogSize(), 12);
}

TEST_F(SettingsTest, EnumeratedSettingsOutsideTheirRangeReadAsTheDefault)
{
    for (const char* text : {"9", "-1", "300"}) {
        writeIni(QByteArray("[APPLICATION]\r\nStationType=") + text + "\r\nRegProcType=" + text +
                 "\r\nInquiryPrint=" + text + "\r\n");
        EXPECT_EQ(settings.GetStationType(), stSingle) << text;
        EXPECT_EQ(settings.GetStationName(), QStringLiteral("Single Station")) << text;
        EXPECT_EQ(settings.GetRegProcType(), ptTwoStep) << text;
        EXPECT_EQ(settings.GetInquiryPrint(), irShow) << text;
    }
    settings.SetStationType(stOLA);
    EXPECT_EQ(settings.GetStationName(), QStringLiteral("Online Auction"));
}

TEST_F(SettingsTest, TextTests)
{
    struct Case {
        const char* key;
        const char* stored; // nullptr: missing
        std::function<bool(TKyxSettings&)> get;
        bool expected;
    };
    auto logScreen = [](TKyxSettings& s) { return s.GetLogScreen(); };
    auto encUpgrade = [](TKyxSettings& s) { return s.GetEncUpgrade(); };
    auto randD = [](TKyxSettings& s) { return s.GetRandDMode(); };
    auto dialogDone = [](TKyxSettings& s) { return s.GetImportDialogSettingDone(); };
    const Case cases[] = {
        {"LogScreen", nullptr, logScreen, false},
        {"LogScreen", "", logScreen, false},
        {"LogScreen", "0", logScreen, true},
        {"EncUpgrade", nullptr, encUpgrade, true},
        {"EncUpgrade", "Successful", encUpgrade, true},
        {"EncUpgrade", "successful", encUpgrade, false},
        {"EncUpgrade", "", encUpgrade, false},
        {"ProductMode", nullptr, randD, false},
        {"ProductMode", "0", randD, false},
        {"ProductMode", "PROD", randD, false},
        {"ProductMode", "TEST", randD, true},
        {"ProductMode", "test", randD, true},
        {"ImportDialogSetting", nullptr, dialogDone, false},
        {"ImportDialogSetting", "0", dialogDone, true},
    };
    for (const Case& c : cases) {
        ini().eraseSection(u"APPLICATION");
        if (c.stored)
            ini().writeString(u"APPLICATION", QString::fromUtf8(c.key), QString::fromUtf8(c.stored));
        EXPECT_EQ(c.get(settings), c.expected) << c.key << "=" << (c.stored ? c.stored : "<missing>");
    }
    settings.SetImportDialogSetting(false);
    EXPECT_TRUE(settings.GetImportDialogSettingDone());
}

TEST_F(SettingsTest, ValuesWithoutStorage)
{
    EXPECT_TRUE(settings.GetAllowInTransit());
    EXPECT_TRUE(settings.GetTerminalID().isEmpty());
    EXPECT_TRUE(settings.GetUserRole().isEmpty());
    settings.SetUserRole(QStringLiteral("ADM"));
    EXPECT_EQ(settings.GetUserRole(), QStringLiteral("AD"));
    settings.SetUserRole(QStringLiteral("A"));
    EXPECT_EQ(settings.GetUserRole(), QStringLiteral(" A"));
    EXPECT_FALSE(QFile::exists(iniPath()));
}

TEST_F(SettingsTest, ReadOnlySettings)
{
    EXPECT_EQ(settings.GetVantrelTokenTimeOut(), 1800);
    EXPECT_FALSE(settings.GetShowBrenvo());
    writeIni("[APPLICATION]\r\nVantrelTokenTimeout=600\r\nBrenvo=1\r\n");
    EXPECT_EQ(settings.GetVantrelTokenTimeOut(), 600);
    EXPECT_TRUE(settings.GetShowBrenvo());
}

TEST_F(SettingsTest, ImportByDefaultsToStockNumbers)
{
    // The getter turns empty into "SN"; the setter stores what it is given.
    settings.SetDirectImpDefaultImportBy(QString());
    EXPECT_EQ(stored(QStringLiteral("DirImpDefaultImportBy")), QString());
    EXPECT_EQ(settings.GetDirectImpDefaultImportBy(), QStringLiteral("SN"));
    settings.SetDirectImpDefaultImportBy(QStringLiteral("DN"));
    EXPECT_EQ(settings.GetDirectImpDefaultImportBy(), QStringLiteral("DN"));
    EXPECT_EQ(settings.GetDirectImpDefaultImportBy(QStringLiteral("C1")), QStringLiteral("SN"));
    ini().writeString(u"C1", u"DirImpDefaultImportBy", QStringLiteral("DN"));
    EXPECT_EQ(settings.GetDirectImpDefaultImportBy(QStringLiteral("C1")), QStringLiteral("DN"));

    // The trans-type setter turns empty into "SN"; the getter returns what is stored.
    settings.SetDirectImpDefaultImportTransType(QString());
    EXPECT_EQ(stored(QStringLiteral("DirImpDefaultImportTransType")), QStringLiteral("SN"));
    settings.SetDirectImpDefaultImportTransType(QStringLiteral("C1"), QString());
    EXPECT_EQ(stored(QStringLiteral("DirImpDefaultImportTransType"), QStringLiteral("C1")), QStringLiteral("SN"));
}

TEST_F(SettingsTest, NextDailyProcessingTime)
{
    const QDateTime first = settings.GetDPT();
    EXPECT_EQ(first.date(), QDate::currentDate().addDays(1));
    EXPECT_GE(first.time(), QTime(1, 0));
    EXPECT_LE(first.time(), QTime(3, 29));
    EXPECT_EQ(first.time().second(), 0);
    // Drawn once: every read of the run agrees.
    for (int i = 0; i < 20; ++i)
        ASSERT_EQ(settings.GetDPT(), first);

    const QDate day(2024, 3, 7);
    settings.SetDPT(QDateTime(day, QTime(4, 0)));
    EXPECT_EQ(stored(QStringLiteral("NextDailyProcessingTime")), QStringLiteral("03/07/2024 04:00:02 AM"));
    EXPECT_EQ(settings.GetDPT(), QDateTime(day, first.time())); // later than 03:30: the default time of day

    ini().writeString(u"APPLICATION", u"NextDailyProcessingTime", QStringLiteral("03/07/2024 03:30:00 AM"));
    EXPECT_EQ(settings.GetDPT(), QDateTime(day, QTime(3, 30)));
    ini().writeString(u"APPLICATION", u"NextDailyProcessingTime", QStringLiteral("03/07/2024 03:30:01 AM"));
    EXPECT_EQ(settings.GetDPT(), QDateTime(day, first.time()));
    ini().writeString(u"APPLICATION", u"NextDailyProcessingTime", QStringLiteral("03/07/2024"));
    EXPECT_EQ(settings.GetDPT(), QDateTime(day, QTime(0, 0)));
}

namespace
{

// The hooks as the application object fills them.
class AppLikeSettings : public TKyxSettings
{
public:
    int CurrentCompanyId() const override { return companyId; }
    QString DMSImportFolder() const override { return QStringLiteral("/data/XoqImport/"); }
    QStringList ManualImportDMSList() const override { return {QStringLiteral("ARG"), QStringLiteral("RR")}; }
    int companyId = 3;
};

} // namespace

TEST_F(SettingsTest, ImportFolder)
{
    AppLikeSettings app;
    EXPECT_EQ(settings.GetImportDir(), dir.file(QStringLiteral("common/XoqImport/")));
    EXPECT_EQ(app.GetImportDir(), QStringLiteral("/data/XoqImport/"));
    app.SetFnIImport(true);
    EXPECT_EQ(app.GetImportDir(), QDir::homePath() + QStringLiteral("/XoqImport/"));
    app.SetImportDir(QString()); // present but empty: no default
    EXPECT_EQ(app.GetImportDir(), QString());
    app.SetImportDir(QStringLiteral("/deals"));
    EXPECT_EQ(app.GetImportDir(), QStringLiteral("/deals"));
    EXPECT_EQ(app.GetExportDir(), QDir::homePath() + QStringLiteral("/XoqExport/"));
}

TEST_F(SettingsTest, ImportFileSelectFollowsTheManualImportList)
{
    AppLikeSettings app;
    EXPECT_FALSE(app.GetImportFileSelect());
    app.SetImportExtension(QStringLiteral("rr"));
    EXPECT_TRUE(app.GetImportFileSelect());
    EXPECT_FALSE(settings.GetImportFileSelect()); // the default list holds "ARG" only
    app.SetImportExtension(QStringLiteral("ADP"));
    EXPECT_FALSE(app.GetImportFileSelect());
    app.SetImportFileSelect(true);
    EXPECT_TRUE(app.GetImportFileSelect());
}

TEST_F(SettingsTest, AccountingInterfaceIsPerCompany)
{
    AppLikeSettings app;
    app.SetAcctInterface(2);
    EXPECT_EQ(stored(QStringLiteral("ACCTInterface3")), QStringLiteral("2"));
    app.companyId = 4;
    EXPECT_EQ(app.GetAcctInterface(), 0);
}

TEST_F(SettingsTest, UserIdIsWrittenThrough)
{
    settings.SetUserId(QStringLiteral("clerk"));
    ReleaseConfigINI();
    TKyxSettings other;
    EXPECT_EQ(other.GetUserId(), QStringLiteral("clerk"));
}
