#pragma once
// The shared report services: the report query every report reads, the lookup query, the dealer block, the
// band formatters and the lookup descriptions. Every value that reaches SQL is a bound parameter.
#include "framework/cDataModule.h"
#include "framework/cKyxTypes.h"
#include "reports/ReportContext.h"

#include <QString>
#include <memory>

namespace kyx::db
{
class Query;
class Session;
} // namespace kyx::db

class TCDVEncBase;
class TdmDataDictionary;

enum TLookupType {
    ltVehCond,
    ltOrg,
    ltEFF,
    ltCounty,
    ltInsCo,
    ltOwnType,
    ltPlateTagCode,
    ltPlateType,
    ltSex,
    ltState,
    ltVehAxle,
    ltVehBody,
    ltVehBrand,
    ltVehColor,
    ltVehFuel,
    ltVehMake,
    ltVehModel,
    ltVehOdom,
    ltVehStatus,
    ltVehTrnType,
    ltVehType,
    ltLienELT,
    ltCountyCode,
    ltbrand,
    ltDisable,
    ltTaxReason,
    ltCorrection,
    ltTransDesc,
    ltDealType,
    ltDuplicateTitle
};

class TdmXOQReports : public TDataModule
{
public:
    // session: the databases the reports read; context: the workstation (nullptr: one without an application object);
    // dictionary: the one whose field encryptor the enciphered owner columns are read through (nullptr: none).
    TdmXOQReports(const QString& name, kyx::db::Session* session, std::unique_ptr<IReportContext> context,
                  const TdmDataDictionary* dictionary, QObject* parent);
    ~TdmXOQReports() override;

    kyx::db::Query& Query() const { return *m_query; }
    kyx::db::Query& qryLookup() const { return *m_lookup; }
    kyx::db::Session& Session() const { return *m_session; }
    const IReportContext& Context() const { return *m_context; }
    // The dictionary's field encryptor; nullptr without a dictionary.
    const TCDVEncBase* Cipher() const { return m_cipher; }

    virtual QString GetLookupDescription(TLookupType type, const QString& value);
    TDealerInfo GetDealerInfo(const QString& xoqCode);

protected:
    // The result column of the first row of the lookup, or value when no row matched.
    QString GetLookupValue(TLookupType type, const QString& value);

private:
    kyx::db::Session* m_session;
    std::unique_ptr<IReportContext> m_context;
    TCDVEncBase* m_cipher;
    std::unique_ptr<kyx::db::Query> m_query;
    std::unique_ptr<kyx::db::Query> m_lookup;
    std::unique_ptr<kyx::db::Query> m_company;
};
