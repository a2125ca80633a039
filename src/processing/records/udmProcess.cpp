/*
 * Builds the transaction module's datasets and its two validation engines, wires their events to
 * the module's handlers, and offers services on top of them: the host session, status and tag
 * texts, the control-number check and the list refresh. Construction goes from tables to queries
 * to engines, because the registration queries borrow the registration table's cipher.
 * Registration owner fields pass through that cipher, while the inquiry datasets name no
 * enciphered fields. Dictionary, shared data and host may each be null, and the code then does
 * without them.
 */
#include "processing/records/udmProcess.h"

#include "Lib/ddv/uDMDDV.h"
#include "Lib/dictionary/uDMDataDictionary.h"
#include "framework/cCompany.h"
#include "framework/cCustomKyxAppl.h"
#include "framework/cKyxTypes.h"
#include "platform/db/Field.h"
#include "platform/db/Session.h"
#include "processing/codec/DatasetFields.h"
#include "processing/host/ProcessContext.h"
#include "processing/host/uDMHost.h"

using namespace kyx;
using db::Session;

// Despite the name, these are just the enciphered owner fields, not every column of a table.
const QStringList& AllFields()
{
    return CDVOwnerEncryptFields();
}

// Case is ignored, so a column name matches however the table spells it.
bool IsEncipheredOwnerField(const QString& name)
{
    return AllFields().contains(name, Qt::CaseInsensitive);
}

// Pairs each stored field of the current row with its text, taking the edit text for enciphered
// owner fields and the plain text for the others. The field pointers belong to the dataset, whose
// fields are made anew at an open, so use the pairs before it is closed or reopened.
QList<std::pair<const db::Field*, QString>> ClearCanonicalTexts(db::Dataset& row)
{
    TDatasetFields fields(row);
    QList<std::pair<const db::Field*, QString>> texts;
    for (const db::Field* field : row.FieldList()) {
        if (field->Calculated())
            continue;
        const QString name = field->FieldName();
        texts.append({field, IsEncipheredOwnerField(name) ? fields.editText(name) : fields.text(name)});
    }
    return texts;
}

TdmProcess::TdmProcess(Session* session, TdmDataDictionary* dictionary, TdmDDV* sharedData, TCustomKYXApplication* app,
                       QObject* parent)
    : TdmdXoqProcess(QStringLiteral("dmProcess"), session, app, parent), m_dictionary(dictionary),
      m_sharedData(sharedData)
{
    CreateTables(session);
    // Must follow CreateTables: the registration queries read the cipher from tblRegT, which would
    // still be null.
    CreateQueries(session);
    SetUpEngines();
    if (m_sharedData != nullptr)
        m_sharedData->FixDataModule(this);
    KeepFeesInSynch = false;
    FCheckingControl = false;
    FCheckingOwnerName = false;
    NameString = [](db::Dataset& d) { return GetNameString(d); };
    // A new row's first status and deal-kind columns come from its deal type.
    GetDealInfo = [](db::Dataset& d) { ::GetDealInfo(d); };
    // The company is looked up at each call, not captured here, so a company chosen later is
    // picked up; without one the code is empty.
    CompanyDMVCode = [app] {
        TCompany* company = kyx::processing::company(app);
        return company != nullptr ? company->DMVCode() : QString();
    };
    LoadSilentCodes();
}

QString TdmProcess::HostCode() const
{
    return kyx::processing::hostCode(Application(), Host.Get());
}

// True only when a host module is present and the session start answers vtSuccess; a missing host
// counts as a failure, not an error. CloseHostSession is the counterpart and does nothing without
// a host.
bool TdmProcess::OpenHostSession() const
{
    TdmHost* host = Host.Get();
    return host != nullptr && host->InitCommSession(HostCode(), smOriginateAttended) == vtSuccess;
}

void TdmProcess::CloseHostSession() const
{
    if (TdmHost* host = Host.Get())
        host->CloseCommSession();
}

TdmProcess::~TdmProcess()
{
    // Closed here, while the module is still whole, because their event handlers capture this
    // module.
    for (db::Dataset* d : {static_cast<db::Dataset*>(tblRegT.get()), static_cast<db::Dataset*>(tblInq.get()),
                           static_cast<db::Dataset*>(qryRegtList.get()), static_cast<db::Dataset*>(qryInqList.get())})
        d->Close();
    // The module does not own the shared data, which may live on; emptying the hook keeps it from
    // calling into a module that is gone.
    if (m_sharedData != nullptr)
        m_sharedData->IsInTransitAndOutOfCountry = nullptr;
}

void TdmProcess::CreateTables(Session* session)
{
    tblRegT = ValidatedTable(session, QStringLiteral("Regt.DB"));
    tblRegT->SetName(QStringLiteral("tblRegT"));
    WireRegistrationTable(*tblRegT);
    tblRegtPg = ValidatedTable(session, QStringLiteral("RegtPg.db"));
    tblRegtPg->SetName(QStringLiteral("tblRegtPg"));
    tblInq = ValidatedTable(session, QStringLiteral("Inquiry.db"));
    // Replaces the owner field list that ValidatedTable has just set: inquiry rows are read and
    // written without the cipher.
    tblInq->SetEncryptFields({});
    tblInq->SetName(QStringLiteral("tblInq"));
    tblInq->BeforePost = [this](db::Dataset& d) { tblInqBeforePost(d); };
    tblRegtComm = PostedTable(session, QStringLiteral("RegtComm.db"));
    tblInqArc = PostedTable(session, QStringLiteral("InquiryArch.db"));
    // A second, plain table over the same Inquiry.db, with its own position; it has neither
    // tblInq's before-post handler nor the post announcement.
    tblDLDV = std::make_unique<db::Table>(session, Session::dbCompany, QStringLiteral("Inquiry.db"));
    tblMake = std::make_unique<db::Table>(session, Session::dbTbls, QStringLiteral("Make.db"));
    tblBody = std::make_unique<db::Table>(session, Session::dbTbls, QStringLiteral("Body.db"));
    for (db::Dataset* d : {static_cast<db::Dataset*>(tblRegT.get()), static_cast<db::Dataset*>(tblRegtPg.get()),
                           static_cast<db::Dataset*>(tblRegtComm.get()), static_cast<db::Dataset*>(tblInq.get()),
                           static_cast<db::Dataset*>(tblInqArc.get()), static_cast<db::Dataset*>(tblDLDV.get()),
                           static_cast<db::Dataset*>(tblMake.get()), static_cast<db::Dataset*>(tblBody.get())})
        AddDataset(d);
}

// A company table whose enciphered fields go through the dictionary's cipher; every post is announced.
std::unique_ptr<TCDVTable> TdmProcess::ValidatedTable(Session* session, const QString& table)
{
    // Without a dictionary the tables get a null cipher, though the field list is still set.
    TCDVEncBase* encryptor = m_dictionary != nullptr ? m_dictionary->cebDMD : nullptr;
    auto t = std::make_unique<TCDVTable>(session, Session::dbCompany, table);
    t->SetEncryptFields(AllFields());
    t->SetEncBase(encryptor);
    t->AfterPost = [this](db::Dataset& d) { DBIPostChanges(d); };
    return t;
}

// A plain company table; every post is announced.
std::unique_ptr<db::Table> TdmProcess::PostedTable(Session* session, const QString& table)
{
    auto t = std::make_unique<db::Table>(session, Session::dbCompany, table);
    t->AfterPost = [this](db::Dataset& d) { DBIPostChanges(d); };
    return t;
}

// The registration table's events and its calculated fields.
void TdmProcess::WireRegistrationTable(TCDVTable& table)
{
    table.BeforePost = [this](db::Dataset& d) { tblRegtBeforePost(d); };
    table.OnCalcFields = [this](db::Dataset& d) { tblRegTCalcFields(d); };
    // The fields are made anew at every open; their edit masks with them (every ZIP field's).
    table.AfterOpen = [](db::Dataset& d) { TdmDDV::FixDynamicFieldDefs(d); };
    // Calculated columns are not stored; tblRegTCalcFields supplies their values.
    table.AddCalcField(QStringLiteral("cGrandTotal"), db::ftCurrency);
    table.AddCalcField(QStringLiteral("cNetPrice"), db::ftCurrency);
    for (const char* name : {"Own2MID", "Own1MID", "Lessee1MID", "Lessee2MID"})
        table.AddCalcField(QString::fromLatin1(name), db::ftString, 4);
    for (const char* name : {"Own1POA", "Own2POA", "Lesse1POA", "Lesse2POA"})
        table.AddCalcField(QString::fromLatin1(name), db::ftString, 10);
}

void TdmProcess::CreateQueries(Session* session)
{
    // One filter handler serves the registration queries and the inquiry list alike, so
    // qryRegtListFilterRecord must cope with rows of both kinds.
    auto filter = [this](db::Dataset& d, bool& accept) { qryRegtListFilterRecord(d, accept); };
    // The lambda captures locals by reference, so it may be used only inside this function; the
    // queries keep their own copy of the filter.
    auto validated = [&](const QString& name) {
        auto q = std::make_unique<TCDVQuery>(session, Session::dbCompany, QStringLiteral("select * from \"Regt.db\""));
        q->SetName(name);
        q->SetCachedUpdates(true);
        q->SetRequestLive(true);
        q->SetEncryptFields(AllFields());
        q->SetEncBase(tblRegT->EncBase());
        q->OnFilterRecord = filter;
        return q;
    };
    qryRegtList = validated(QStringLiteral("qryRegtList"));
    qryRegT = validated(QStringLiteral("qryRegT"));
    qryInqList = std::make_unique<db::Query>(session, Session::dbCompany, QStringLiteral("select * from Inquiry.DB"));
    qryInqList->SetName(QStringLiteral("qryInqList"));
    qryInqList->SetCachedUpdates(true);
    qryInqList->OnFilterRecord = filter;
    qryDefault = std::make_unique<db::Query>(session, Session::dbCompany,
                                             QStringLiteral("SELECT * FROM DEFAULTS WHERE DefaultName = :Name"));
    qryDefaultList = std::make_unique<db::Query>(
        session, Session::dbCompany, QStringLiteral("SELECT DefaultName, ID FROM DEFAULTS Order BY DefaultName"));
    // Has no SQL yet: the look-ups share this query on the data folder and give it their own text
    // for each run.
    BaseQuery = std::make_unique<db::Query>(session, Session::dbData);
    for (db::Dataset* d : {static_cast<db::Dataset*>(qryRegtList.get()), static_cast<db::Dataset*>(qryInqList.get()),
                           static_cast<db::Dataset*>(qryRegT.get()), static_cast<db::Dataset*>(qryDefault.get()),
                           static_cast<db::Dataset*>(qryDefaultList.get()), static_cast<db::Dataset*>(BaseQuery.get()),
                           static_cast<db::Dataset*>(&qryRegtCtrlNumber()),
                           static_cast<db::Dataset*>(&qryInqCtrlNumber())})
        AddDataset(d);
}

void TdmProcess::SetUpEngines()
{
    // Both engines get the same switches and differ here only in their hint set. They receive
    // pointers into the shared data, not copies, so it must outlive them; without it they have
    // neither scheme nor combo lists.
    auto setUp = [ddv = m_sharedData](TCDV& engine, const QString& hints) {
        if (ddv != nullptr) {
            engine.SetCDVScheme(&ddv->CDVScheme);
            engine.SetComboList(&ddv->CDVComboItems);
        }
        engine.SetValidateOnActive(true);
        engine.SetReadOnly(false);
        engine.SetSilentMode(false);
        engine.SetUIMode(false);
        engine.SetHintSet(hints);
        engine.SetActivityReport(false);
        engine.SetOverrideVIN(false);
        engine.SetOverrideZIP(true);
    };
    setUp(m_ddvRegT, QStringLiteral("frmRegtEntry HINTS"));
    setUp(m_ddvInq, QStringLiteral("frmInquEntry HINTS"));
    m_ddvRegT.setObjectName(QStringLiteral("ddvRegT"));
    m_ddvInq.setObjectName(QStringLiteral("ddvInq"));
    // The data set passed in serves only as a null check; the report itself works on the module's
    // own table.
    m_ddvRegT.OnRecordValidationReport = [this](TCDV* engine, ICDVDataSet* ds, int fails) {
        if (ds != nullptr)
            RegtValidationReport(*tblRegT, fails, engine);
    };
    m_ddvInq.OnRecordValidationReport = [this](TCDV*, ICDVDataSet* ds, int fails) {
        if (ds != nullptr)
            InqValidationReport(*tblInq, fails);
    };
    m_ddvRegT.OnMapTranslate = [this](TCDV*, const QString& map, QString& value) {
        value = RegTMapTranslate(map, value);
    };
    WireExplosions();
}

// Bound once: a table that cannot be opened is logged by the engine then, as any later failure to open it is
// reported to whoever opens it.
TCDV& TdmProcess::BoundEngine(TCDV& engine, TCDVTable& table)
{
    // Only the first call binds: a later call with a different table returns the engine still
    // bound to the first one.
    if (engine.Table() == nullptr)
        engine.SetTable(table.CDVDataSet());
    return engine;
}

// ---- services ----

QString TdmProcess::GetTransactionStatusString(const QString& Status)
{
    // An empty status is told apart from an unrecognised letter, which ends as "Unknown" below.
    if (Status.isEmpty())
        return QStringLiteral("Undetermined");
    // The texts lists and reports show; the reserved letter V has none.
    static constexpr TTransStatus shown[] = {IS_EPENDING, IS_ENTRY, IS_RENTRY, IS_IPEND, IS_RPEND,
                                             IS_PEND,     IS_READY, IS_COMPLETE, IS_BACKOUT};
    for (const TTransStatus& s : shown) {
        // Only the first character is compared, with case significant; any further characters are
        // ignored.
        if (s.Letter == Status[0])
            return s.TextString();
    }
    return QStringLiteral("Unknown");
}

QString TdmProcess::GetTagCodeString(const QString& TagCode) const
{
    if (m_sharedData == nullptr)
        return {};
    return m_sharedData->CDVComboItems.GetDescription(QStringLiteral("TRANSTYPES"), TagCode);
}

bool TdmProcess::ControlExists(const QString& aControl)
{
    // An empty control is answered without running the query.
    if (aControl.isEmpty())
        return false;
    // Over the registrations and the processed ones: a control number is unique over both.
    db::Query& query = qryRegtCtrlNumber();
    // Closed before the parameter changes so that Open runs with the new value; this also clears a
    // result left open when an earlier call threw.
    query.Close();
    query.ParamByName(QStringLiteral("Control"))->SetAsString(aControl);
    query.Open();
    const bool found = !query.IsEmpty();
    query.Close();
    return found;
}

// Reopens the list to read fresh rows and, given a control, moves to it. The answer is false for a
// null dataset or a control that was not found, and true when no control was asked for.
bool TdmProcess::qryListRefresh(db::Dataset* aDataSet, const QString& aControl, bool isWID)
{
    if (aDataSet == nullptr)
        return false;
    aDataSet->DisableControls();
    bool result = true;
    try {
        const QString key = isWID ? QStringLiteral("Certificate") : RegtControlFldName;
        // Read before the close and set again after the open, so the clerk's filter survives the
        // refresh.
        const bool filtered = aDataSet->Filtered();
        aDataSet->Close();
        aDataSet->Open();
        aDataSet->SetFiltered(filtered);
        // One routine serves both kinds of list: a dataset lacking the chosen key field is
        // searched by InqControlFldName instead. This also applies to isWID when there is no
        // Certificate column.
        if (!aControl.isEmpty())
            result = aDataSet->Locate(aDataSet->FindField(key) != nullptr ? key : InqControlFldName, aControl);
    } catch (...) {
        // Controls are switched back on before the exception goes on; otherwise the attached views
        // would stay frozen after a failed open.
        aDataSet->EnableControls();
        throw;
    }
    aDataSet->EnableControls();
    return result;
}
