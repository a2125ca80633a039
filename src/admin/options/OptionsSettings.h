#pragma once
// The workstation settings the Options screens show and change, read in one pass and written in one pass.
// Reading writes nothing. Writing follows each setting's rule: some only when the clerk changed them, the rest
// every time; the station type and processing type only when the clerk changed them after the access code.
#include "framework/cKyxTypes.h"

#include <QDateTime>
#include <QString>

class TKyxSettings;

namespace kyx::options
{

struct TOptionsValues {
    // General
    bool hoverHelp = true;
    bool showFeeChange = false;
    QString importDUQType; // "F", "D" or empty (neither import chosen: nothing is written)
    // File import
    QString importExtension, importType, importXMLFile, importXSLTFile, importDir;
    bool adpWebSuite = false, importXMLLogging = false, importDialogSetting = false, retainDeals = true;
    // Daily processing: the stored moment and the typed time ("hh:mm AP")
    QDateTime dailyProcessing;
    QString dailyTimeText;
    bool dailyStored = false; // false: dailyProcessing is the default, drawn afresh by each program start
    QString filePurge, regPurge, reportsPurge, inquiryPurge, acctPurge;
    // Station
    TStationType stationType = stSingle;
    TProcType regProcType = ptTwoStep;
    bool stationChanged = false; // set only by a choice made after the access code
    bool customerCheck = false;
    // Forms
    bool pullTicketPrint = false;
    int pullTicketCopies = 1, bundleCopies = 1, dupCertCopies = 1;
    bool reportPrinterBundle = true, reportPrinterDupCert = false;
    // Accounting interface of the current company (0 none, 1 ADP, 2 R&R)
    int acctInterface = 0;
};

// What the import dialog asks for on every save.
inline const QString kImportDialogSelection = QStringLiteral("Control,Own1Type,Own1LastName,VehVin");

// The stored values; nothing is written.
TOptionsValues LoadOptions(const TKyxSettings& settings);
// Writes `edited` by the settings' rules; `loaded` is what LoadOptions gave when the screen opened. The import
// directory is written with a trailing separator. The typed daily time is taken only when DailyTimeProblem has
// nothing against it (the caller shows the problem first).
void SaveOptions(TKyxSettings& settings, const TOptionsValues& loaded, const TOptionsValues& edited);

// ---- the direct-import ids of one company ----
struct TDirectImportIds {
    QString enterpriseId, storeId;
};
// Before the DMS id INI exists, a company's ids are known from the workstation INI only. When the file is not
// there yet and the company has a DMS stored, its stored DMS, ids and posting flags are written through
// SaveDUQConfigValues, which makes the file with the company's pair. The flags go back as they are stored: the
// page has shown none of them yet, so nothing the clerk decided could be in their place. True when it wrote.
bool CopyStoredDirectImportIds(TKyxSettings& settings, const QString& cmf);
// The ids the page shows for the company under dms: the DMS id INI's pair; an id the file does not hold is the
// company's stored one, which the direct import sends (the file may have been made for another company).
TDirectImportIds DirectImportIds(const TKyxSettings& settings, const QString& cmf, const QString& dms);

} // namespace kyx::options
