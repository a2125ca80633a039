#pragma once
// Every stored workstation and per-company setting, as typed accessors of the application object's base.
//
// Each getter reads the workstation INI (ConfigINI) on every call, with its default; each setter writes the key
// at once and the file is on disk before the setter returns (IniError when it cannot be written). Section
// "APPLICATION" unless the accessor takes a company code (Acmf), which names the company's section.
// Enumerated settings are stored as their ordinal; a stored ordinal outside the enumeration reads as the
// default. In memory only: the user id copy and the user role.
//
// The application object (TCustomKYXApplication) derives from this class and overrides the hooks at the end
// (current company, deal-import folder, manual-import DMS list), which default to stand-alone values.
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

    // ---- station, user and display ----
    virtual QString GetUserId() const;
    virtual void SetUserId(const QString& Value);
    // Memory only: the first two characters, right-aligned in two ("A" -> " A").
    virtual QString GetUserRole() const;
    virtual void SetUserRole(const QString& Value);
    virtual TStationType GetStationType() const;
    virtual void SetStationType(TStationType Value);
    // The station type's name; a stored type outside the table reads as "Single Station".
    virtual QString GetStationName() const;
    virtual QString GetStationData() const;
    virtual void SetStationData(const QString& Value);
    virtual int GetActiveCompanyId() const;
    virtual void SetActiveCompanyId(int Value);
    virtual QString GetTerminalID() const; // always empty
    QString GetWelcomeVer() const;
    void SetWelcomeVer(const QString& Value);
    QString GetLoginValue() const;
    void SetLoginValue(const QString& Value);
    QString GetUAcontractVerified() const;
    void SetUAcontractVerified(const QString& UAV);
    virtual bool GetLoadWithWindows() const;
    virtual void SetLoadWithWindows(bool Value);
    virtual bool GetMinimizeToTray() const;
    virtual void SetMinimizeToTray(bool Value);
    virtual bool GetMessageDisplay() const;
    virtual void SetMessageDisplay(bool Value);
    bool GetHoverHelp() const;
    void SetHoverHelp(bool Value);
    // True when "LogScreen" holds any text.
    virtual bool GetLogScreen() const;
    bool GetEnhancedExceptionHandling() const;
    void SetEnhancedExceptionHandling(bool Value);
    bool GetDocScanOpt() const;
    void SetDocScanOpt(bool Value);
    bool GetDecryptBtnStatus() const;
    void SetDecryptBtnStatus(bool Value);
    // True when "EncUpgrade" is exactly "Successful" (also when the key is missing).
    bool GetEncUpgrade() const;
    // Test mode: "ProductMode" holds kProductModeTest. Any other text (also "0" or a typo) is not test mode,
    // because test mode prints registration cards of deals that are not complete.
    bool GetRandDMode() const;
    bool GetAllowInTransit() const; // always true
    bool GetShowBrenvo() const;
    int GetVantrelTokenTimeOut() const; // seconds
    // Where the state host listens: "HostAddress" (default the loopback address "127.0.0.1") and "HostPort"
    // (default the environment's KYX_HOST_PORT, else 0: no host configured, every host call fails).
    QString GetHostAddress() const;
    void SetHostAddress(const QString& Value);
    int GetHostPort() const;
    void SetHostPort(int Value);
    virtual int GetMaxLogSize() const;
    virtual void SetMaxLogSize(int Value);

    // ---- daily processing, purges, backup ----
    // NextDailyProcessingTime: the stored date-time, or by default tomorrow at 01:00 plus a random 0..149
    // minutes (drawn once per object, so that every read of one run agrees); a stored time of day later than
    // 03:30 is replaced by the default's time of day on the stored date.
    virtual QDateTime GetDPT() const;
    // Stores Value + 0.00003 day (about 2.6 seconds).
    virtual void SetDPT(const QDateTime& Value);
    virtual QDateTime GetLDP() const; // LastDateProcessed, default day 0 (30 December 1899)
    virtual void SetLDP(const QDateTime& Value);
    virtual QDateTime GetCDP() const; // EffectiveDateToProcess, default day 0
    virtual void SetCDP(const QDateTime& ProcDate);
    virtual int GetFilePurgeDays() const;
    virtual void SetFilePurgeDays(int Value);
    virtual int GetReportsPurgeDays() const;
    virtual void SetReportsPurgeDays(int Value);
    virtual int GetRegPurgeDays() const;
    virtual void SetRegPurgeDays(int Value);
    virtual int GetInquiryPurgeDays() const;
    virtual void SetInquiryPurgeDays(int Value);
    virtual int GetInventoryPurgeDays() const;
    virtual void SetInventoryPurgeDays(int Value);
    virtual int GetAcctPurgeDays() const;
    virtual void SetAcctPurgeDays(int Value);
    virtual int GetLogsPurgeDays() const;
    virtual void SetLogsPurgeDays(int Value);
    virtual QDateTime GetLastLogsPurgeDate() const; // default day -1 (29 December 1899)
    virtual void SetLastLogsPurgeDate(const QDateTime& Value);
    virtual QString GetLastBackupDir() const;
    virtual void SetLastBackupDir(const QString& Value);

    // ---- transactions, printing and reports ----
    virtual TProcType GetRegProcType() const;
    virtual void SetRegProcType(TProcType Value);
    virtual int GetLastRegtType() const;
    virtual void SetLastRegtType(int Value);
    virtual QString GetLastTemplate() const;
    virtual void SetLastTemplate(const QString& Value);
    virtual TInquiryRpt GetInquiryPrint() const;
    virtual void SetInquiryPrint(TInquiryRpt Value);
    virtual TInquiryRpt GetPreloadPrint() const;
    virtual void SetPreloadPrint(TInquiryRpt Value);
    virtual int GetPullTicketCopies() const;
    virtual void SetPullTicketCopies(int Value);
    virtual int GetTitleAppCopies() const;
    virtual void SetTitleAppCopies(int Value);
    virtual int GetStateTaxCopies() const;
    virtual void SetStateTaxCopies(int Value);
    virtual bool GetPullTicketPrint() const;
    virtual void SetPullTicketPrint(bool Value);
    virtual bool GetTitleAppPrint() const;
    virtual void SetTitleAppPrint(bool Value);
    virtual bool GetStateTaxPrint() const;
    virtual void SetStateTaxPrint(bool Value);
    virtual bool GetReportPrint() const;
    virtual void SetReportPrint(bool Value);
    int GetBundleCopies() const;
    void SetBundleCopies(int Value);
    int GetDupCertCopies() const;
    void SetDupCertCopies(int Value);
    bool GetReportPrinterBundle() const;
    void SetReportPrinterBundle(bool Value);
    bool GetReportPrinterPrintPullTicket() const;
    void SetReportPrinterPrintPullTicket(bool Value);
    bool GetReportPrinterDupCert() const;
    void SetReportPrinterDupCert(bool Value);
    int GetRegCertificateAdjLeft() const; // default -1
    void SetRegCertificateAdjLeft(int Value);
    int GetRegCertificateAdjTop() const; // default -1
    void SetRegCertificateAdjTop(int Value);
    bool GetDisplayReport() const;
    void SetDisplayReport(bool Value);
    bool GetPrintDealData() const;
    void SetPrintDealData(bool Value);
    bool GetShowFeeChange() const;
    void SetShowFeeChange(bool Value);
    bool GetCustomerCheck() const;
    void SetCustomerCheck(bool Value);
    bool GetSalvageProfileStatus() const; // EnableSalvageProfile
    void SetSalvageProfileStatus(bool Value);
    bool GetOLAProfileStatus() const; // EnableOLAProfile
    void SetOLAProfileStatus(bool Value);
    bool GetSingleDidavReport() const; // EnableSingleLineDidavDebitSummReport
    void SetSingleDidavReport(bool Value);
    bool GetJAN1MandateStatus() const; // EnableJAN1Mandate
    void SetJAN1MandateStatus(bool Value);
    virtual QString GetRTCFilter() const;
    virtual void SetRTCFilter(const QString& Value);
    bool GetMiscInsSave() const;
    void SetMiscInsSave(bool Value);
    bool GetMiscOwnSave() const;
    void SetMiscOwnSave(bool Value);
    bool GetMiscLienSave() const;
    void SetMiscLienSave(bool Value);
    QString GetDealListSortedValue() const;
    void SetDealListSortedValue(const QString& Value);

    // ---- deal import, export and accounting ----
    // The stored folder; when the key is missing, FnIImportDefaultDir() on an F&I workstation, otherwise
    // DMSImportFolder(). A key present but empty reads empty.
    virtual QString GetImportDir() const;
    virtual void SetImportDir(const QString& Value);
    virtual QString GetImportExtension() const;
    virtual void SetImportExtension(const QString& Value);
    virtual bool GetFnIImport() const;
    virtual void SetFnIImport(bool Value);
    virtual QString GetImportType() const;
    virtual void SetImportType(const QString& Value);
    // The stored flag, or true when the import extension is one of ManualImportDMSList().
    virtual bool GetImportFileSelect() const;
    virtual void SetImportFileSelect(bool Value);
    virtual bool GetImportRecordSelect() const;
    virtual void SetImportRecordSelect(bool Value);
    virtual bool GetImportImmediate() const;
    virtual void SetImportImmediate(bool Value);
    QString GetImportXMLFile() const;
    void SetImportXMLFile(const QString& Value);
    QString GetImportXSLTFile() const;
    void SetImportXSLTFile(const QString& Value);
    bool GetImportXMLLogging() const;
    void SetImportXMLLogging(bool Value);
    bool GetImportDialogSetting() const;
    void SetImportDialogSetting(bool Value);
    // True once "ImportDialogSetting" has been saved (the key holds any text).
    bool GetImportDialogSettingDone() const;
    QString GetImportDialogSelection() const;
    void SetImportDialogSelection(const QString& Value);
    bool GetImportFlushAfter() const;
    void SetImportFlushAfter(bool Value);
    QString GetImportTypeFileOrDirect() const;
    void SetImportTypeFileOrDirect(const QString& Value);
    virtual QString GetImportDUQType() const;
    virtual void SetImportDUQType(const QString& Value);
    QString GetImportDefTransType() const;
    void SetImportDefTransType(const QString& Value);
    // "SN" when the stored text is empty; the setter writes the value as given.
    QString GetDirectImpDefaultImportBy() const;
    void SetDirectImpDefaultImportBy(const QString& Value);
    // The stored text; the setter writes "SN" for an empty value.
    QString GetDirectImpDefaultImportTransType() const;
    void SetDirectImpDefaultImportTransType(const QString& Value);
    QString GetJOFDEALSDELATONP() const;
    void SetJOFDEALSDELATONP(const QString& Value);
    // The stored folder, by default ExportDefaultDir().
    virtual QString GetExportDir() const;
    virtual void SetExportDir(const QString& Value);
    virtual QString GetExportVendor() const;
    virtual void SetExportVendor(const QString& Value);
    virtual bool GetADPWebSuite() const;
    virtual void SetADPWebSuite(bool Value);
    // Accounting interface of the current company (0 none, 1 ADP, 2 Reynolds & Reynolds): key "ACCTInterface"
    // followed by CurrentCompanyId().
    virtual int GetAcctInterface() const;
    virtual void SetAcctInterface(int Value);

    // ---- per company (section = company code) ----
    QString GetDirectImpDefaultImportBy(const QString& Acmf) const; // "SN" when empty
    QString GetDirectImpDefaultImportTransType(const QString& Acmf) const;
    void SetDirectImpDefaultImportTransType(const QString& Acmf, const QString& Value); // "SN" for empty
    QString GetDUQDMS(const QString& Acmf) const;
    void SetDUQDMS(const QString& Acmf, const QString& ADMS);
    QString GetEnterpriseID(const QString& Acmf) const;
    void SetEnterpriseID(const QString& Acmf, const QString& AEntId);
    QString GetStoreID(const QString& Acmf) const;
    void SetStoreID(const QString& Acmf, const QString& AStoreID);
    QString GetDUQDMSExtn(const QString& Acmf) const;
    void SetDUQDMSExtn(const QString& Acmf, const QString& AExtn);
    bool GetOdometer(const QString& Acmf) const;
    void SetOdometer(const QString& Acmf, bool AOdometer);
    bool GetCashPrice(const QString& Acmf) const;
    void SetCashPrice(const QString& Acmf, bool ACashPrice);
    bool GetTotalTrades(const QString& Acmf) const;
    void SetTotalTrades(const QString& Acmf, bool ATotalTrades);
    bool GetTax1Base(const QString& Acmf) const;
    void SetTax1Base(const QString& Acmf, bool ATax1Base);
    bool GetTotalTaxableFees(const QString& Acmf) const;
    void SetTotalTaxableFees(const QString& Acmf, bool ATotalTaxableFees);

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

    mutable QString FUserId;
    QString FUserRole;
    mutable std::optional<int> FDailyProcessingMinutes;
    std::unique_ptr<TConfidAgreement> FConfidAgree;
};
