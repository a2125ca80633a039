/*
 * Answers report requests without printing: a request is logged if there is an application object,
 * the clerk gets a message box, and the caller gets a failure. The module registers itself as the
 * report service for as long as it lives, and two free functions fill and clear the table names.
 */
#include "datamodules/TdmReports.h"

#include "framework/cCustomKyxAppl.h"
#include "platform/ui/DialogService.h"

void InitializeReportSourceNames()
{
    const QString regt = QStringLiteral("regt.db");
    const QString inquiry = QStringLiteral("inquiryArch.db");
    // Filled by position: the registration list has a different table only in its second place,
    // and the fourth is empty in both.
    RegistrationReportSourceName = {regt, QStringLiteral("regtpg.db"), regt, QString()};
    InquiryReportSourceName = {inquiry, inquiry, inquiry, QString()};
}

void ClearReportSourceNames()
{
    RegistrationReportSourceName = {};
    InquiryReportSourceName = {};
}

TdmReports::TdmReports(QObject* parent) : TDataModule(QStringLiteral("dmReports"), parent)
{
    setReportService(this);
}

TdmReports::~TdmReports()
{
    // Withdraws the pointer the constructor registered, which would otherwise dangle.
    releaseReportService(this);
}

TReportReturnStatus TdmReports::executeReport(TReportType type, const QStringList& keys, const QStringList* /*orderBy*/,
                                              TReportDestination /*destination*/, int /*copies*/, int /*pageIdx*/,
                                              int /*pageMax*/, QWidget* /*parent*/)
{
    // Nothing is printed: the caller hears a failure (a certificate is not marked as printed) and the clerk
    // is told why.
    if (CustomKYXApplication != nullptr)
        CustomKYXApplication->Log(ltOthers, mtWarning,
                                  QStringLiteral("Report %1 (%2) for %3 was requested; it was not printed: reports "
                                                 "are not available in this version.")
                                      .arg(int(type))
                                      .arg(DefaultFileName[type])
                                      .arg(keys.join(QLatin1Char(','))));
    // Runs with or without an application object, so the clerk is told even when nothing could be
    // logged.
    MessageDlg(kPrintingNotAvailable, mtWarning, mbOK);
    return rsFailed;
}

TDealerInfo TdmReports::dealerInfo() const
{
    TDealerInfo info;
    if (CustomKYXApplication != nullptr)
        info.UserName = CustomKYXApplication->GetUserId();
    return info;
}
