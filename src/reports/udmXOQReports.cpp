/*
 * Holds the database side shared by the reports: one query for report data, one for look-ups and
 * one for the company record, all on the caller's session. A look-up kind is translated by a
 * constant table into database, table and columns, from which one general SQL statement is built
 * and its values bound. The look-up and company queries are reused, so each call closes the
 * previous result, binds, opens, copies the values out and closes again. They are therefore not
 * meant for nested or simultaneous use.
 */
#include "reports/udmXOQReports.h"

#include "Lib/encryption/CDVValidatedDataSet.h"
#include "Lib/dictionary/uDMDataDictionary.h"
#include "platform/db/Query.h"
#include "platform/db/Session.h"

namespace
{

// Filled by position in the table below, so the order of the fields is part of its meaning; a new
// field belongs at the end, with a default.
struct LookupSpec {
    const char* database; // "TBLS" or "DATA"
    const char* table;
    const char* keyField;
    // Goes together with filterValue: either both are set or both are null.
    const char* filterField; // nullptr: no filter
    const char* filterValue;
    const char* resultField;
    // Decides what an unknown value gives: false returns the value itself, true returns an empty
    // text.
    bool emptyWhenMissing = false;
};

// A code's description in the shared LOOKUP table, the table name telling one list from another.
constexpr LookupSpec ReportLookupOf(const char* tableName, const char* key = "CODE",
                                    const char* result = "DESCRIPTION")
{
    // Key and result can be swapped to search the other way: ltCountyCode looks for a DESCRIPTION
    // and returns its CODE.
    return LookupSpec{"TBLS", "LOOKUP", key, "TABLENAME", tableName, result};
}

struct ReportLookupRow {
    TLookupType type;
    LookupSpec spec;
};

// Where each kind of look-up finds its value; a kind not listed (sex, model, transaction and deal type) has none.
constexpr ReportLookupRow kReportLookups[] = {
    {ltVehCond, ReportLookupOf("VEHCONDITION")},
    {ltOrg, ReportLookupOf("ORGCODE")},
    {ltEFF, LookupSpec{"TBLS", "LOOKUP", "TABLENAME", nullptr, nullptr, "CODE"}},
    {ltCounty, LookupSpec{"TBLS", "ZIPCODES", "ZipCode", nullptr, nullptr, "County", true}},
    {ltInsCo, LookupSpec{"DATA", "INSCO", "CODE", nullptr, nullptr, "NAME"}},
    {ltOwnType, ReportLookupOf("OWNTYPE")},
    {ltPlateTagCode, ReportLookupOf("PLATETAGCODE")},
    {ltPlateType, ReportLookupOf("PLATETYPE")},
    {ltState, ReportLookupOf("STATECODE")},
    {ltVehAxle, ReportLookupOf("VEHAXLE")},
    {ltVehBody, LookupSpec{"TBLS", "BODY", "PABODYCODE", nullptr, nullptr, "PABODYDESC"}},
    {ltVehBrand, ReportLookupOf("VEHBRAND")},
    {ltbrand, ReportLookupOf("VEHBRAND")},
    {ltVehColor, ReportLookupOf("VEHCOLOR")},
    {ltVehFuel, ReportLookupOf("FUELTYPE")},
    {ltVehMake, LookupSpec{"TBLS", "MAKE", "DMVMAKECODE", nullptr, nullptr, "FULLNAME"}},
    {ltVehOdom, ReportLookupOf("ODOMBR")},
    {ltVehStatus, ReportLookupOf("VEHSTATUS")},
    {ltVehTrnType, ReportLookupOf("TRANSTYPE")},
    {ltVehType, ReportLookupOf("VEHTYPE")},
    {ltLienELT, LookupSpec{"DATA", "Lien", "LIENCODE", nullptr, nullptr, "ELTInd"}},
    {ltCountyCode, ReportLookupOf("COUNTY", "DESCRIPTION", "CODE")},
    {ltDisable, ReportLookupOf("DISABLEDCODE")},
    {ltTaxReason, ReportLookupOf("TAXEXEMPT")},
    {ltCorrection, ReportLookupOf("CTTYPE")},
    {ltDuplicateTitle, ReportLookupOf("DUPLICATEREASON")},
};

// Searches from the top, so the first row wins if a kind were listed twice. No result means that
// the kind has no look-up, which is different from a value that is not found.
std::optional<LookupSpec> SpecOf(TLookupType type)
{
    for (const ReportLookupRow& row : kReportLookups)
        if (row.type == type)
            return row.spec;
    return std::nullopt;
}

} // namespace

// A null context is replaced by the application's own, and without a dictionary the cipher is
// null. Session and cipher are held as plain pointers, so both must outlive this object.
TdmXOQReports::TdmXOQReports(const QString& name, kyx::db::Session* session, std::unique_ptr<IReportContext> context,
                             const TdmDataDictionary* dictionary, QObject* parent)
    : TDataModule(name, parent), m_session(session),
      m_context(context ? std::move(context) : MakeApplicationReportContext(nullptr)),
      m_cipher(dictionary != nullptr ? dictionary->cebDMD : nullptr)
{
    using kyx::db::Session;
    // The owner columns are stored enciphered; the reports print them deciphered.
    auto query = std::make_unique<TCDVQuery>(m_session, Session::dbCompany);
    // The list of enciphered columns and the cipher are set while the object is still held as a
    // TCDVQuery, before m_query takes ownership.
    query->SetEncryptFields(CDVOwnerEncryptFields());
    query->SetEncBase(m_cipher);
    m_query = std::move(query);
    m_query->SetName(QStringLiteral("Query"));
    m_lookup = std::make_unique<kyx::db::Query>(m_session, Session::dbTbls);
    m_lookup->SetName(QStringLiteral("qryLookup"));
    // The statement is fixed here; GetDealerInfo only changes the parameter and reopens the query.
    m_company = std::make_unique<kyx::db::Query>(m_session, Session::dbData,
                                                 QStringLiteral("select * from Company where XoqCode = :XoqCode"));
    m_company->SetName(QStringLiteral("qryCompany"));
}

TdmXOQReports::~TdmXOQReports() = default;

QString TdmXOQReports::GetLookupDescription(TLookupType type, const QString& value)
{
    // The overridable way in: TdmReports diverts the brand kinds at this point, whereas a direct
    // call of GetLookupValue uses their VEHBRAND rows.
    return GetLookupValue(type, value);
}

QString TdmXOQReports::GetLookupValue(TLookupType type, const QString& value)
{
    const std::optional<LookupSpec> spec = SpecOf(type);
    // A kind without a row gives an empty text and runs no query, whereas an unknown code of a
    // listed kind normally gives the code back.
    if (!spec)
        return {};
    // Table and column names are this table's constants; the value and the filter are bound.
    QString sql = QStringLiteral("select %1 from \":%2:%3\" where %4 = :Value")
                      .arg(QLatin1String(spec->resultField), QLatin1String(spec->database), QLatin1String(spec->table),
                           QLatin1String(spec->keyField));
    // For ltState the full condition is "where CODE = :Value and TABLENAME = :Filter", with
    // STATECODE as the filter. Without it, equal codes of other lists in LOOKUP would match as
    // well.
    if (spec->filterField)
        sql += QStringLiteral(" and %1 = :Filter").arg(QLatin1String(spec->filterField));
    kyx::db::Query& q = qryLookup();
    q.Close();
    q.SetSQL(sql);
    q.ParamByName(QStringLiteral("Value"))->SetAsString(value);
    // The parameter exists only if the filter was added above, so both tests must stay the same.
    if (spec->filterField)
        q.ParamByName(QStringLiteral("Filter"))->SetAsString(QLatin1String(spec->filterValue));
    q.Open();
    const bool found = !q.IsEmpty();
    // A code unknown to the table is printed as it stands, so the paper still shows something.
    // ltCounty is the exception: there the value is a ZIP code, which must not appear as a county
    // name. If several rows match, the first one counts.
    const QString result = found ? q.Fields(0)->AsString() : (spec->emptyWhenMissing ? QString() : value);
    q.Close();
    return result;
}

TDealerInfo TdmXOQReports::GetDealerInfo(const QString& xoqCode)
{
    TDealerInfo info;
    // Closed before the new code is bound, so that the next opening runs the statement with that
    // code.
    m_company->Close();
    m_company->ParamByName(QStringLiteral("XoqCode"))->SetAsString(xoqCode);
    m_company->Open();
    // An unknown company code raises no error; the caller gets a TDealerInfo as constructed, with
    // no field filled in.
    if (!m_company->IsEmpty()) {
        auto text = [&](const char* field) { return m_company->FieldByName(QLatin1String(field))->AsString(); };
        info.Name = text("Name1");
        info.Address = text("Address1");
        info.City = text("City");
        info.State = text("State");
        info.Zip = text("ZIP");
        info.Phone = text("Phone");
        // This field and UserName come from columns with different names, so a search for the
        // field name will not find the column.
        info.CMF = text("XOQCode");
        info.UserName = text("CompL2");
        info.DMVCode = text("DMVCode");
    }
    // Everything was copied into info beforehand, so the result does not depend on the query
    // staying open.
    m_company->Close();
    return info;
}
