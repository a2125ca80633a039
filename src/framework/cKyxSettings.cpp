#include "framework/cKyxSettings.h"

#include "framework/cKyxMessage.h"
#include "framework/cKyxSettingsIo.h"

#include <QRandomGenerator>

using namespace settings_io;

TKyxSettings::TKyxSettings() = default;
TKyxSettings::~TKyxSettings() = default;

// ---- station, user and display ----

QString TKyxSettings::GetUserId() const
{
    FUserId = readText(QStringLiteral("UserID"));
    return FUserId;
}

void TKyxSettings::SetUserId(const QString& Value)
{
    writeText(QStringLiteral("UserID"), Value);
    FUserId = Value;
}

QString TKyxSettings::GetUserRole() const
{
    return FUserRole;
}

void TKyxSettings::SetUserRole(const QString& Value)
{
    FUserRole = Value.left(2).rightJustified(2, QLatin1Char(' '));
}

TStationType TKyxSettings::GetStationType() const
{
    return static_cast<TStationType>(readOrdinal(QStringLiteral("StationType"), stSingle, kStationTypeCount));
}

void TKyxSettings::SetStationType(TStationType Value)
{
    writeInt(QStringLiteral("StationType"), Value);
}

QString TKyxSettings::GetStationName() const
{
    return StationTypeTable[static_cast<std::size_t>(GetStationType())];
}

QString TKyxSettings::GetStationData() const
{
    return readText(QStringLiteral("StationData"));
}

void TKyxSettings::SetStationData(const QString& Value)
{
    writeText(QStringLiteral("StationData"), Value);
}

int TKyxSettings::GetActiveCompanyId() const
{
    return readInt(QStringLiteral("ActiveCompanyId"), 0);
}

void TKyxSettings::SetActiveCompanyId(int Value)
{
    writeInt(QStringLiteral("ActiveCompanyId"), Value);
}

QString TKyxSettings::GetTerminalID() const
{
    return {};
}

QString TKyxSettings::GetWelcomeVer() const
{
    return readText(QStringLiteral("WelcomeVersion"));
}

void TKyxSettings::SetWelcomeVer(const QString& Value)
{
    writeText(QStringLiteral("WelcomeVersion"), Value);
}

QString TKyxSettings::GetLoginValue() const
{
    return readText(QStringLiteral("LoginValue"));
}

void TKyxSettings::SetLoginValue(const QString& Value)
{
    writeText(QStringLiteral("LoginValue"), Value);
}

QString TKyxSettings::GetUAcontractVerified() const
{
    return readText(QStringLiteral("UAV"));
}

void TKyxSettings::SetUAcontractVerified(const QString& UAV)
{
    writeText(QStringLiteral("UAV"), UAV);
}

bool TKyxSettings::GetLoadWithWindows() const
{
    return readBool(QStringLiteral("LoadWithWindows"), false);
}

void TKyxSettings::SetLoadWithWindows(bool Value)
{
    writeBool(QStringLiteral("LoadWithWindows"), Value);
}

bool TKyxSettings::GetMinimizeToTray() const
{
    return readBool(QStringLiteral("MinimizeToTray"), false);
}

void TKyxSettings::SetMinimizeToTray(bool Value)
{
    writeBool(QStringLiteral("MinimizeToTray"), Value);
}

bool TKyxSettings::GetMessageDisplay() const
{
    return readBool(QStringLiteral("MessageDisplay"), false);
}

void TKyxSettings::SetMessageDisplay(bool Value)
{
    writeBool(QStringLiteral("MessageDisplay"), Value);
}

bool TKyxSettings::GetHoverHelp() const
{
    return readBool(QStringLiteral("HoverHelp"), true);
}

void TKyxSettings::SetHoverHelp(bool Value)
{
    writeBool(QStringLiteral("HoverHelp"), Value);
}

bool TKyxSettings::GetLogScreen() const
{
    return !readText(QStringLiteral("LogScreen")).isEmpty();
}

bool TKyxSettings::GetEnhancedExceptionHandling() const
{
    return readBool(QStringLiteral("EnhancedExceptionHandling"), true);
}

void TKyxSettings::SetEnhancedExceptionHandling(bool Value)
{
    writeBool(QStringLiteral("EnhancedExceptionHandling"), Value);
}

bool TKyxSettings::GetDocScanOpt() const
{
    return readBool(QStringLiteral("DocScanOption"), true);
}

void TKyxSettings::SetDocScanOpt(bool Value)
{
    writeBool(QStringLiteral("DocScanOption"), Value);
}

bool TKyxSettings::GetDecryptBtnStatus() const
{
    return readBool(QStringLiteral("DecBtnStatus"), false);
}

void TKyxSettings::SetDecryptBtnStatus(bool Value)
{
    writeBool(QStringLiteral("DecBtnStatus"), Value);
}

bool TKyxSettings::GetEncUpgrade() const
{
    const QString successful = QStringLiteral("Successful");
    return readText(QStringLiteral("EncUpgrade"), successful) == successful;
}

bool TKyxSettings::GetRandDMode() const
{
    return readText(QStringLiteral("ProductMode")).trimmed().compare(kProductModeTest, Qt::CaseInsensitive) == 0;
}

bool TKyxSettings::GetAllowInTransit() const
{
    return true;
}

bool TKyxSettings::GetShowBrenvo() const
{
    return readBool(QStringLiteral("Brenvo"), false);
}

int TKyxSettings::GetVantrelTokenTimeOut() const
{
    return readInt(VANTREL_TOKEN_TIMEOUT_PROPERTY, VANTREL_TOKEN_TIMEOUT_DEFAULT);
}

int TKyxSettings::GetMaxLogSize() const
{
    return readInt(QStringLiteral("MaxLogSize"), 5);
}

void TKyxSettings::SetMaxLogSize(int Value)
{
    writeInt(QStringLiteral("MaxLogSize"), Value);
}

// ---- daily processing, purges, backup ----

int TKyxSettings::dailyProcessingMinutes() const
{
    if (!FDailyProcessingMinutes)
        FDailyProcessingMinutes = static_cast<int>(QRandomGenerator::global()->bounded(150));
    return *FDailyProcessingMinutes;
}

QDateTime TKyxSettings::GetDPT() const
{
    const QTime defaultTime = QTime(1, 0).addSecs(dailyProcessingMinutes() * 60);
    const QDateTime fallback(QDate::currentDate().addDays(1), defaultTime);
    const QDateTime stored = ConfigINI().ReadDateTime(QStringLiteral("NextDailyProcessingTime"), fallback);
    if (stored.time() > QTime(3, 30))
        return QDateTime(stored.date(), defaultTime);
    return stored;
}

void TKyxSettings::SetDPT(const QDateTime& Value)
{
    // 0.00003 day: the stored time lies just past the moment given, so "now is later" holds once it is reached.
    writeDateTime(QStringLiteral("NextDailyProcessingTime"), Value.addMSecs(2592));
}

QDateTime TKyxSettings::GetLDP() const
{
    return readDateTime(QStringLiteral("LastDateProcessed"), 0);
}

void TKyxSettings::SetLDP(const QDateTime& Value)
{
    writeDateTime(QStringLiteral("LastDateProcessed"), Value);
}

QDateTime TKyxSettings::GetCDP() const
{
    return readDateTime(QStringLiteral("EffectiveDateToProcess"), 0);
}

void TKyxSettings::SetCDP(const QDateTime& ProcDate)
{
    writeDateTime(QStringLiteral("EffectiveDateToProcess"), ProcDate);
}

int TKyxSettings::GetFilePurgeDays() const
{
    return readInt(QStringLiteral("FilePurgeDays"), 60);
}

void TKyxSettings::SetFilePurgeDays(int Value)
{
    writeInt(QStringLiteral("FilePurgeDays"), Value);
}

int TKyxSettings::GetReportsPurgeDays() const
{
    return readInt(QStringLiteral("ReportsPurgeDays"), 60);
}

void TKyxSettings::SetReportsPurgeDays(int Value)
{
    writeInt(QStringLiteral("ReportsPurgeDays"), Value);
}

int TKyxSettings::GetRegPurgeDays() const
{
    return readInt(QStringLiteral("RegPurgeDays"), 30);
}

void TKyxSettings::SetRegPurgeDays(int Value)
{
    writeInt(QStringLiteral("RegPurgeDays"), Value);
}

int TKyxSettings::GetInquiryPurgeDays() const
{
    return readInt(QStringLiteral("InquiryPurgeDays"), 30);
}

void TKyxSettings::SetInquiryPurgeDays(int Value)
{
    writeInt(QStringLiteral("InquiryPurgeDays"), Value);
}

int TKyxSettings::GetInventoryPurgeDays() const
{
    return readInt(QStringLiteral("InventoryPurgeDays"), 5);
}

void TKyxSettings::SetInventoryPurgeDays(int Value)
{
    writeInt(QStringLiteral("InventoryPurgeDays"), Value);
}

int TKyxSettings::GetAcctPurgeDays() const
{
    return readInt(QStringLiteral("AcctPurgeDays"), 30);
}

void TKyxSettings::SetAcctPurgeDays(int Value)
{
    writeInt(QStringLiteral("AcctPurgeDays"), Value);
}

int TKyxSettings::GetLogsPurgeDays() const
{
    return readInt(QStringLiteral("LogsPurgeDays"), -1);
}

void TKyxSettings::SetLogsPurgeDays(int Value)
{
    writeInt(QStringLiteral("LogsPurgeDays"), Value);
}

QDateTime TKyxSettings::GetLastLogsPurgeDate() const
{
    return readDateTime(QStringLiteral("LastLogPurgeDate"), -1);
}

void TKyxSettings::SetLastLogsPurgeDate(const QDateTime& Value)
{
    writeDateTime(QStringLiteral("LastLogPurgeDate"), Value);
}

QString TKyxSettings::GetLastBackupDir() const
{
    return readText(QStringLiteral("LastBackupDir"));
}

void TKyxSettings::SetLastBackupDir(const QString& Value)
{
    writeText(QStringLiteral("LastBackupDir"), Value);
}

// ---- agreement ----

TConfidAgreement& TKyxSettings::GetConfidAgree()
{
    const QString folder = CurrentCompanyFolder();
    if (!FConfidAgree || FConfidAgree->CompanyFolder() != folder)
        FConfidAgree = std::make_unique<TConfidAgreement>(folder);
    return *FConfidAgree;
}
