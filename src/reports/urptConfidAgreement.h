#pragma once
// One user's confidentiality agreement, shown before the user accepts it and printed to be signed and kept.
// Its key list holds "name=value" lines: UserName, AcceptDte, and optionally CMF, COMPName, COMPDin (the
// current company's dealer information stands in for a missing one). The agreement's own wording is not part of
// this build: a placeholder, marked as such, stands where it prints.
#include "reports/uCustomChildReport.h"

inline const QString CONFID_AGREEMENT_PLACEHOLDER = QStringLiteral(
    "[PLACEHOLDER - the text of the confidentiality agreement (MV-751) is not part of this build. "
    "The signed agreement must carry the state's wording.]");

class TrtpConfidAgreement : public TCustomChildReport
{
public:
    explicit TrtpConfidAgreement(TdmReports& reports) : TCustomChildReport(reports) {}
    QString ClassName() const override { return QStringLiteral("TrtpConfidAgreement"); }

    // The value printed for a label, after DoPreProcess (lblUserName, lblCompanyName, lblDealerLicNum,
    // lblCmfNum, lblPhone, qrlAcceptDate).
    QString Value(const QString& label) const;

protected:
    void DoPreProcess() override;

private:
    QString Key(const QString& name) const;
    void BuildLayout();
    bool m_printed = false;
};

void RegisterConfidAgreementReport(TdmReports& reports);
