#include "processing/records/udmdXoqProcess.h"

#include "framework/cCustomKyxAppl.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbError.h"
#include "platform/db/Session.h"
#include "platform/db/Transaction.h"
#include "platform/db/WorkstationLocks.h"

#include <QRandomGenerator>
#include <QtDebug>

using namespace kyx;

namespace
{

constexpr int MaxTries = 50;    // candidates tried before giving up
constexpr int PostRetries = 5;  // draws again when another workstation took the id meanwhile
constexpr int ReferenceDigits = 8;

const QString kIdField = QStringLiteral("Id");

} // namespace

TdmdXoqProcess::TdmdXoqProcess(const QString& name, db::Session* session, TCustomKYXApplication* app,
                               QObject* parent)
    : TDataModule(name, parent), m_session(session), m_application(app),
      m_qryRegtCtrlNumber(std::make_unique<db::Query>(session, db::Session::dbCompany)),
      m_qryInqCtrlNumber(std::make_unique<db::Query>(session, db::Session::dbCompany))
{
    fMaxReg = fMaxDefault = fMaxInq = -1;
    // A control number is unique over the registrations and the processed ones.
    m_qryRegtCtrlNumber->SetSQL(QStringLiteral("select Control from Regt where Control = :Control "
                                               "union select Control from RegtPg where Control = :Control"));
    m_qryInqCtrlNumber->SetSQL(QStringLiteral("select Reference from Inquiry where Reference = :Reference"));
    m_random = [](quint32 bound) { return QRandomGenerator::global()->bounded(bound); };
}

TdmdXoqProcess::~TdmdXoqProcess() = default;

db::Session& TdmdXoqProcess::DbSession() const
{
    if (m_session != nullptr)
        return *m_session;
    throw db::DbError(db::DbError::Kind::InvalidOperation, QStringLiteral("No databases are open."));
}

int TdmdXoqProcess::MaxId(const QString& sql) const
{
    const QVariant value = DbSession().SelectValue(sql, {}, db::Session::dbCompany);
    return value.isNull() ? 0 : value.toInt();
}

void TdmdXoqProcess::LogError(const QString& message) const
{
    if (m_application != nullptr)
        m_application->LogError(message, Name());
    else
        qWarning().noquote() << message;
}

// ---- ids ----

bool TdmdXoqProcess::idTaken(const QString& table, int id) const
{
    const QVariant found = DbSession().SelectValue(QStringLiteral("select id from %1 where id = :Id").arg(table),
                                                   {QVariant(id)}, db::Session::dbCompany);
    return !found.isNull();
}

bool TdmdXoqProcess::SkipDupId(const QString& aMainTable, const QString& aArchTable, int& MaxId)
{
    for (int round = 0; round < MaxTries; ++round) {
        if (!idTaken(aMainTable, MaxId) && !idTaken(aArchTable, MaxId))
            return true;
        ++MaxId;
    }
    LogError(QStringLiteral("Unable to retrieve Next ID number for %1").arg(aMainTable + QStringLiteral(": ") +
                                                                         QString::number(MaxId)));
    return false;
}

void TdmdXoqProcess::followCompany()
{
    const QString folder = DbSession().Folder(db::Session::dbCompany);
    if (folder == m_countedFolder)
        return;
    // Another company's ids say nothing about this one's.
    m_countedFolder = folder;
    fMaxReg = fMaxDefault = fMaxInq = -1;
}

int TdmdXoqProcess::nextId(int& counter, const QString& table, const QString& archive)
{
    followCompany();
    if (counter < 0)
        counter = std::max(MaxId(QStringLiteral("select max(id) from %1").arg(table)),
                           MaxId(QStringLiteral("select max(id) from %1").arg(archive)));
    if (counter < 1)
        counter = 0;
    ++counter;
    int candidate = counter;
    if (!SkipDupId(table, archive, candidate))
        throw TNumberingError(
            QStringLiteral("No free number was found for a new row of %1 (the last one tried was %2).")
                .arg(table)
                .arg(candidate));
    return candidate;
}

int TdmdXoqProcess::NextReg()
{
    return nextId(fMaxReg, kRegtTable, kRegtPgTable);
}

int TdmdXoqProcess::NextInq()
{
    return nextId(fMaxInq, kInquiryTable, kInquiryArchTable);
}

int TdmdXoqProcess::NextStagedReg()
{
    if (DbSession().InTransaction())
        db::LockDraw(DbSession(), db::Session::dbCompany, kRegtImportTable);
    int highest = 0;
    for (const QString& table : {kRegtTable, kRegtPgTable, kRegtImportTable})
        highest = std::max(highest, MaxId(QStringLiteral("select max(id) from %1").arg(table)));
    return highest + 1;
}

int TdmdXoqProcess::NextDefault()
{
    followCompany();
    // Inside the saving transaction the read and the template's insert run one workstation at a time: on the
    // server two workstations would otherwise read the same highest id and save two templates under it.
    if (DbSession().InTransaction())
        db::LockDraw(DbSession(), db::Session::dbCompany, kDefaultsTable);
    // Read at every call: another workstation of the company may have saved a template since.
    fMaxDefault = std::max(fMaxDefault, MaxId(QStringLiteral("select max(id) from %1").arg(kDefaultsTable)));
    if (fMaxDefault < 1)
        fMaxDefault = 0;
    return ++fMaxDefault;
}

// ---- references ----

QString TdmdXoqProcess::GetRandomInq()
{
    QString reference;
    reference.reserve(ReferenceDigits);
    for (int i = 0; i < ReferenceDigits; ++i)
        reference += QChar(u'0' + char16_t(m_random(9))); // 0 to 8: the host's references never hold a 9
    return reference;
}

bool TdmdXoqProcess::referenceTaken(const QString& table, const QString& reference) const
{
    const QVariant found =
        DbSession().SelectValue(QStringLiteral("select Reference from %1 where Reference = :Reference").arg(table),
                                {QVariant(reference)}, db::Session::dbCompany);
    return !found.isNull();
}

bool TdmdXoqProcess::SkipDupRefNo(const QString& aMainTable, const QString& aArchTable, QString& aRefNo)
{
    for (int round = 0; round < MaxTries; ++round) {
        if (!referenceTaken(aMainTable, aRefNo) && !referenceTaken(aArchTable, aRefNo))
            return true;
        aRefNo = GetRandomInq();
    }
    LogError(QStringLiteral("Unable to retrieve Next Reference number for %1").arg(aMainTable + QStringLiteral(": ") +
                                                                                aRefNo));
    return false;
}

QString TdmdXoqProcess::NextRandomInq()
{
    QString reference = GetRandomInq();
    if (!SkipDupRefNo(kInquiryTable, kInquiryArchTable, reference))
        throw TNumberingError(QStringLiteral("No free inquiry reference was found."));
    return reference;
}

// ---- posting a numbered row ----

void TdmdXoqProcess::postNew(db::Dataset* dataset, const QString& table, const QString& archive,
                             const std::function<int()>& next, const QString& context)
{
    if (dataset == nullptr)
        return;
    for (int attempt = 0;; ++attempt) {
        db::Transaction tx(dataset->GetSession(), context);
        // On the server the check and the insert run one workstation at a time, as under the files' write lock.
        db::LockDraw(dataset->GetSession(), db::Session::dbCompany, table);
        // Under the lock the highest stored id is final: the counter starts from it again, so that the ids
        // another workstation posted since this one last drew are not stepped over one by one (after 50 of them
        // no number would be found at all).
        if (table == kRegtTable)
            fMaxReg = -1;
        else if (table == kInquiryTable)
            fMaxInq = -1;
        db::Field* id = dataset->FindField(kIdField);
        const bool drawn = id != nullptr && !id->IsNull();
        if (drawn && (idTaken(table, id->AsInteger()) || idTaken(archive, id->AsInteger())))
            id->SetAsInteger(next()); // taken by another workstation since it was drawn
        try {
            dataset->Post();
            tx.Commit();
            return;
        } catch (const db::KeyViolationError&) {
            // Back to before the insert first: the server takes no further statement in a transaction a failed
            // one broke.
            tx.Rollback();
            const bool idGone = id != nullptr && !id->IsNull() &&
                                (idTaken(table, id->AsInteger()) || idTaken(archive, id->AsInteger()));
            if (!idGone || attempt + 1 >= PostRetries)
                throw;
        }
        id->SetAsInteger(next());
    }
}

void TdmdXoqProcess::PostNewReg()
{
    postNew(RegTable(), kRegtTable, kRegtPgTable, [this] { return NextReg(); }, QStringLiteral("Registration"));
}

void TdmdXoqProcess::PostNewReg(db::Dataset& registration)
{
    postNew(&registration, kRegtTable, kRegtPgTable, [this] { return NextReg(); }, QStringLiteral("Registration"));
}

void TdmdXoqProcess::PostNewInq()
{
    postNew(InqTable(), kInquiryTable, kInquiryArchTable, [this] { return NextInq(); }, QStringLiteral("Inquiry"));
}

// ---- renaming ----

bool TdmdXoqProcess::changeKey(db::Query& query, const QString& param, db::Dataset* table, const QString& field,
                               const QString& value)
{
    if (table == nullptr)
        return false;
    query.Close();
    query.ParamByName(param)->SetAsString(value);
    query.Open();
    const bool taken = !query.IsEmpty();
    query.Close();
    if (!taken) {
        if (table->State() != db::dsEdit && table->State() != db::dsInsert)
            table->Edit();
        table->FieldByName(field)->SetAsString(value);
    }
    return table->FieldByName(field)->AsString() == value;
}

bool TdmdXoqProcess::ChangeRegtCtrlNumber(const QString& NewControlNumber)
{
    return changeKey(*m_qryRegtCtrlNumber, QStringLiteral("Control"), RegTable(), QStringLiteral("Control"),
                     NewControlNumber);
}

bool TdmdXoqProcess::ChangeInqCtrlNumber(const QString& NewControlNumber)
{
    return changeKey(*m_qryInqCtrlNumber, QStringLiteral("Reference"), InqTable(), QStringLiteral("Reference"),
                     NewControlNumber);
}
