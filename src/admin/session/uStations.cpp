/*
 * Guards the station table by hanging its rules on the table's own events, so a post or delete
 * made through tblStation() meets them too. A post first names or checks the row, then asks a
 * separate query whether another row holds the same name or terminal id; a refusal is shown to the
 * clerk and thrown as TStationRefused. Scrolling locks the name of row 1. GetTerminalID writes
 * through the same post event, so the terminal id it fills in can be refused like a typed one.
 */
#include "admin/session/uStations.h"

#include "admin/options/OptionsRules.h"
#include "platform/db/DbError.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"
#include "platform/ui/DialogService.h"

#include <QCryptographicHash>

using kyx::db::DbError;

const QString TStationTable::NameTaken = QStringLiteral("A station with this name already exists.");
const QString TStationTable::TerminalTaken = QStringLiteral("A station with this terminal ID already exists.");
const QString TStationTable::FirstUndeletable = QStringLiteral("The title clerk station cannot be deleted.");

namespace
{
const QString IdField = QStringLiteral("IvStationIdCode");
const QString NameField = QStringLiteral("Name");
const QString TerminalField = QStringLiteral("IvTerminalId");
} // namespace

// Keeps the first 8 hexadecimal digits of a SHA-256 digest, that is its first 4 bytes, in
// capitals: a digest starting 3fa9c01b77 gives 3FA9C01B.
QString StationTerminalId(const QString& machineId)
{
    return QString::fromLatin1(QCryptographicHash::hash(machineId.toUtf8(), QCryptographicHash::Sha256).toHex().left(8))
        .toUpper();
}

TStationTable::TStationTable(kyx::db::Session* session, std::function<QString()> workstationId)
    : m_session(session), m_workstationId(std::move(workstationId)),
      m_table(std::make_unique<kyx::db::Table>(session, kyx::db::Session::dbCompany, QStringLiteral("STATIONS.DB"))),
      m_query(std::make_unique<kyx::db::Query>(session))
{
    m_query->SetDatabaseName(kyx::db::Session::dbCompany);
    m_query->SetSQL(QStringLiteral("select IvStationIdCode from stations where\nName = :Name or\nIvTerminalID = :TerminalID"));
    m_table->SetIndexFieldNames(IdField);
    // The hooks capture this, so they are tied to the object that owns the table.
    m_table->BeforePost = [this](kyx::db::Dataset&) { BeforePost(); };
    m_table->BeforeDelete = [this](kyx::db::Dataset&) { BeforeDelete(); };
    m_table->AfterScroll = [this](kyx::db::Dataset&) { AfterScroll(); };
}

// Defined here because the header only declares Table and Query, and unique_ptr needs the complete
// types to delete them.
TStationTable::~TStationTable() = default;

bool TStationTable::Taken(const QString& name, const QString& terminalId, qint64 self)
{
    m_query->Close();
    // The value not asked about is bound as NULL, which matches no row (an empty terminal id is no match).
    for (const auto& [param, value] : {std::pair{QStringLiteral("Name"), name}, std::pair{QStringLiteral("TerminalID"), terminalId}}) {
        if (value.isEmpty())
            m_query->ParamByName(param)->Clear();
        else
            m_query->ParamByName(param)->SetAsString(value);
    }
    m_query->Open();
    bool taken = false;
    for (m_query->First(); !m_query->Eof() && !taken; m_query->Next()) {
        const kyx::db::Field* id = m_query->FieldByName(IdField);
        // With self 3, a result of row 3 alone is not taken, while rows 3 and 7 are, because of 7.
        // A self of 0 or a row without a number makes any match count.
        taken = id->IsNull() || self <= 0 || id->Value().toLongLong() != self;
    }
    m_query->Close();
    return taken;
}

void TStationTable::CheckRow(kyx::db::Field* id, kyx::db::Field* name, kyx::db::Field* terminal)
{
    using namespace kyx::options;
    // A station added to an empty table becomes row 1.
    const bool first = m_table->State() == kyx::db::dsInsert && m_table->RecordCount() == 0;
    // A row without a number counts as 0 here, so the rule for row 1 passes it by.
    const int code = first ? 1 : id->IsNull() ? 0 : id->AsInteger();
    if (code == 1 && name->AsString().trimmed() != kThisStation) {
        MessageDlg(kFirstStationName, mtWarning, mbOK);
        // Row 1's name is read-only while it is current; putting the name back is the one write allowed.
        const bool readOnly = name->ReadOnly();
        name->SetReadOnly(false);
        name->SetValue(kThisStation);
        name->SetReadOnly(readOnly);
    }
    // The name is read from the field again, so a name just put back is the one judged.
    const QString problem = StationRowProblem(code, name->AsString(), terminal->AsString());
    if (problem.isEmpty())
        return;
    MessageDlg(problem, mtError, mbOK);
    throw TStationRefused(problem);
}

void TStationTable::BeforePost()
{
    kyx::db::Table& t = *m_table;
    kyx::db::Field* id = t.FieldByName(IdField);
    kyx::db::Field* nameField = t.FieldByName(NameField);
    // This comes before the row checks: a blank name reaching CheckRow on an empty table would
    // bring up the first-station warning.
    if (t.State() == kyx::db::dsInsert && nameField->AsString().trimmed().isEmpty() && t.RecordCount() == 0)
        nameField->SetValue(kyx::options::kThisStation);
    if (m_rowChecks && m_rowChecks())
        CheckRow(id, nameField, t.FieldByName(TerminalField));
    // A new row has no station number yet: any row found refuses it.
    const qint64 self = t.State() == kyx::db::dsInsert || id->IsNull() ? 0 : id->Value().toLongLong();
    // Read only now, since the default name or CheckRow may have changed the field.
    const QString name = t.FieldByName(NameField)->AsString();
    const QString terminal = t.FieldByName(TerminalField)->AsString();
    // Both lookups run before the loop starts, one after the other on the shared query. When both
    // values collide, only the name is reported.
    for (const auto& [text, taken] : {std::pair{NameTaken, Taken(name, {}, self)},
                                      std::pair{TerminalTaken, !terminal.isEmpty() && Taken({}, terminal, self)}}) {
        if (!taken)
            continue;
        MessageDlg(text, mtError, mbOK);
        throw TStationRefused(text);
    }
}

void TStationTable::BeforeDelete()
{
    if (m_table->FieldByName(IdField)->Value().toLongLong() == 1)
        throw DbError(DbError::Kind::General, FirstUndeletable);
}

bool TStationTable::DeleteCurrent()
{
    // BeforeDelete makes the same test, but only once Delete is called; testing here spares the
    // clerk a confirmation for a row that cannot go.
    if (m_table->FieldByName(IdField)->Value().toLongLong() == 1)
        throw DbError(DbError::Kind::General, FirstUndeletable);
    if (MessageDlg(QStringLiteral("Delete Record?"), mtConfirmation, mbOKCancel) != mrOk)
        return false;
    m_table->Delete();
    return true;
}

void TStationTable::AfterScroll()
{
    kyx::db::Field* id = m_table->FindField(IdField);
    // On an empty table the name stays writable, so that the first station can be given one.
    if (kyx::db::Field* name = m_table->FindField(NameField); name != nullptr && id != nullptr)
        name->SetReadOnly(!m_table->IsEmpty() && id->Value().toLongLong() == 1);
}

QString TStationTable::GetTerminalID()
{
    try {
        if (!m_table->Active())
            m_table->Open();
        // The table is ordered by station number, so the first row is the lowest one. This moves
        // the current row of the table that tblStation() hands out.
        m_table->First();
        kyx::db::Field* terminal = m_table->FieldByName(TerminalField);
        if (terminal->AsString().trimmed().isEmpty()) {
            // On an empty table this adds row 1, which is named "THIS STATION" as it is stored: a new
            // workstation has a usable terminal id from the first inventory order on.
            m_table->Edit();
            terminal->SetValue(m_workstationId ? m_workstationId().left(8) : QString());
            m_table->Post();
        }
        return terminal->AsString().trimmed();
    } catch (const std::exception&) {
        // A refused post would otherwise leave the half-filled row pending in the shared table.
        if (m_table->State() == kyx::db::dsEdit || m_table->State() == kyx::db::dsInsert)
            m_table->Cancel();
        return {};
    }
}
