#pragma once
// The report module, standing in until the reports are built: a requested report is noted in the "Others"
// log, the clerk is told that printing is not available yet, and the caller gets the failure status.
#include "framework/cDataModule.h"
#include "framework/cServices.h"

inline const QString kPrintingNotAvailable =
    QStringLiteral("Printing is not available yet: the report was not printed.");

class TdmReports : public TDataModule, public IReportService
{
public:
    explicit TdmReports(QObject* parent = nullptr);
    ~TdmReports() override;

    void setReportSource(TReportSource source) override { m_source = source; }
    TReportSource reportSource() const { return m_source; }
    TReportReturnStatus executeReport(TReportType type, const QStringList& keys, const QStringList* orderBy,
                                      TReportDestination destination, int copies = 1, int pageIdx = 1, int pageMax = 1,
                                      QWidget* parent = nullptr) override;
    TDealerInfo dealerInfo() const override;

private:
    TReportSource m_source = rscCurrent;
};

// The table names behind the report sources (the report unit fills them before the data modules exist).
void InitializeReportSourceNames();
void ClearReportSourceNames();
