/*
 * Maps the transaction, printing and report settings of TKyxSettings to keys of the workstation
 * INI. Each getter hands a literal key and the value for a missing key to a read helper, and its
 * setter writes under the same key, so the two literals of a pair must stay identical. The methods
 * keep nothing in the object and can be called in any order. None of them passes a section or a
 * company code, so the values do not vary by company. Keys and defaults repeat the rows under the
 * same heading in cKyxSettingsTable.h, so a change to one belongs in both.
 */
#include "framework/cKyxSettings.h"
#include "framework/cKyxSettingsIo.h"

using namespace settings_io;

// ---- transactions, printing and reports ----

TProcType TKyxSettings::GetRegProcType() const
{
    // The last argument is a count, one past ptBoth, and equals OrdinalCount<TProcType> in the
    // table. The cast itself checks nothing, so the bound has to go with the read; an enumerator
    // added after ptBoth needs both places raised.
    return static_cast<TProcType>(readOrdinal(QStringLiteral("RegProcType"), ptTwoStep, ptBoth + 1));
}

void TKyxSettings::SetRegProcType(TProcType Value)
{
    // The enumerator is stored as its number, so reordering TProcType would change the meaning of
    // values already in INI files.
    writeInt(QStringLiteral("RegProcType"), Value);
}

TInquiryRpt TKyxSettings::GetInquiryPrint() const
{
    // irPrint must stay the last enumerator of TInquiryRpt for irPrint + 1 to be its count.
    return static_cast<TInquiryRpt>(readOrdinal(QStringLiteral("InquiryPrint"), irShow, irPrint + 1));
}

void TKyxSettings::SetInquiryPrint(TInquiryRpt Value)
{
    writeInt(QStringLiteral("InquiryPrint"), Value);
}

TInquiryRpt TKyxSettings::GetPreloadPrint() const
{
    // Shares its type, default and bound with InquiryPrint but has its own key, so changing one
    // choice leaves the other alone.
    return static_cast<TInquiryRpt>(readOrdinal(QStringLiteral("PreloadPrint"), irShow, irPrint + 1));
}

void TKyxSettings::SetPreloadPrint(TInquiryRpt Value)
{
    writeInt(QStringLiteral("PreloadPrint"), Value);
}

int TKyxSettings::GetLastRegtType() const
{
    // A plain number with no bound passed, unlike the enumerations above; a caller that uses it as
    // an index must check it first.
    return readInt(QStringLiteral("LastRegtType"), 0);
}

void TKyxSettings::SetLastRegtType(int Value)
{
    writeInt(QStringLiteral("LastRegtType"), Value);
}

QString TKyxSettings::GetLastTemplate() const
{
    return readText(QStringLiteral("LastTemplate"), QStringLiteral("<none>"));
}

void TKyxSettings::SetLastTemplate(const QString& Value)
{
    writeText(QStringLiteral("LastTemplate"), Value);
}

int TKyxSettings::GetPullTicketCopies() const
{
    // The count is separate from the PullTicketPrint flag: with neither key stored, this gives 1
    // while the flag reads false.
    return readInt(QStringLiteral("PullTicketCopies"), 1);
}

void TKyxSettings::SetPullTicketCopies(int Value)
{
    // The number is passed on as given, with no lower limit applied here.
    writeInt(QStringLiteral("PullTicketCopies"), Value);
}

int TKyxSettings::GetTitleAppCopies() const
{
    return readInt(QStringLiteral("TitleAppCopies"), 2);
}

void TKyxSettings::SetTitleAppCopies(int Value)
{
    writeInt(QStringLiteral("TitleAppCopies"), Value);
}

int TKyxSettings::GetStateTaxCopies() const
{
    return readInt(QStringLiteral("StateTaxCopies"), 2);
}

void TKyxSettings::SetStateTaxCopies(int Value)
{
    writeInt(QStringLiteral("StateTaxCopies"), Value);
}

bool TKyxSettings::GetPullTicketPrint() const
{
    return readBool(QStringLiteral("PullTicketPrint"), false);
}

void TKyxSettings::SetPullTicketPrint(bool Value)
{
    writeBool(QStringLiteral("PullTicketPrint"), Value);
}

bool TKyxSettings::GetTitleAppPrint() const
{
    // With nothing stored this is on and TitleAppCopies is 2, whereas the pull ticket starts off
    // with a count of 1.
    return readBool(QStringLiteral("TitleAppPrint"), true);
}

void TKyxSettings::SetTitleAppPrint(bool Value)
{
    writeBool(QStringLiteral("TitleAppPrint"), Value);
}

bool TKyxSettings::GetStateTaxPrint() const
{
    return readBool(QStringLiteral("StateTaxPrint"), true);
}

void TKyxSettings::SetStateTaxPrint(bool Value)
{
    writeBool(QStringLiteral("StateTaxPrint"), Value);
}

bool TKyxSettings::GetReportPrint() const
{
    return readBool(QStringLiteral("ReportPrint"), true);
}

void TKyxSettings::SetReportPrint(bool Value)
{
    writeBool(QStringLiteral("ReportPrint"), Value);
}

int TKyxSettings::GetBundleCopies() const
{
    return readInt(QStringLiteral("BundleCopies"), 1);
}

void TKyxSettings::SetBundleCopies(int Value)
{
    writeInt(QStringLiteral("BundleCopies"), Value);
}

int TKyxSettings::GetDupCertCopies() const
{
    return readInt(QStringLiteral("DupCertCopies"), 1);
}

void TKyxSettings::SetDupCertCopies(int Value)
{
    writeInt(QStringLiteral("DupCertCopies"), Value);
}

bool TKyxSettings::GetReportPrinterBundle() const
{
    return readBool(QStringLiteral("ReportPrinterBundle"), true);
}

void TKyxSettings::SetReportPrinterBundle(bool Value)
{
    writeBool(QStringLiteral("ReportPrinterBundle"), Value);
}

bool TKyxSettings::GetReportPrinterPrintPullTicket() const
{
    return readBool(QStringLiteral("ReportPrinterPrintPullTicket"), true);
}

void TKyxSettings::SetReportPrinterPrintPullTicket(bool Value)
{
    writeBool(QStringLiteral("ReportPrinterPrintPullTicket"), Value);
}

bool TKyxSettings::GetReportPrinterDupCert() const
{
    return readBool(QStringLiteral("ReportPrinterDupCert"), false);
}

void TKyxSettings::SetReportPrinterDupCert(bool Value)
{
    writeBool(QStringLiteral("ReportPrinterDupCert"), Value);
}

int TKyxSettings::GetRegCertificateAdjLeft() const
{
    // The key is ReportRegCertLeft, not the accessor's name. Since -1 is also a value the setter
    // can store, a result of -1 does not tell whether the key exists.
    return readInt(QStringLiteral("ReportRegCertLeft"), -1);
}

void TKyxSettings::SetRegCertificateAdjLeft(int Value)
{
    writeInt(QStringLiteral("ReportRegCertLeft"), Value);
}

int TKyxSettings::GetRegCertificateAdjTop() const
{
    // Stored apart from the left adjustment, so saving a position takes both setters.
    return readInt(QStringLiteral("ReportRegCertTop"), -1);
}

void TKyxSettings::SetRegCertificateAdjTop(int Value)
{
    writeInt(QStringLiteral("ReportRegCertTop"), Value);
}

bool TKyxSettings::GetDisplayReport() const
{
    return readBool(QStringLiteral("DisplayReport"), false);
}

void TKyxSettings::SetDisplayReport(bool Value)
{
    writeBool(QStringLiteral("DisplayReport"), Value);
}

bool TKyxSettings::GetPrintDealData() const
{
    return readBool(QStringLiteral("PrintDealData"), false);
}

void TKyxSettings::SetPrintDealData(bool Value)
{
    writeBool(QStringLiteral("PrintDealData"), Value);
}

bool TKyxSettings::GetShowFeeChange() const
{
    return readBool(QStringLiteral("ShowFeeChange"), false);
}

void TKyxSettings::SetShowFeeChange(bool Value)
{
    writeBool(QStringLiteral("ShowFeeChange"), Value);
}

bool TKyxSettings::GetCustomerCheck() const
{
    return readBool(QStringLiteral("CustomerCheck"), false);
}

void TKyxSettings::SetCustomerCheck(bool Value)
{
    writeBool(QStringLiteral("CustomerCheck"), Value);
}

bool TKyxSettings::GetSalvageProfileStatus() const
{
    // The key begins with Enable and drops Status, so look for EnableSalvageProfile in the INI.
    return readBool(QStringLiteral("EnableSalvageProfile"), false);
}

void TKyxSettings::SetSalvageProfileStatus(bool Value)
{
    writeBool(QStringLiteral("EnableSalvageProfile"), Value);
}

bool TKyxSettings::GetOLAProfileStatus() const
{
    return readBool(QStringLiteral("EnableOLAProfile"), false);
}

void TKyxSettings::SetOLAProfileStatus(bool Value)
{
    writeBool(QStringLiteral("EnableOLAProfile"), Value);
}

bool TKyxSettings::GetSingleDidavReport() const
{
    return readBool(QStringLiteral("EnableSingleDidavSummary"), false);
}

void TKyxSettings::SetSingleDidavReport(bool Value)
{
    writeBool(QStringLiteral("EnableSingleDidavSummary"), Value);
}

bool TKyxSettings::GetJAN1MandateStatus() const
{
    // Key and accessor share no wording. Changing the key would make stations that stored true
    // read false again.
    return readBool(QStringLiteral("EnableKPLateMandate"), false);
}

void TKyxSettings::SetJAN1MandateStatus(bool Value)
{
    writeBool(QStringLiteral("EnableKPLateMandate"), Value);
}

QString TKyxSettings::GetRTCFilter() const
{
    // Without a default argument a missing key reads as empty text, the same as a filter stored
    // empty.
    return readText(QStringLiteral("RTCFilter"));
}

void TKyxSettings::SetRTCFilter(const QString& Value)
{
    writeText(QStringLiteral("RTCFilter"), Value);
}

bool TKyxSettings::GetMiscInsSave() const
{
    return readBool(QStringLiteral("MiscInsSave"), false);
}

void TKyxSettings::SetMiscInsSave(bool Value)
{
    writeBool(QStringLiteral("MiscInsSave"), Value);
}

bool TKyxSettings::GetMiscOwnSave() const
{
    return readBool(QStringLiteral("MiscOwnSave"), false);
}

void TKyxSettings::SetMiscOwnSave(bool Value)
{
    writeBool(QStringLiteral("MiscOwnSave"), Value);
}

bool TKyxSettings::GetMiscLienSave() const
{
    return readBool(QStringLiteral("MiscLienSave"), false);
}

void TKyxSettings::SetMiscLienSave(bool Value)
{
    writeBool(QStringLiteral("MiscLienSave"), Value);
}

QString TKyxSettings::GetDealListSortedValue() const
{
    // The key is DealListSorted, without the accessor's Value suffix; a missing key reads as empty
    // text.
    return readText(QStringLiteral("DealListSorted"));
}

void TKyxSettings::SetDealListSortedValue(const QString& Value)
{
    writeText(QStringLiteral("DealListSorted"), Value);
}
