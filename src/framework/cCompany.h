#pragma once
// The current company: a copy of one row of the company table ("Company.db" in the data folder, database
// "dbData") with its identity, addresses, host code, control numbers and company folder, and look-ups over all
// rows of that table.
//
// Several workstations share the table. A control number is therefore always advanced inside one write
// transaction that reads the stored number and writes its successor, so two workstations never take the same
// number; the copy in memory is refreshed from what was stored. A setter whose row is gone shows "Company not
// found!", changes nothing and answers false.
#include "framework/cKyxTypes.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <utility>

namespace kyx::db
{
class Dataset;
class Session;
} // namespace kyx::db

// What the company record needs of the application: folders, the state, and a few workstation settings.
class ICompanyHost
{
public:
    virtual ~ICompanyHost() = default;
    // The data folder, ending with "/".
    virtual QString DataPath() const = 0;
    virtual QString StateCode() const = 0;
    // The workstation setting ActiveCompanyId.
    virtual int ActiveCompanyId() const = 0;
    virtual void SetActiveCompanyId(int id) = 0;
    // Removes the workstation setting NextDailyProcessingTime.
    virtual void ForgetNextDailyProcessingTime() = 0;
    // The workstation setting "PrintDealData" of section "APPLICATION".
    virtual bool PrintDealData() const = 0;
    virtual void SetPrintDealData(bool value) = 0;
    virtual bool UseOneControlNo() const = 0;
    // Company codes whose stores get the special treatment (SpecialStore).
    virtual QStringList SpecialStoreCodes() const;
    // Signs the workstation on to the data of the company about to become current (DataClaims.h); false, with the
    // clerk's message in why, when it must not be opened now (its data is being restored elsewhere). Without
    // shared data to claim, every company opens.
    virtual bool SignOnToCompanyData(int companyId, QString& why);
};

// The four codes the special treatment had built in; the default of the setting that replaces them.
inline const QStringList kDefaultSpecialStoreCodes{QStringLiteral("76168471"), QStringLiteral("76168472"),
                                                   QStringLiteral("NJLPQA02"), QStringLiteral("NJLPQA03")};

class TCompany
{
public:
    // session: the session holding "dbData" (without one, every read reports "no database session"). Reads
    // nothing yet.
    TCompany(ICompanyHost& host, kyx::db::Session* session);
    ~TCompany();
    TCompany(const TCompany&) = delete;
    TCompany& operator=(const TCompany&) = delete;

    // Loads the company of the ActiveCompanyId setting. When no row holds that id, the setting becomes 0, the
    // next daily processing time is forgotten and no company is current (no message).
    void LoadActiveCompany();
    // The key column: "Id" in the states PA, IN and AL, "CompanyId" elsewhere.
    QString idColName() const { return FIdColName; }

    // ---- the current company ----
    int Id() const { return FId; }
    // Makes company Value current: copies its row, stores ActiveCompanyId, creates its "Printer" folder.
    // When no row holds Value: "Company not found!", nothing changes, false. When the host refuses to sign on to
    // its data: the host's message is shown, nothing changes, false.
    bool SetId(int Value);
    // SetId(CompanyID) when CompanyID > 0.
    void ResetCompanyValues(int CompanyID);
    bool HasCompany() const { return !FCompanyPath.isEmpty(); }

    TCompanyType CompanyType() const { return FCompanyType; }
    void SetCompanyType(TCompanyType Value) { FCompanyType = Value; } // the copy only
    QString XOQCode() const { return FXOQCode; }
    QString DMVCode() const { return FDMVCode; }
    QString DMVLicense() const { return FDMVLicense; }
    QString Name() const { return FName; }
    QString Name2() const { return FName2; }
    QString Address1() const { return FAddress1; }
    QString Address2() const { return FAddress2; }
    QString City() const { return FCity; }
    QString County() const { return FCounty; }
    QString State() const { return FState; }
    QString Zip() const { return FZip; }
    QString ModemPhone() const { return FModemPhone; }
    QString Contact() const { return FContact; }
    QString Phone() const { return FPhone; }
    QString PhoneFax() const { return FPhoneFax; }
    QString MaxPrice() const { return FMaxPrice; }
    QString CheckNumber() const { return FCheckNumber; }
    QString CompS8() const { return FCompS8; }
    QString SalesRegistrationNumber() const { return FSalesRegistrationNumber; }
    // DataPath + "Company " + Id, without a trailing "/"; empty while no company is current.
    QString CompanyPath() const { return FCompanyPath; }

    // "CompS1".."CompS8", "CompM1".."CompM3", "CompL1".."CompL3" as name=value lines (those the table has).
    QStringList CustomValues() const { return FCustomValues; }
    QString GetCustomValues(const QString& Index) const;
    // Posts Value to the custom field Index of the current row (nothing when it already holds Value).
    bool SetCustomValues(const QString& Index, const QString& Value);

    // Read from and written to the table on every access.
    bool GetOvernightDone() const;
    bool SetOvernightDone(bool Value);
    bool AutoINVU() const { return FAutoINVU; }
    // "CompS2" := "T" or "F".
    bool SetAutoINVU(bool Value);
    QDateTime LastInvReconcile() const { return FLastInvReconcile; }
    // "CompL1" := "yyyymmdd" (empty for an invalid date).
    bool SetLastInvReconcile(const QDateTime& Dt);
    bool GetPrintDealData() const;
    void SetPrintDealData(bool Value);
    // "DEALER", "TITLE SERVICE", "SALVAGE" or empty; for the host "Dealer", "TITLE_SERVICE", "Salvage".
    QString GetCurrentCompanyType() const;
    QString GetCurrentCompanyTypeForHost() const;

    // ---- control numbers ----
    QString ControlNumber() const { return FControlNumber; }
    bool SetControlNumber(const QString& Value);
    // Takes the stored registration control number and stores its successor, in one write transaction.
    // Returns the number taken (empty when the row is gone); ControlNumber() is then the successor.
    QString IncControlNumber();
    QString InqControlNumber() const;
    bool SetInqControlNumber(const QString& Value);
    // As IncControlNumber, for the inquiry number (the registration number when UseOneControlNo).
    QString IncInqControlNumber();
    bool UseAutoControl() const { return FUseAutoControl; }
    bool UseInqAutoControl() const;
    void SetUseInqAutoControl(bool Value) { FUseInqAutoControl = Value; }
    QString OtherNumber() const { return FOtherNumber; }
    bool SetOtherNumber(const QString& Value);
    QString CompM1() const { return FCompM1; }
    // The successor of a control number: from the last character, "9" -> "0" and "Z" -> "A" carry on, any
    // other character takes the next character code and stops; a carry past the first character puts "1" (or
    // "A") in front while the number has at most 7 characters, so it grows to 8 and then wraps.
    static void DetermineNewControlNumber(QString& S);
    // The stored registration control number when UseAutoControl, else empty. Only a proposal: it is not
    // reserved. Whoever uses it moves the counter with PutNextCntrl or AdvancePastUsed, inside the same write
    // transaction as the row that takes the number when two workstations must never both use it.
    QString GetNextCntrl();
    // After CntrlNo was used: stores its successor when CntrlNo is still the stored number; when it is not
    // (the clerk changed it, or another workstation moved on) warns "Control Number changed by a user." and
    // stores nothing. False only when the row is gone.
    bool PutNextCntrl(const QString& CntrlNo);
    enum class TCounterMove {
        Moved,   // CntrlNo was the stored number; its successor is stored now
        Changed, // the stored number is another one (taken or changed meanwhile): nothing stored
        NoRow    // the company row is gone ("Company not found!" was shown)
    };
    // In one write transaction: compares the stored registration control number with CntrlNo and, when they
    // are equal, stores its successor. The copies in memory follow what is stored.
    TCounterMove AdvancePastUsed(const QString& CntrlNo);

    // ---- look-ups over all rows ----
    int GetCompanyCount() const;
    int GetRecordCount() const { return GetCompanyCount(); }
    // ("Name1", id) per row, in table order.
    QList<std::pair<QString, int>> GetCompanyNames() const;
    // The named field of the row whose key is Id; null when there is none.
    QVariant GetCompanyValue(int Id, const QString& FieldName) const;
    QString GetNameFromID(int CompanyID) const;
    QString GetCompanyName(int ID) const; // always by column "Id"
    QString GetCompanyName(const QString& CMF) const;
    QString GetCMF(int CompanyID) const;
    QString GetCompanyCMF(int ID);
    QString GetCMF(const QString& CompanyName) const;
    int GetCompanyId(const QString& Identifier) const;
    int GetCompanyIdFromName(const QString& Identifier) const;
    QString GetCompanyType(int ID) const;
    // The type of a stored letter: empty -> ctDealer; a letter that is not in CompanyTypeChar -> ctUnknown.
    static TCompanyType GetCompanyType(const QString& cType);
    // The letter of a type; empty for ctUnknown and ctRegService.
    static QString GetCompanyCoType(TCompanyType cType);
    QString GetTempTagCompType(const QString& CMF) const;
    void SetTempTagCompType(const QString& CMF, const QString& Value);
    bool CompCodeExists(const QString& Code) const;
    int GetNextFreeCompanyId() const;
    bool SpecialStore(const QString& sCMF) const;
    // Before a company row is deleted: refuses the active company ("Cannot currently delete the active
    // company.", false); otherwise removes that company's folder and answers true.
    bool DeleteCompany(kyx::db::Dataset& CompanyTbl);

private:
    kyx::db::Session& Session() const;
    QVariant Select(const QString& column, const QString& whereColumn, const QVariant& value) const;
    bool UpdateCurrent(const QString& keyColumn, const QString& column, const QVariant& value);
    QString AdvanceStored(const QString& column, QString& copy);
    void Clear();
    void ReadRow(const kyx::db::Dataset& row);
    void ReadTextColumns(const kyx::db::Dataset& row);

    ICompanyHost& FHost;
    kyx::db::Session* FSession;
    QString FIdColName;

    int FId = 0;
    TCompanyType FCompanyType = ctUnknown;
    QString FXOQCode, FDMVCode, FDMVLicense, FName, FName2, FAddress1, FAddress2, FCity, FCounty, FState, FZip;
    QString FModemPhone, FContact, FPhone, FPhoneFax, FMaxPrice;
    QString FControlNumber, FCheckNumber, FCompM1, FInqControlNumber, FOtherNumber;
    bool FAutoINVU = false;
    bool FUseAutoControl = false;
    bool FUseInqAutoControl = false;
    QString FCompanyPath;
    QStringList FCustomValues;
    QString FCompS8;
    QDateTime FLastInvReconcile;
    QString FSalesRegistrationNumber;
};

// Removes the folder with everything in it (hidden and read-only entries too; links are removed, not
// followed). Failures are ignored.
void DeleteDirectoryTree(const QString& Path);
