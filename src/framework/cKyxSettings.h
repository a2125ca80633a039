#pragma once
// Every stored workstation and per-company setting, as typed accessors of the application object's base.
//
// The settings, their keys, sections, types and defaults are the rows of cKyxSettingsTable.h. Each getter reads
// the workstation INI (ConfigINI) on every call, with its default; each setter writes the key at once and the
// file is on disk before the setter returns (IniError when it cannot be written). Section "APPLICATION" unless
// the accessor takes a company code (Acmf), which names the company's section. Enumerated settings are stored
// as their ordinal; a stored ordinal outside the enumeration reads as the default. In memory only: the user
// role.
//
// The application object (TCustomKYXApplication) derives from this class and overrides the hooks at the end
// (current company, deal-import folder, manual-import DMS list), which default to stand-alone values.
#include "framework/cKyxSettingsTable.h"
#include "framework/cKyxTypes.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class TConfidAgreement;

// Value of "ProductMode" that switches on the test mode (RandDMode), compared ignoring case and blanks.
inline const QString kProductModeTest = QStringLiteral("TEST");

class TKyxSettings
{
public:
    TKyxSettings();
    virtual ~TKyxSettings();
    TKyxSettings(const TKyxSettings&) = delete;
    TKyxSettings& operator=(const TKyxSettings&) = delete;

    // ---- the stored settings: two accessors per row of cKyxSettingsTable.h ----
    // clang-format off
#define KYX_SETTING_VIRTUAL_V virtual
#define KYX_SETTING_VIRTUAL_N
#define KYX_SETTING_GET_PARAMS_App
#define KYX_SETTING_GET_PARAMS_AppPerCompany
#define KYX_SETTING_GET_PARAMS_Company const QString& Acmf
#define KYX_SETTING_GET_PARAMS_Database
#define KYX_SETTING_SET_PARAMS_App
#define KYX_SETTING_SET_PARAMS_AppPerCompany
#define KYX_SETTING_SET_PARAMS_Company const QString& Acmf,
#define KYX_SETTING_SET_PARAMS_Database
#define KYX_SETTING_SETTER_Plain(declaration) declaration
#define KYX_SETTING_SETTER_ReadOnly(declaration)
#define KYX_SETTING_SETTER_OwnGet(declaration) declaration
#define KYX_SETTING_SETTER_OwnSet(declaration) declaration
#define KYX_SETTING_SETTER_OwnBoth(declaration) declaration
#define KYX_SETTING_SETTER_OwnGetOnly(declaration)
#define KYX_SETTING_SETTER_Secret(declaration) declaration
#define KYX_SETTING_DECLARE(Type, Stem, Key, Default, Sc, Virtual, Acc)                                           \
    KYX_SETTING_VIRTUAL_##Virtual Type Get##Stem(KYX_SETTING_GET_PARAMS_##Sc) const;                              \
    KYX_SETTING_SETTER_##Acc(KYX_SETTING_VIRTUAL_##Virtual void Set##Stem(                                        \
        KYX_SETTING_SET_PARAMS_##Sc kyx::settings::Param<Type> Value);)
    KYX_SETTINGS(KYX_SETTING_DECLARE)
#undef KYX_SETTING_DECLARE
    // clang-format on

    // ---- computed and memory-only values ----
    // Memory only: the first two characters, right-aligned in two ("A" -> " A").
    virtual QString GetUserRole() const;
    virtual void SetUserRole(const QString& Value);
    // The station type's name; a stored type outside the table reads as "Single Station".
    virtual QString GetStationName() const;
    // True when "LogScreen" holds any text.
    virtual bool GetLogScreen() const;
    // True when "EncUpgrade" is exactly "Successful" (also when the key is missing).
    bool GetEncUpgrade() const;
    // Test mode: "ProductMode" holds kProductModeTest. Any other text (also "0" or a typo) is not test mode,
    // because test mode prints registration cards of deals that are not complete.
    bool GetRandDMode() const;
    bool GetAllowInTransit() const; // always true
    // True once "ImportDialogSetting" has been saved (the key holds any text).
    bool GetImportDialogSettingDone() const;

    // ---- DMS ids of the direct deal import ----
    // The DMS id INI: the workstation INI's name with "DUQ.INI" in place of ".INI" (XOCONFIGDUQ.INI), one
    // section per company code + DMS code, keys "Ent" and "Store". Every function names the section by company
    // code + DMS code, so ids saved by one are found by the others.
    //
    // Writes "DUQIMPDMS", "EnterpriseID", "StoreID" in section Acmf; "Ent" and "Store" in the DMS id INI when
    // ADMS is not blank; the five posting flags only when ADMS is exactly "QEL". False when a write fails (what
    // was written before stays written).
    bool SaveDUQConfigValues(const QString& Acmf, const QString& ADMS, const QString& AEntId, const QString& AStoreID,
                             bool AOdometer, bool ACashPrice, bool ATotalTrades, bool ATax1Base,
                             bool ATotalTaxableFees);
    // "DUQIMPDMS", "EnterpriseID", "StoreID" only.
    bool SaveDUQConfigValues(const QString& Acmf, const QString& ADMS, const QString& AEntId, const QString& AStoreID);
    // As the four-argument form, then "DMSExtn" := ADMSExtn, then the DMS id INI when ADMS is not blank.
    bool SaveDUQConfigValues(const QString& Acmf, const QString& ADMS, const QString& AEntId, const QString& AStoreID,
                             const QString& ADMSExtn);
    // Fills AEntID and AStoreID from the DMS id INI (empty when missing).
    void LoadDUQConfigData(const QString& Acmf, const QString& ADMS, QString& AEntID, QString& AStoreID) const;
    // Erases the company's section of that DMS from the DMS id INI.
    void DeleteDUQConfigData(const QString& Acmf, const QString& ADMS);
    // Whether the DMS id INI is there at all (no company's ids were ever written to it).
    bool DUQConfigFileExists() const;

    // ---- confidentiality agreement ----
    // The agreement state of the current company's folder, read at first use and read again whenever the
    // current company folder has changed since.
    TConfidAgreement& GetConfidAgree();

    // ---- hooks the application object overrides ----
    // Id of the current company (the accounting interface key); by default the stored ActiveCompanyId.
    virtual int CurrentCompanyId() const;
    // Folder of the current company (the agreement file lies in it); by default none.
    virtual QString CurrentCompanyFolder() const;
    // The default deal-import folder: <common app-data>/XoqImport/.
    virtual QString DMSImportFolder() const;
    // DMS codes whose deal files the clerk picks by hand (product INI "ManualImportDMS"); by default "ARG".
    virtual QStringList ManualImportDMSList() const;

    // Stand-ins for the Windows drive-root folders of the original: ~/XoqImport/ (an F&I workstation's import
    // folder) and ~/XoqExport/ (the export folder).
    static QString FnIImportDefaultDir();
    static QString ExportDefaultDir();

private:
    int dailyProcessingMinutes() const;

    QString FUserRole;
    mutable std::optional<int> FDailyProcessingMinutes;
    std::unique_ptr<TConfidAgreement> FConfidAgree;
};
