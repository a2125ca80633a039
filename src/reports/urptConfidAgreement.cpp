/*
 * Prints a one-page form whose values are looked up by label when the page is printed.
 * DoPreProcess loads the dealer information for the context's company code and then lays out the
 * page, and each value control calls Value, which reads the key list and for some labels falls
 * back to the dealer record. That record must therefore be loaded before a label is evaluated.
 */
#include "reports/urptConfidAgreement.h"

#include "reports/ReportContext.h"
#include "reports/udmReports.h"

#include <utility>

using kyx::report::Band;
using kyx::report::BandType;
using kyx::report::Control;
using kyx::report::ControlKind;

// The first line starting with "name=" wins, whatever its case, and the rest of that line is kept
// whole: "CMF=A=B" gives "A=B". A missing name and an empty value both give an empty string.
QString TrtpConfidAgreement::Key(const QString& name) const
{
    const QString prefix = name + u'=';
    for (const QString& line : FKeyList)
        if (line.startsWith(prefix, Qt::CaseInsensitive))
            return line.mid(prefix.size());
    return {};
}

QString TrtpConfidAgreement::Value(const QString& label) const
{
    // A key line that is present but empty falls back just like a missing one.
    const auto orElse = [](const QString& value, const QString& fallback) { return value.isEmpty() ? fallback : value; };
    if (label == u"lblUserName")
        return Key(QStringLiteral("UserName"));
    if (label == u"lblCompanyName")
        return orElse(Key(QStringLiteral("COMPName")), FDealerInfo.Name);
    if (label == u"lblDealerLicNum")
        return orElse(Key(QStringLiteral("COMPDin")), FDealerInfo.DMVCode);
    if (label == u"lblCmfNum")
        return orElse(Key(QStringLiteral("CMF")), FDealerInfo.CMF);
    if (label == u"lblPhone")
        return FDealerInfo.Phone;
    if (label == u"qrlAcceptDate")
        return Key(QStringLiteral("AcceptDte"));
    return {};
}

void TrtpConfidAgreement::DoPreProcess()
{
    FDealerInfo = Reports().GetDealerInfo(Context().CompanyXoqCode());
    BuildLayout();
}

void TrtpConfidAgreement::BuildLayout()
{
    kyx::report::Report& report = Layout();
    report.title = QStringLiteral("User Confidentiality Agreement");
    // One page: no rows behind it.
    m_printed = false;
    // exchange returns the old flag, so the first call answers true and the second false, which
    // ends the report after one row.
    report.needData = [this] { return !std::exchange(m_printed, true); };
    Band& detail = report.AddBand(BandType::Detail, QStringLiteral("Detail"), 200);
    kyx::report::TextStyle heading;
    heading.bold = true;
    heading.pointSize = 14;
    detail.AddLabel(QStringLiteral("USER CONFIDENTIALITY AGREEMENT"), {0, 0, 180, 8}, heading);
    Control& text = detail.Add(ControlKind::Expression, QStringLiteral("imgAgreement"), {0, 12, 180, 100});
    text.style.wordWrap = true;
    text.expression = [] { return CONFID_AGREEMENT_PLACEHOLDER; };
    const struct {
        const char* caption;
        const char* label;
    } lines[] = {{"User Name:", "lblUserName"},       {"Company Name:", "lblCompanyName"},
                 {"Dealer License No:", "lblDealerLicNum"}, {"CMF No:", "lblCmfNum"},
                 {"Phone:", "lblPhone"},              {"Date Accepted:", "qrlAcceptDate"}};
    double y = 120;
    for (const auto& line : lines) {
        detail.AddLabel(QString::fromLatin1(line.caption), {0, y, 45, 6});
        Control& value = detail.Add(ControlKind::Expression, QString::fromLatin1(line.label), {47, y, 120, 6});
        value.expression = [this, name = QString::fromLatin1(line.label)] { return Value(name); };
        y += 8;
    }
    // Six lines at a step of 8 take y from 120 to 168, so the signature stands at 174, within the
    // band's 200.
    detail.AddLabel(QStringLiteral("Signature: ______________________________"), {0, y + 6, 120, 6});
}

void RegisterConfidAgreementReport(TdmReports& reports)
{
    reports.RegisterReport(rtpConfidentailAgreement, [](TdmReports& r) { return std::make_unique<TrtpConfidAgreement>(r); });
}
