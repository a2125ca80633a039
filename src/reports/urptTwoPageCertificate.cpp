/*
 * Gives certificates their common frame: two page bands, their print hooks, the row source and the
 * shift on the paper. A derived certificate supplies the page contents through BuildPage1 and
 * BuildPage2, and the hooks installed here call its virtual methods at print time.
 */
#include "reports/urptTwoPageCertificate.h"

#include "platform/db/Query.h"
#include "reports/ReportContext.h"
#include "reports/uReportFormat.h"
#include "reports/udmReports.h"

using kyx::report::Band;
using kyx::report::BandType;

TTwoPageCertificate::TTwoPageCertificate(TdmReports& reports) : TCustomChildReport(reports) {}

TTwoPageCertificate::~TTwoPageCertificate() = default;

// Calls pure virtual methods, so it has to run from the derived constructor; during the base
// constructor they are not yet available.
void TTwoPageCertificate::BuildTwoPages(const QString& title)
{
    kyx::report::Report& report = Layout();
    report.title = title;
    report.beforePrint = [this](bool& print) { ReportBeforePrint(print); };
    Band& detail = report.AddBand(BandType::Detail, QStringLiteral("Detail"), 254);
    detail.forceNewPage = true;
    detail.beforePrint = [this](Band& band, bool& print) { DetailBeforePrint(band, print); };
    BuildPage1(detail);
    Band& page2 = report.AddBand(BandType::SubDetail, QStringLiteral("DetailPage2"), 254);
    page2.forceNewPage = true;
    page2.beforePrint = [this](Band& band, bool& print) { Page2BeforePrint(band, print); };
    BuildPage2(page2);
}

// FStyle must already hold the deal's style here. The assignment to print overrides whatever the
// caller passed in.
void TTwoPageCertificate::Page2BeforePrint(Band& band, bool& print)
{
    QRSetDisplay(band, StyleMask(FStyle));
    print = !FisWID;
}

// Valid only after BuildTwoPages has added the band.
Band& TTwoPageCertificate::Page2()
{
    return *Layout().FindBand(QStringLiteral("DetailPage2"));
}

// FSource owns the adapter and the layout only points at it, so the pointer must be set again
// whenever FSource is replaced.
void TTwoPageCertificate::UseRegistrationRows()
{
    FDataSet = &Reports().Query();
    FReportSourceName = RegistrationReportSourceName;
    FSource = std::make_unique<TDatasetSource>(*FDataSet);
    Layout().source = FSource.get();
}

void TTwoPageCertificate::ReportBeforePrint(bool& print)
{
    const TDatasetRow row(*FDataSet);
    if (FisWID)
        rptfmt::Parse08NameAddress(row, Name, Addr1, Addr2, CSZ);
    // Can only turn printing off; a false that came in stays false.
    if (SkipReport(row))
        print = false;
    QuickRepBeforePrint(print);
    Layout().page.offsetMm = QPointF(kyx::report::TenthMm(Context().RegCertificateAdjLeft()),
                                     kyx::report::TenthMm(Context().RegCertificateAdjTop()));
}
