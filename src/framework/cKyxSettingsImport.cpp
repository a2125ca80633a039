// The import and export settings that compute more than a plain read or write, and the hooks' defaults.
#include "framework/cAppFolders.h"
#include "framework/cKyxSettings.h"
#include "framework/cKyxSettingsIo.h"

#include <QDir>

using namespace kyx::settings;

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

QString TKyxSettings::GetImportDir() const
{
    // The defaults apply only when the key is missing; a key present but empty reads empty.
    const QString stored = settings_io::readOr(*this, AppRows::ImportDir, kImportDirMissing);
    if (stored != kImportDirMissing)
        return stored;
    return GetFnIImport() ? FnIImportDefaultDir() : DMSImportFolder();
}

bool TKyxSettings::GetImportFileSelect() const
{
    return settings_io::read(*this, AppRows::ImportFileSelect) ||
           ManualImportDMSList().contains(GetImportExtension(), Qt::CaseInsensitive);
}

bool TKyxSettings::GetImportDialogSettingDone() const
{
    return !settings_io::readText(AppRows::ImportDialogSetting.key.toString()).isEmpty();
}

QString TKyxSettings::GetDirectImpDefaultImportBy() const
{
    return orSN(settings_io::read(*this, AppRows::DirectImpDefaultImportBy));
}

void TKyxSettings::SetDirectImpDefaultImportTransType(const QString& Value)
{
    settings_io::write(*this, AppRows::DirectImpDefaultImportTransType, orSN(Value));
}

QString TKyxSettings::GetExportDir() const
{
    return settings_io::readOr(*this, AppRows::ExportDir, ExportDefaultDir());
}

QString TKyxSettings::GetDirectImpDefaultImportBy(const QString& Acmf) const
{
    return orSN(settings_io::read(*this, CompanyRows::DirectImpDefaultImportBy, Acmf));
}

void TKyxSettings::SetDirectImpDefaultImportTransType(const QString& Acmf, const QString& Value)
{
    settings_io::write(*this, CompanyRows::DirectImpDefaultImportTransType, orSN(Value), Acmf);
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
