#pragma once
// A report service that prints nothing and remembers which reports it was asked for, each answered as printed.
#include "framework/cServices.h"

#include <QList>

namespace kyxtest
{
class CountingReports : public IReportService
{
public:
    void setReportSource(TReportSource) override {}
    TReportReturnStatus executeReport(TReportType type, const QStringList&, const QStringList*, TReportDestination,
                                      int, int, int, QWidget*) override
    {
        printed << type;
        return rsSuccessful;
    }
    TDealerInfo dealerInfo() const override { return {}; }
    QList<TReportType> printed;
};
} // namespace kyxtest
