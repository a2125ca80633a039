#include "framework/cAppFolders.h"
#include "framework/cKyxSettings.h"
#include "framework/cKyxSettingsIo.h"

#include <QDir>

using namespace settings_io;

namespace
{

const QString kImportBySerialNumber = QStringLiteral("SN");

// Read when "ImportDir" is missing: a folder name no one can have stored.
const QString kImportDirMissing = QStringLiteral("-&");

QString orSN(const QString& value)
{
    return value.isEmpty() ? kImportBySerialNumber : value;
}

} // namespace

// ---- deal import, export and accounting ----

QString TKyxSettings::GetImportDir() const
{
    const QString stored = readText(QStringLiteral("ImportDir"), kImportDirMissing);
    if (stored != kImportDirMissing)
        return stored;
    return GetFnIImport() ? FnIImportDefaultDir() : DMSImportFolder();
}

void TKyxSettings::SetImportDir(const QString& Value)
{
    writeText(QStringLiteral("ImportDir"), Value);
}

bool TKyxSettings::GetImportFileSelect() const
{
    return readBool(QStringLiteral("ImportFileSelect"), false) ||
           ManualImportDMSList().contains(GetImportExtension(), Qt::CaseInsensitive);
}

void TKyxSettings::SetImportFileSelect(bool Value)
{
    writeBool(QStringLiteral("ImportFileSelect"), Value);
}

bool TKyxSettings::GetImportDialogSettingDone() const
{
    return !readText(QStringLiteral("ImportDialogSetting")).isEmpty();
}

QString TKyxSettings::GetDirectImpDefaultImportBy() const
{
    return orSN(readText(QStringLiteral("DirImpDefaultImportBy")));
}

void TKyxSettings::SetDirectImpDefaultImportBy(const QString& Value)
{
    writeText(QStringLiteral("DirImpDefaultImportBy"), Value);
}

QString TKyxSettings::GetDirectImpDefaultImportTransType() const
{
    return readText(QStringLiteral("DirImpDefaultImportTransType"));
}

void TKyxSettings::SetDirectImpDefaultImportTransType(const QString& Value)
{
    writeText(QStringLiteral("DirImpDefaultImportTransType"), orSN(Value));
}

QString TKyxSettings::GetJOFDEALSDELATONP() const
{
    return readText(QStringLiteral("JOFDEALSDELATONP"));
}

void TKyxSettings::SetJOFDEALSDELATONP(const QString& Value)
{
    writeText(QStringLiteral("JOFDEALSDELATONP"), Value);
}

QString TKyxSettings::GetExportDir() const
{
    return readText(QStringLiteral("ExportDir"), ExportDefaultDir());
}

void TKyxSettings::SetExportDir(const QString& Value)
{
    writeText(QStringLiteral("ExportDir"), Value);
}

int TKyxSettings::GetAcctInterface() const
{
    return readInt(QStringLiteral("ACCTInterface") + QString::number(CurrentCompanyId()), 0);
}

void TKyxSettings::SetAcctInterface(int Value)
{
    writeInt(QStringLiteral("ACCTInterface") + QString::number(CurrentCompanyId()), Value);
}

QString TKyxSettings::GetImportExtension() const
{
    return readText(QStringLiteral("ImportExtension"));
}

void TKyxSettings::SetImportExtension(const QString& Value)
{
    writeText(QStringLiteral("ImportExtension"), Value);
}

bool TKyxSettings::GetFnIImport() const
{
    return readBool(QStringLiteral("FnIImport"), false);
}

void TKyxSettings::SetFnIImport(bool Value)
{
    writeBool(QStringLiteral("FnIImport"), Value);
}

QString TKyxSettings::GetImportType() const
{
    return readText(QStringLiteral("DefaultImportedTransactionType"));
}

void TKyxSettings::SetImportType(const QString& Value)
{
    writeText(QStringLiteral("DefaultImportedTransactionType"), Value);
}

bool TKyxSettings::GetImportRecordSelect() const
{
    return readBool(QStringLiteral("ImportRecordSelect"), false);
}

void TKyxSettings::SetImportRecordSelect(bool Value)
{
    writeBool(QStringLiteral("ImportRecordSelect"), Value);
}

bool TKyxSettings::GetImportImmediate() const
{
    return readBool(QStringLiteral("ImportImmediate"), false);
}

void TKyxSettings::SetImportImmediate(bool Value)
{
    writeBool(QStringLiteral("ImportImmediate"), Value);
}

QString TKyxSettings::GetImportXMLFile() const
{
    return readText(QStringLiteral("ImportXMLFile"));
}

void TKyxSettings::SetImportXMLFile(const QString& Value)
{
    writeText(QStringLiteral("ImportXMLFile"), Value);
}

QString TKyxSettings::GetImportXSLTFile() const
{
    return readText(QStringLiteral("ImportXSLTFile"));
}

void TKyxSettings::SetImportXSLTFile(const QString& Value)
{
    writeText(QStringLiteral("ImportXSLTFile"), Value);
}

bool TKyxSettings::GetImportXMLLogging() const
{
    return readBool(QStringLiteral("ImportXMLLogging"), false);
}

void TKyxSettings::SetImportXMLLogging(bool Value)
{
    writeBool(QStringLiteral("ImportXMLLogging"), Value);
}

bool TKyxSettings::GetImportDialogSetting() const
{
    return readBool(QStringLiteral("ImportDialogSetting"), false);
}

void TKyxSettings::SetImportDialogSetting(bool Value)
{
    writeBool(QStringLiteral("ImportDialogSetting"), Value);
}

QString TKyxSettings::GetImportDialogSelection() const
{
    return readText(QStringLiteral("ImportDialogSelection"));
}

void TKyxSettings::SetImportDialogSelection(const QString& Value)
{
    writeText(QStringLiteral("ImportDialogSelection"), Value);
}

bool TKyxSettings::GetImportFlushAfter() const
{
    return readBool(QStringLiteral("ImportFlushAfter"), false);
}

void TKyxSettings::SetImportFlushAfter(bool Value)
{
    writeBool(QStringLiteral("ImportFlushAfter"), Value);
}

QString TKyxSettings::GetImportTypeFileOrDirect() const
{
    return readText(QStringLiteral("ImportTypeFileOrDirect"));
}

void TKyxSettings::SetImportTypeFileOrDirect(const QString& Value)
{
    writeText(QStringLiteral("ImportTypeFileOrDirect"), Value);
}

QString TKyxSettings::GetImportDUQType() const
{
    return readText(QStringLiteral("DUQImportType"), QStringLiteral("F"));
}

void TKyxSettings::SetImportDUQType(const QString& Value)
{
    writeText(QStringLiteral("DUQImportType"), Value);
}

QString TKyxSettings::GetImportDefTransType() const
{
    return readText(QStringLiteral("ImportDefTransType"), QStringLiteral("N"));
}

void TKyxSettings::SetImportDefTransType(const QString& Value)
{
    writeText(QStringLiteral("ImportDefTransType"), Value);
}

QString TKyxSettings::GetExportVendor() const
{
    return readText(QStringLiteral("ExportVendor"));
}

void TKyxSettings::SetExportVendor(const QString& Value)
{
    writeText(QStringLiteral("ExportVendor"), Value);
}

bool TKyxSettings::GetADPWebSuite() const
{
    return readBool(QStringLiteral("ADPWebSuite"), false);
}

void TKyxSettings::SetADPWebSuite(bool Value)
{
    writeBool(QStringLiteral("ADPWebSuite"), Value);
}

// ---- per company ----

QString TKyxSettings::GetDirectImpDefaultImportBy(const QString& Acmf) const
{
    return orSN(readText(QStringLiteral("DirImpDefaultImportBy"), {}, Acmf));
}

QString TKyxSettings::GetDirectImpDefaultImportTransType(const QString& Acmf) const
{
    return readText(QStringLiteral("DirImpDefaultImportTransType"), {}, Acmf);
}

void TKyxSettings::SetDirectImpDefaultImportTransType(const QString& Acmf, const QString& Value)
{
    writeText(QStringLiteral("DirImpDefaultImportTransType"), orSN(Value), Acmf);
}

QString TKyxSettings::GetDUQDMS(const QString& Acmf) const
{
    return readText(QStringLiteral("DUQIMPDMS"), {}, Acmf);
}

void TKyxSettings::SetDUQDMS(const QString& Acmf, const QString& ADMS)
{
    writeText(QStringLiteral("DUQIMPDMS"), ADMS, Acmf);
}

QString TKyxSettings::GetEnterpriseID(const QString& Acmf) const
{
    return readText(QStringLiteral("EnterpriseID"), {}, Acmf);
}

void TKyxSettings::SetEnterpriseID(const QString& Acmf, const QString& AEntId)
{
    writeText(QStringLiteral("EnterpriseID"), AEntId, Acmf);
}

QString TKyxSettings::GetStoreID(const QString& Acmf) const
{
    return readText(QStringLiteral("StoreID"), {}, Acmf);
}

void TKyxSettings::SetStoreID(const QString& Acmf, const QString& AStoreID)
{
    writeText(QStringLiteral("StoreID"), AStoreID, Acmf);
}

QString TKyxSettings::GetDUQDMSExtn(const QString& Acmf) const
{
    return readText(QStringLiteral("DMSExtn"), {}, Acmf);
}

void TKyxSettings::SetDUQDMSExtn(const QString& Acmf, const QString& AExtn)
{
    writeText(QStringLiteral("DMSExtn"), AExtn, Acmf);
}

bool TKyxSettings::GetOdometer(const QString& Acmf) const
{
    return readBool(QStringLiteral("OdometerStatus"), true, Acmf);
}

void TKyxSettings::SetOdometer(const QString& Acmf, bool AOdometer)
{
    writeBool(QStringLiteral("OdometerStatus"), AOdometer, Acmf);
}

bool TKyxSettings::GetCashPrice(const QString& Acmf) const
{
    return readBool(QStringLiteral("CashPrice"), true, Acmf);
}

void TKyxSettings::SetCashPrice(const QString& Acmf, bool ACashPrice)
{
    writeBool(QStringLiteral("CashPrice"), ACashPrice, Acmf);
}

bool TKyxSettings::GetTotalTrades(const QString& Acmf) const
{
    return readBool(QStringLiteral("TotalTrades"), true, Acmf);
}

void TKyxSettings::SetTotalTrades(const QString& Acmf, bool ATotalTrades)
{
    writeBool(QStringLiteral("TotalTrades"), ATotalTrades, Acmf);
}

bool TKyxSettings::GetTax1Base(const QString& Acmf) const
{
    return readBool(QStringLiteral("Tax1Base"), true, Acmf);
}

void TKyxSettings::SetTax1Base(const QString& Acmf, bool ATax1Base)
{
    writeBool(QStringLiteral("Tax1Base"), ATax1Base, Acmf);
}

bool TKyxSettings::GetTotalTaxableFees(const QString& Acmf) const
{
    return readBool(QStringLiteral("TotalTaxableFees"), true, Acmf);
}

void TKyxSettings::SetTotalTaxableFees(const QString& Acmf, bool ATotalTaxableFees)
{
    writeBool(QStringLiteral("TotalTaxableFees"), ATotalTaxableFees, Acmf);
}

// ---- hooks and defaults ----

int TKyxSettings::CurrentCompanyId() const
{
    return GetActiveCompanyId();
}

QString TKyxSettings::CurrentCompanyFolder() const
{
    return {};
}

QString TKyxSettings::DMSImportFolder() const
{
    return CommonAppDataFolder() + QStringLiteral("/XoqImport/");
}

QStringList TKyxSettings::ManualImportDMSList() const
{
    return {QStringLiteral("ARG")};
}

QString TKyxSettings::FnIImportDefaultDir()
{
    return QDir::homePath() + QStringLiteral("/XoqImport/");
}

QString TKyxSettings::ExportDefaultDir()
{
    return QDir::homePath() + QStringLiteral("/XoqExport/");
}
