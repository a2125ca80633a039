#pragma once
// Every stored workstation setting, declared once: one row gives the setting's value type, accessor stem, INI
// key, default, section, virtuality and how its accessors are made. The rows make
//   - the accessors Get<Stem> and Set<Stem> of TKyxSettings (declared in cKyxSettings.h, made in
//     cKyxSettings.cpp unless the row says they are written by hand),
//   - one constant kyx::settings::<Scope>Rows::<Stem> per row (a Spec: key, default, section, access), which the
//     hand-written accessors read their key and default from,
//   - the table test of the settings.
// A new setting is one row; nothing else needs typing unless it computes more than a plain read or write.
//
// Columns of X(Type, Stem, Key, Default, Scope, Virtual, Access):
//   Type     int, bool, QString, QDateTime, or an enumeration stored as its ordinal (a stored ordinal outside
//            the enumeration reads as the default; the enumeration needs an OrdinalCount below).
//   Key      the INI key as a u"" literal (for AppPerCompany: the key's stem, the company id follows).
//   Default  int, bool, u"" text, days since 30 December 1899 for a date-time, an enumerator; Computed when a
//            hand-written getter computes it.
//   Scope    App            section "APPLICATION";
//            Company        the section named by the company code the accessors take first (Acmf);
//            AppPerCompany  section "APPLICATION", key followed by the decimal id of the current company;
//            Database       section "Database" (the database server's connection).
//   Virtual  V (virtual accessors, so the application object may override them) or N.
//   Access   Plain (both made from the row), ReadOnly (getter only), OwnGet (getter by hand, setter made),
//            OwnSet (getter made, setter by hand), OwnBoth (both by hand), OwnGetOnly (getter by hand only),
//            Secret (a text stored sealed with the installation's field key: cSecretSettings.h; App scope only).
#include "framework/cIniValueText.h"
#include "framework/cKyxTypes.h"

#include <QDateTime>
#include <QString>
#include <QStringView>
#include <optional>
#include <type_traits>

// clang-format off
#define KYX_SETTINGS(X) \
    /* ---- station, user and display ---- */ \
    X(QString,      UserId,                       u"UserID",                          u"",          App, V, Plain) \
    X(TStationType, StationType,                  u"StationType",                     stSingle,     App, V, Plain) \
    X(QString,      StationData,                  u"StationData",                     u"",          App, V, Plain) \
    X(int,          ActiveCompanyId,              u"ActiveCompanyId",                 0,            App, V, Plain) \
    X(QString,      WelcomeVer,                   u"WelcomeVersion",                  u"",          App, N, Plain) \
    X(QString,      LoginValue,                   u"LoginValue",                      u"",          App, N, Plain) \
    X(QString,      UAcontractVerified,           u"UAV",                             u"",          App, N, Plain) \
    X(bool,         LoadWithWindows,              u"LoadWithWindows",                 false,        App, V, Plain) \
    X(bool,         MinimizeToTray,               u"MinimizeToTray",                  false,        App, V, Plain) \
    X(bool,         MessageDisplay,               u"MessageDisplay",                  false,        App, V, Plain) \
    X(bool,         HoverHelp,                    u"HoverHelp",                       true,         App, N, Plain) \
    X(bool,         EnhancedExceptionHandling,    u"EnhancedExceptionHandling",       true,         App, N, Plain) \
    X(bool,         DocScanOpt,                   u"DocScanOption",                   true,         App, N, Plain) \
    X(bool,         DecryptBtnStatus,             u"DecBtnStatus",                    false,        App, N, Plain) \
    X(bool,         ShowBrenvo,                   u"Brenvo",                          false,        App, N, ReadOnly) \
    X(int,          VantrelTokenTimeOut,          VANTREL_TOKEN_TIMEOUT_PROPERTY,     VANTREL_TOKEN_TIMEOUT_DEFAULT, App, N, ReadOnly) \
    /* Where the state host listens; the port's default comes from the environment (KYX_HOST_PORT). */ \
    X(QString,      HostAddress,                  u"HostAddress",                     u"127.0.0.1", App, N, Plain) \
    X(int,          HostPort,                     u"HostPort",                        Computed,     App, N, OwnGet) \
    /* The maker's web services: base address (default from the environment's KYX_WEBSVC_URL, else none, so */ \
    /* every call fails), seconds one exchange may take, and the token the NMVTIS inquiry sends. */ \
    X(QString,      WebServiceURL,                u"WebServiceURL",                   Computed,     App, N, OwnGet) \
    X(int,          WebServiceTimeOut,            u"WebServiceTimeOut",               30,           App, N, OwnGet) \
    X(QString,      NMVTISAccessToken,            u"NMVTISAccessToken",               u"QUIXBERMOLTZAPHENDYGRUWFEK", App, N, Plain) \
    X(int,          MaxLogSize,                   u"MaxLogSize",                      5,            App, V, Plain) \
    /* ---- the database server (the [Database] section; cDatabaseSettings.h reads them with the connection) ---- */ \
    /* Seconds of silence before the link to the server is probed (given up after about twice as long), and */ \
    /* seconds a statement may run before the server gives it up; 0 turns either off. */ \
    X(int,          DbKeepaliveSeconds,           u"KeepaliveSeconds",                15,           Database, N, ReadOnly) \
    X(int,          DbStatementTimeout,           u"StatementTimeoutSeconds",         300,          Database, N, ReadOnly) \
    /* ---- daily processing, purges, backup ---- */ \
    /* DPT: by default tomorrow at 01:00 plus a random 0..149 minutes, drawn once per object so that every read */ \
    /* of one run agrees; a stored time of day later than 03:30 reads as the default's on the stored date. The */ \
    /* setter stores the moment given plus 0.00003 day (about 2.6 seconds). */ \
    X(QDateTime,    DPT,                          u"NextDailyProcessingTime",         Computed,     App, V, OwnBoth) \
    X(QDateTime,    LDP,                          u"LastDateProcessed",               0,            App, V, Plain) \
    X(QDateTime,    CDP,                          u"EffectiveDateToProcess",          0,            App, V, Plain) \
    X(int,          FilePurgeDays,                u"FilePurgeDays",                   60,           App, V, Plain) \
    X(int,          ReportsPurgeDays,             u"ReportsPurgeDays",                60,           App, V, Plain) \
    X(int,          RegPurgeDays,                 u"RegPurgeDays",                    30,           App, V, Plain) \
    X(int,          InquiryPurgeDays,             u"InquiryPurgeDays",                30,           App, V, Plain) \
    X(int,          InventoryPurgeDays,           u"InventoryPurgeDays",              5,            App, V, Plain) \
    X(int,          AcctPurgeDays,                u"AcctPurgeDays",                   30,           App, V, Plain) \
    X(int,          LogsPurgeDays,                u"LogsPurgeDays",                   -1,           App, V, Plain) \
    X(QDateTime,    LastLogsPurgeDate,            u"LastLogPurgeDate",                -1,           App, V, Plain) \
    X(QString,      LastBackupDir,                u"LastBackupDir",                   u"",          App, V, Plain) \
    /* ---- transactions, printing and reports ---- */ \
    X(TProcType,    RegProcType,                  u"RegProcType",                     ptTwoStep,    App, V, Plain) \
    X(int,          LastRegtType,                 u"LastRegtType",                    0,            App, V, Plain) \
    X(QString,      LastTemplate,                 u"LastTemplate",                    u"<none>",    App, V, Plain) \
    X(TInquiryRpt,  InquiryPrint,                 u"InquiryPrint",                    irShow,       App, V, Plain) \
    X(TInquiryRpt,  PreloadPrint,                 u"PreloadPrint",                    irShow,       App, V, Plain) \
    X(int,          PullTicketCopies,             u"PullTicketCopies",                1,            App, V, Plain) \
    X(int,          TitleAppCopies,               u"TitleAppCopies",                  2,            App, V, Plain) \
    X(int,          StateTaxCopies,               u"StateTaxCopies",                  2,            App, V, Plain) \
    X(bool,         PullTicketPrint,              u"PullTicketPrint",                 false,        App, V, Plain) \
    X(bool,         TitleAppPrint,                u"TitleAppPrint",                   true,         App, V, Plain) \
    X(bool,         StateTaxPrint,                u"StateTaxPrint",                   true,         App, V, Plain) \
    X(bool,         ReportPrint,                  u"ReportPrint",                     true,         App, V, Plain) \
    X(int,          BundleCopies,                 u"BundleCopies",                    1,            App, N, Plain) \
    X(int,          DupCertCopies,                u"DupCertCopies",                   1,            App, N, Plain) \
    X(bool,         ReportPrinterBundle,          u"ReportPrinterBundle",             true,         App, N, Plain) \
    X(bool,         ReportPrinterPrintPullTicket, u"ReportPrinterPrintPullTicket",    true,         App, N, Plain) \
    X(bool,         ReportPrinterDupCert,         u"ReportPrinterDupCert",            false,        App, N, Plain) \
    X(int,          RegCertificateAdjLeft,        u"ReportRegCertLeft",               -1,           App, N, Plain) \
    X(int,          RegCertificateAdjTop,         u"ReportRegCertTop",                -1,           App, N, Plain) \
    X(bool,         DisplayReport,                u"DisplayReport",                   false,        App, N, Plain) \
    X(bool,         PrintDealData,                u"PrintDealData",                   false,        App, N, Plain) \
    X(bool,         ShowFeeChange,                u"ShowFeeChange",                   false,        App, N, Plain) \
    X(bool,         CustomerCheck,                u"CustomerCheck",                   false,        App, N, Plain) \
    X(bool,         SalvageProfileStatus,         u"EnableSalvageProfile",            false,        App, N, Plain) \
    X(bool,         OLAProfileStatus,             u"EnableOLAProfile",                false,        App, N, Plain) \
    X(bool,         SingleDidavReport,            u"EnableSingleDidavSummary",        false,        App, N, Plain) \
    X(bool,         JAN1MandateStatus,            u"EnableKPLateMandate",             false,        App, N, Plain) \
    X(QString,      RTCFilter,                    u"RTCFilter",                       u"",          App, V, Plain) \
    X(bool,         MiscInsSave,                  u"MiscInsSave",                     false,        App, N, Plain) \
    X(bool,         MiscOwnSave,                  u"MiscOwnSave",                     false,        App, N, Plain) \
    X(bool,         MiscLienSave,                 u"MiscLienSave",                    false,        App, N, Plain) \
    X(QString,      DealListSortedValue,          u"DealListSorted",                  u"",          App, N, Plain) \
    /* ---- deal import, export and accounting ---- */ \
    /* ImportDir: when the key is missing, the F&I folder on an F&I workstation, else the DMS import folder. */ \
    X(QString,      ImportDir,                    u"ImportDir",                       Computed,     App, V, OwnGet) \
    X(QString,      ImportExtension,              u"ImportExtension",                 u"",          App, V, Plain) \
    X(bool,         FnIImport,                    u"FnIImport",                       false,        App, V, Plain) \
    X(QString,      ImportType,                   u"DefaultImportedTransactionType",  u"",          App, V, Plain) \
    /* ImportFileSelect: also true when the import extension is one of the manual-import DMS codes. */ \
    X(bool,         ImportFileSelect,             u"ImportFileSelect",                false,        App, V, OwnGet) \
    X(bool,         ImportRecordSelect,           u"ImportRecordSelect",              false,        App, V, Plain) \
    X(bool,         ImportImmediate,              u"ImportImmediate",                 false,        App, V, Plain) \
    X(QString,      ImportXMLFile,                u"ImportXMLFile",                   u"",          App, N, Plain) \
    X(QString,      ImportXSLTFile,               u"ImportXSLTFile",                  u"",          App, N, Plain) \
    X(bool,         ImportXMLLogging,             u"ImportXMLLogging",                false,        App, N, Plain) \
    X(bool,         ImportDialogSetting,          u"ImportDialogSetting",             false,        App, N, Plain) \
    X(QString,      ImportDialogSelection,        u"ImportDialogSelection",           u"",          App, N, Plain) \
    X(bool,         ImportFlushAfter,             u"ImportFlushAfter",                false,        App, N, Plain) \
    X(QString,      ImportTypeFileOrDirect,       u"ImportTypeFileOrDirect",          u"",          App, N, Plain) \
    X(QString,      ImportDUQType,                u"DUQImportType",                   u"F",         App, V, Plain) \
    X(QString,      ImportDefTransType,           u"ImportDefTransType",              u"N",         App, N, Plain) \
    /* The getter reads empty as "SN"; the setter writes what it is given. */ \
    X(QString,      DirectImpDefaultImportBy,     u"DirImpDefaultImportBy",           u"",          App, N, OwnGet) \
    /* The setter writes "SN" for an empty value; the getter reads what is stored. */ \
    X(QString,      DirectImpDefaultImportTransType, u"DirImpDefaultImportTransType", u"",          App, N, OwnSet) \
    X(QString,      JOFDEALSDELATONP,             u"JOFDEALSDELATONP",                u"",          App, N, Plain) \
    /* The Jof service's enterprise id for a company without a configured dealer system. */ \
    X(QString,      JOFDefaultEnterpriseId,       u"JOFDefaultEnterpriseID",          u"KYXGEN",    App, N, Plain) \
    /* The Jof service's output queues for its production and test regions (the service's own configuration). */ \
    X(QString,      JOFOutputQueueProd,           u"JOFOutputQueueProd",              u"",          App, N, Plain) \
    X(QString,      JOFOutputQueueTest,           u"JOFOutputQueueTest",              u"",          App, N, Plain) \
    /* ExportDir: by default ExportDefaultDir(). */ \
    X(QString,      ExportDir,                    u"ExportDir",                       Computed,     App, V, OwnGet) \
    X(QString,      ExportVendor,                 u"ExportVendor",                    u"",          App, V, Plain) \
    X(bool,         ADPWebSuite,                  u"ADPWebSuite",                     false,        App, V, Plain) \
    /* Accounting interface of the current company: 0 none, 1 ADP, 2 Reynolds & Reynolds. */ \
    X(int,          AcctInterface,                u"ACCTInterface",                   0,            AppPerCompany, V, Plain) \
    /* What a new ADP interface row starts with for the DMS product server (kept out of the program text). */ \
    X(QString,      AdpProductServerName,         u"AdpProductServerName",            u"",          App, V, Plain) \
    X(QString,      AdpProductServerPassword,     u"AdpProductServerPassword",        u"51694ECB28", App, V, Secret) \
    /* The web suite's request namespace, and the 17-byte key (34 hex digits) that scrambles recovered deal files. */ \
    X(QString,      AdpWebSuiteNamespace,         u"AdpWebSuiteNamespace",            u"urn:dealer-web-suite:eoapi", App, V, Plain) \
    X(QString,      AdpFileKey,                   u"AdpFileKey",                      u"4b59584f514b4559414450303101020304", App, V, Plain) \
    /* The one-byte constant added to a ".REY" file's first 12 bytes to make its key (0 to 255), and the state code */ \
    /* the direct deal import sends. */ \
    X(int,          ReyScrambleConstant,          u"ReyScrambleConstant",             0,            App, N, Plain) \
    X(QString,      DUQStateCode,                 u"DUQStateCode",                    u"38",        App, N, Plain) \
    /* ---- per company: the direct deal import ---- */ \
    X(QString,      DirectImpDefaultImportBy,     u"DirImpDefaultImportBy",           u"",          Company, N, OwnGetOnly) \
    X(QString,      DirectImpDefaultImportTransType, u"DirImpDefaultImportTransType", u"",          Company, N, OwnSet) \
    X(QString,      DUQDMS,                       u"DUQIMPDMS",                       u"",          Company, N, Plain) \
    X(QString,      EnterpriseID,                 u"EnterpriseID",                    u"",          Company, N, Plain) \
    X(QString,      StoreID,                      u"StoreID",                         u"",          Company, N, Plain) \
    X(QString,      DUQDMSExtn,                   u"DMSExtn",                         u"",          Company, N, Plain) \
    /* The posting flags of the direct import. */ \
    X(bool,         Odometer,                     u"OdometerStatus",                  true,         Company, N, Plain) \
    X(bool,         CashPrice,                    u"CashPrice",                       true,         Company, N, Plain) \
    X(bool,         TotalTrades,                  u"TotalTrades",                     true,         Company, N, Plain) \
    X(bool,         Tax1Base,                     u"Tax1Base",                        true,         Company, N, Plain) \
    X(bool,         TotalTaxableFees,             u"TotalTaxableFees",                true,         Company, N, Plain)
// clang-format on

namespace kyx::settings
{

enum class Scope { App, Company, AppPerCompany, Database };
enum class Access { Plain, ReadOnly, OwnGet, OwnSet, OwnBoth, OwnGetOnly, Secret };

// The number of values of an enumeration stored as its ordinal.
template <class T> inline constexpr int OrdinalCount = 0;
template <> inline constexpr int OrdinalCount<TStationType> = kStationTypeCount;
template <> inline constexpr int OrdinalCount<TProcType> = ptBoth + 1;
template <> inline constexpr int OrdinalCount<TInquiryRpt> = irPrint + 1;

// How a row writes its default: text as a view, a date-time as days since 30 December 1899.
template <class T> struct DefaultOf {
    using type = T;
};
template <> struct DefaultOf<QString> {
    using type = QStringView;
};
template <> struct DefaultOf<QDateTime> {
    using type = double;
};

// A setter's argument: classes by reference, the rest by value.
template <class T> using Param = std::conditional_t<std::is_class_v<T>, const T&, T>;

struct ComputedDefault {
};
// The default of a row whose hand-written getter computes it.
inline constexpr ComputedDefault Computed{};

// One row of the table.
template <class T> struct Spec {
    using Value = T;
    constexpr Spec(QStringView rowKey, typename DefaultOf<T>::type rowDefault, Scope rowScope, Access rowAccess)
        : key(rowKey), def(rowDefault), scope(rowScope), access(rowAccess)
    {
    }
    constexpr Spec(QStringView rowKey, ComputedDefault, Scope rowScope, Access rowAccess)
        : key(rowKey), scope(rowScope), access(rowAccess)
    {
    }
    QStringView key;
    std::optional<typename DefaultOf<T>::type> def; // empty: computed by the getter
    Scope scope;
    Access access;
};

// The row's default as the accessors' type.
template <class T> T defaultValue(const Spec<T>& spec)
{
    if constexpr (std::is_same_v<T, QString>)
        return spec.def->toString();
    else if constexpr (std::is_same_v<T, QDateTime>)
        return DateTimeFromSerial(*spec.def);
    else
        return *spec.def;
}

// clang-format off
#define KYX_SETTING_SPEC(Type, Stem, Key, Default, Sc, Virtual, Acc)                                              \
    namespace Sc##Rows {                                                                                          \
    inline constexpr Spec<Type> Stem{Key, Default, Scope::Sc, Access::Acc};                                       \
    }
KYX_SETTINGS(KYX_SETTING_SPEC)
#undef KYX_SETTING_SPEC
// clang-format on

} // namespace kyx::settings
