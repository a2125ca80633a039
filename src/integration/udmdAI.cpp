/*
 * Keeps the accounting interface settings, the posting template tables and their version stamps in
 * the company database. Opening a table makes it from the data dictionary when it is missing,
 * seeds the definitions from a CSV file and stamps it unless it needs no stamp. Appended and
 * updated values first get the program's own defaults and are then converted, passwords
 * enciphered, to what the column stores; reading gives whole tables back as rows known by their
 * rowid. Template rows refer to definitions by sequence number, which the in-use test and the
 * description look-ups depend on. The stamp sits in a row of the stamped table itself, so stamping
 * can add a row.
 */
#include "integration/udmdAI.h"

#include "integration/AccountingTables.h"

#include "Lib/dictionary/DDCsv.h"
#include "Lib/dictionary/DDDictionary.h"
#include "Lib/dictionary/DDImport.h"
#include "Lib/encryption/CDVEncBase.h"
#include "platform/db/DbError.h"
#include "platform/db/FieldValue.h"
#include "platform/db/Schema.h"
#include "platform/db/Session.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "platform/db/WorkstationLocks.h"

#include <QFileInfo>
#include <stdexcept>

using kyx::db::FieldDef;
using kyx::db::FieldDefList;

const QString TdmdAI::AdpAcctgIntrfc = QStringLiteral("AdpAcctgIntrfc");
const QString TdmdAI::RrAcctgIntrfc = QStringLiteral("RrAcctgIntrfc");
const QString TdmdAI::AIPostTmpltDef = QStringLiteral("AIPostTmpltDef");
const QString TdmdAI::AIPostTmpltHdr = QStringLiteral("AIPostTmpltHdr");
const QString TdmdAI::AIPostTmpltDtl = QStringLiteral("AIPostTmpltDtl");
const QString TdmdAI::AIPostStatus = QStringLiteral("AIPostStatus");

namespace
{
bool Same(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The pointer leads into the list passed in, so a caller has to keep that list in a variable for
// as long as it uses the result.
const FieldDef* FindColumn(const FieldDefList& columns, const QString& name)
{
    for (const FieldDef& def : columns)
        if (Same(def.Name, name))
            return &def;
    return nullptr;
}
} // namespace

// A column the row does not have gives the same invalid value as a stored null, so callers that
// convert to a number read 0 in both cases.
QVariant TAIRow::Value(const QString& column) const
{
    for (int i = 0; i < Columns.size(); ++i)
        if (Same(Columns.at(i), column))
            return Values.value(i);
    return {};
}

TdmdAI::TdmdAI(TAIEnvironment env) : m_env(std::move(env))
{
    // The test reads m_env because env has already been moved from by the time the body runs.
    if (!m_env.Session)
        throw std::invalid_argument("the accounting tables need a database session");
}

// AIPostStatus is the one table without a stamp: opening it adds no row, and new rows in it get no
// company code.
bool TdmdAI::Stamped(const QString& table)
{
    return !Same(table, AIPostStatus);
}

// For other interfaces the name is empty, which GetEnabled and GetOvernightPosting take as "no
// table" and answer with false.
QString TdmdAI::InterfaceTable() const
{
    switch (Interface()) {
    case aiADP:
        return AdpAcctgIntrfc;
    case aiRR:
        return RrAcctgIntrfc;
    default:
        return {};
    }
}

void TdmdAI::Log(const QString& line) const
{
    if (m_env.Log)
        m_env.Log(ltDaily, mtInformation, line);
}

void TdmdAI::LogError(const QString& line) const
{
    if (m_env.Log)
        m_env.Log(ltError, mtError, line);
}

bool TdmdAI::TableExists(const QString& table) const
{
    return Session().TableExists(m_env.Database, table);
}

// Both failures throw; OpenTables catches and logs them, while a direct caller of Open receives
// them.
void TdmdAI::CreateTable(const QString& table)
{
    if (!m_env.Dictionary)
        throw std::runtime_error("the accounting table cannot be made: no data dictionary");
    const TDDTableLayout layout = m_env.Dictionary->Layout(table, QString());
    if (layout.IsEmpty())
        throw std::runtime_error(QStringLiteral("the data dictionary has no table %1").arg(table).toStdString());
    kyx::db::CreateTable(Session(), m_env.Database, table, layout.Fields, layout.Indexes);
}

void TdmdAI::Open(const QString& table)
{
    if (!TableExists(table))
        CreateTable(table);
    if (!Stamped(table))
        return;
    // This is read after a missing table has been made, so a table created just now counts as
    // empty and is seeded as well.
    const bool empty = Rows(table).isEmpty();
    // The dictionary makes the company's tables at start, so an empty definitions table is one never seeded.
    if (Same(table, AIPostTmpltDef)) {
        if (!empty)
            SetFileVersion(table);
        else if (PopulatePostingTemplateDef() > 0)
            SetFileVersion(table);
        // An empty definitions table that got nothing from the CSV file stays unstamped on
        // purpose: stamping would append a bare definition with SeqNo 1, and the next Open would
        // take the table for a seeded one and not try the file again.
        return;
    }
    // On an empty table this appends the row that is to carry the stamp.
    SetFileVersion(table);
}

// Each table is opened in its own try block, so one that fails is logged and the ones after it are
// still opened.
void TdmdAI::OpenTables()
{
    for (const QString& table : {AdpAcctgIntrfc, AIPostTmpltDef, AIPostTmpltDtl, AIPostTmpltHdr, AIPostStatus}) {
        try {
            Open(table);
        } catch (const std::exception& e) {
            LogError(QStringLiteral("Accounting table %1: %2").arg(table, QString::fromUtf8(e.what())));
        }
    }
}

FieldDefList TdmdAI::Columns(const QString& table) const
{
    return kyx::db::TableColumns(Session(), m_env.Database, table);
}

QList<TAIRow> TdmdAI::Rows(const QString& table) const
{
    const FieldDefList columns = Columns(table);
    QString list;
    for (const FieldDef& def : columns)
        list += QStringLiteral(", \"%1\"").arg(def.Name);
    // The order matters to callers: settings and stamps are read from the first row, which is the
    // one with the lowest rowid, and definitions come by sequence number, with rowid settling
    // equal numbers.
    const QString order = Same(table, AIPostTmpltDef) ? QStringLiteral("SeqNo, rowid") : QStringLiteral("rowid");
    const QString sql =
        Session().Translate(QStringLiteral("select rowid%1 from %2 order by %3").arg(list, table, order), m_env.Database)
            .Sql;
    kyx::db::Statement rows(Session(), sql, table);
    QStringList names;
    for (const FieldDef& def : columns)
        names << def.Name;
    QList<TAIRow> result;
    while (rows.Step()) {
        TAIRow row;
        row.RowId = rows.ColumnInt64(0);
        row.Columns = names;
        // The select list starts with rowid, so table column c is result column c + 1. A null
        // stays an invalid QVariant and does not become an empty text.
        for (int c = 0; c < columns.size(); ++c)
            row.Values << (rows.ColumnIsNull(c + 1) ? QVariant() : rows.Column(c + 1));
        result << row;
    }
    return result;
}

bool TdmdAI::IsPasswordColumn(const QString& table, const QString& column) const
{
    return (Same(table, AdpAcctgIntrfc) || Same(table, RrAcctgIntrfc)) &&
           (Same(column, QStringLiteral("LoginPassword")) || Same(column, QStringLiteral("ProductServerPassword")));
}

// Without an encryptor the stored text is returned as it stands; with one, a null gives an empty
// string and nothing is deciphered.
QString TdmdAI::ClearPassword(const QVariant& stored) const
{
    if (stored.isNull() || !m_env.Encryptor)
        return m_env.Encryptor ? QString() : stored.toString();
    return m_env.Encryptor->DecryptString(stored).toString();
}

// An empty password stays empty instead of being enciphered, so SetEnabled can still see that it
// is missing. With no encryptor a password that is not empty throws and is not stored in clear.
QVariant TdmdAI::EncipherPassword(const QVariant& clear) const
{
    if (clear.isNull() || clear.toString().isEmpty())
        return clear;
    if (!m_env.Encryptor)
        throw ECDVCipherError("a password cannot be stored: no field encryptor is set up");
    return m_env.Encryptor->EncryptString(clear);
}

// Takes passwords in clear: handing it a value read back by Rows would encipher it a second time.
// An unknown column throws before any SQL is run.
QVariant TdmdAI::ToStored(const QString& table, const QString& column, const QVariant& value) const
{
    const FieldDefList columns = Columns(table);
    const FieldDef* def = FindColumn(columns, column);
    if (!def)
        throw std::invalid_argument(QStringLiteral("%1 has no column %2").arg(table, column).toStdString());
    // Enciphering comes before the conversion, so the column's type and size are applied to the
    // enciphered text that is really stored.
    const QVariant stored = IsPasswordColumn(table, column) ? EncipherPassword(value) : value;
    return kyx::db::ValueToStored(def->DataType, def->Size, stored, def->Name, table);
}

// These are only starting values, since Append lets the caller's values replace them. FileVersion
// is the state code followed by 01, so a state code of TX gives TX01. Interface rows carry it from
// the start; template rows get it only when UpdateVersion writes the stamp.
QHash<QString, QVariant> TdmdAI::NewRowDefaults(const QString& table) const
{
    const QString cmf = m_env.CompanyCode ? m_env.CompanyCode() : QString();
    const QString fileVersion = m_env.StateCode + QStringLiteral("01");
    // A new interface row starts disabled: nothing posts before the clerk has set the interface up.
    if (Same(table, AdpAcctgIntrfc))
        return {{QStringLiteral("CMF"), cmf},
                {QStringLiteral("Enabled"), false},
                {QStringLiteral("TimeOut"), 30},
                {QStringLiteral("ProductName"), QStringLiteral("QJW")},
                {QStringLiteral("ProductServerName"), m_env.AdpServerName},
                {QStringLiteral("ProductServerPassword"), m_env.AdpServerPassword},
                {QStringLiteral("PortNumber"), QStringLiteral("10224")},
                {QStringLiteral("PostingOption"), QStringLiteral("S")},
                {QStringLiteral("PostingTrigger"), QStringLiteral("O")},
                {QStringLiteral("FileVersion"), fileVersion}};
    if (Same(table, RrAcctgIntrfc))
        return {{QStringLiteral("CMF"), cmf},
                {QStringLiteral("Enabled"), false},
                {QStringLiteral("TimeOut"), 30},
                {QStringLiteral("OrigSysID"), QStringLiteral("XOQ")},
                {QStringLiteral("VCFlag"), QStringLiteral("V")},
                {QStringLiteral("TransOptType"), QStringLiteral("Insert")},
                {QStringLiteral("ScriptName"), QStringLiteral("acctg/ServerGenJrnlAdd")},
                {QStringLiteral("ClientID"), QStringLiteral("XOQ")},
                {QStringLiteral("TransCode"), QStringLiteral("GEJ")},
                {QStringLiteral("PostingTrigger"), QStringLiteral("O")},
                {QStringLiteral("FileVersion"), fileVersion}};
    if (Stamped(table))
        return {{QStringLiteral("CMF"), cmf}};
    return {};
}

// When several definitions share the element type, the one with the lowest sequence number is
// taken.
std::optional<int> TdmdAI::DefinitionOfType(const QString& elementType) const
{
    if (!TableExists(AIPostTmpltDef))
        return std::nullopt;
    const QVariant seq = Session().SelectValue(
        QStringLiteral("select SeqNo from AIPostTmpltDef where ElementType = ? order by SeqNo"), {elementType},
        m_env.Database);
    if (seq.isNull())
        return std::nullopt;
    return seq.toInt();
}

// Fills what the program decides and not the clerk. In the template tables the company code
// replaces whatever the map holds; interface rows are left as given. If there is no definition of
// type M13Flag or Accrual, that column simply stays empty.
void TdmdAI::BeforePost(const QString& table, QHash<QString, QVariant>& values) const
{
    if (!Stamped(table) || Same(table, AdpAcctgIntrfc) || Same(table, RrAcctgIntrfc))
        return;
    values.insert(QStringLiteral("CMF"), m_env.CompanyCode ? m_env.CompanyCode() : QString());
    // A column absent from the map counts as empty too, so a definition appended without a SeqNo
    // gets one drawn.
    auto empty = [&values](const QString& column) {
        const QVariant v = values.value(column);
        return v.isNull() || v.toString().isEmpty();
    };
    if (Same(table, AIPostTmpltDef) && empty(QStringLiteral("SeqNo")))
        values.insert(QStringLiteral("SeqNo"), NextDefSeqNo());
    else if (Same(table, AIPostTmpltHdr) && empty(QStringLiteral("M13Flag"))) {
        if (const auto seq = DefinitionOfType(QStringLiteral("M13Flag")))
            values.insert(QStringLiteral("M13Flag"), *seq);
    } else if (Same(table, AIPostTmpltDtl) && empty(QStringLiteral("Accrual"))) {
        if (const auto seq = DefinitionOfType(QStringLiteral("Accrual")))
            values.insert(QStringLiteral("Accrual"), *seq);
    }
}

// Merges defaults and given values, lets BeforePost complete them and inserts the row in one
// transaction. An exception on the way leaves before Commit is reached.
qint64 TdmdAI::Append(const QString& table, const QHash<QString, QVariant>& given)
{
    QHash<QString, QVariant> values = NewRowDefaults(table);
    for (auto it = given.cbegin(); it != given.cend(); ++it)
        values.insert(it.key(), it.value());
    // The definition's sequence number is drawn inside the insert's transaction.
    kyx::db::Transaction work(Session(), table);
    // The lock has to come before BeforePost, where NextDefSeqNo reads the highest number: two
    // sessions that both read 41 would both draw 42.
    if (Same(table, AIPostTmpltDef))
        kyx::db::LockDraw(Session(), m_env.Database, AIPostTmpltDef);
    BeforePost(table, values);
    QStringList names, marks;
    QVariantList params;
    // Names, marks and parameters are filled in the same pass, which keeps them lined up although
    // a hash has no fixed order.
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        names << QStringLiteral("\"%1\"").arg(it.key());
        marks << QStringLiteral("?");
        params << ToStored(table, it.key(), it.value());
    }
    const QString sql = names.isEmpty() ? QStringLiteral("insert into %1 default values").arg(table)
                                        : QStringLiteral("insert into %1 (%2) values (%3)")
                                              .arg(table, names.join(QStringLiteral(", ")),
                                                   marks.join(QStringLiteral(", ")));
    Session().ExecSQL(sql, params, m_env.Database);
    // The id is read straight after the insert, before another statement on the session could
    // change it.
    const qint64 rowId = Session().GetEngine().LastInsertId();
    work.Commit();
    return rowId;
}

// Returns whether the row was still there. A column the caller gives is written exactly as given,
// even when empty; BeforePost only adds to the columns not given. Clearing M13Flag therefore holds
// for this update, and a later one that does not name it fills the default again. The maps tell
// upper from lower case, so given has to spell the columns as the table does.
bool TdmdAI::Update(const QString& table, qint64 rowId, const QHash<QString, QVariant>& given)
{
    // The before-post defaults look at the whole row as it will be, not only at the columns given.
    QHash<QString, QVariant> merged;
    for (const TAIRow& row : Rows(table))
        if (row.RowId == rowId)
            for (int c = 0; c < row.Columns.size(); ++c)
                merged.insert(row.Columns.at(c), row.Values.at(c));
    QHash<QString, QVariant> values = given;
    QHash<QString, QVariant> after = merged;
    for (auto it = given.cbegin(); it != given.cend(); ++it)
        after.insert(it.key(), it.value());
    BeforePost(table, after);
    // Only columns that BeforePost changed are added to the statement. Writing the whole row back
    // would overwrite what others stored in the meantime and would encipher the already enciphered
    // passwords again.
    for (auto it = after.cbegin(); it != after.cend(); ++it)
        if (!given.contains(it.key()) && it.value() != merged.value(it.key()))
            values.insert(it.key(), it.value());
    QStringList sets;
    QVariantList params;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        sets << QStringLiteral("\"%1\" = ?").arg(it.key());
        params << ToStored(table, it.key(), it.value());
    }
    // With nothing to write, the answer is still whether the row exists: merged stays empty when
    // no row had this rowid.
    if (sets.isEmpty())
        return !merged.isEmpty();
    params << rowId;
    return Session().ExecSQL(
               QStringLiteral("update %1 set %2 where rowid = ?").arg(table, sets.join(QStringLiteral(", "))), params,
               m_env.Database) > 0;
}

// False means that the row was gone already.
bool TdmdAI::Delete(const QString& table, qint64 rowId)
{
    return Session().ExecSQL(QStringLiteral("delete from %1 where rowid = ?").arg(table), {rowId}, m_env.Database) > 0;
}

// Tests and deletes in one statement, so a value stored by another workstation after the caller
// last read the row keeps that row from being deleted.
bool TdmdAI::DeleteIfBlank(const QString& table, qint64 rowId)
{
    const FieldDefList stored = Columns(table);
    QStringList blank;
    for (const QString& column : ClerkChoiceColumns(table)) {
        const FieldDef* def = FindColumn(stored, column);
        // A column that the stored table lacks can hold nothing, and naming it would make the
        // statement fail.
        if (!def)
            continue;
        // A number column holds no empty text: the server would refuse the comparison.
        blank << (kyx::db::IsTextType(def->DataType)
                      ? QStringLiteral("(\"%1\" IS NULL OR \"%1\" = '')").arg(def->Name)
                      : QStringLiteral("\"%1\" IS NULL").arg(def->Name));
    }
    QVariantList params{rowId};
    // A protected definition is never blank.
    if (Same(table, AIPostTmpltDef)) {
        // A null counts as not protected.
        blank << QStringLiteral("(Protected IS NULL OR Protected = ?)");
        params << ToStored(table, QStringLiteral("Protected"), false);
    }
    // The rowid test goes in front because rowId is the first parameter. The column tests carry no
    // marks, so the value for Protected, when there is one, follows as the second.
    blank.prepend(QStringLiteral("rowid = ?"));
    return Session().ExecSQL(QStringLiteral("delete from %1 where %2").arg(table, blank.join(QStringLiteral(" and "))),
                             params, m_env.Database) > 0;
}

// The stamp of the definitions is on the row with SeqNo 1, that of the other tables on the row
// with the lowest rowid. Definitions without a number 1 have no stamp row, even when the table is
// not empty.
std::optional<TAIRow> TdmdAI::StampRow(const QString& table) const
{
    const QList<TAIRow> rows = Rows(table);
    if (Same(table, AIPostTmpltDef)) {
        for (const TAIRow& row : rows)
            if (row.Value(QStringLiteral("SeqNo")).toLongLong() == 1)
                return row;
        return std::nullopt;
    }
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first();
}

// Raises the version and rewrites company code and file version with it. When there is no stamp
// row one is appended first, for definitions with SeqNo 1 given outright so that no other number
// is drawn, and the version is then worked out from 0.
void TdmdAI::UpdateVersion(const QString& table)
{
    std::optional<TAIRow> row = StampRow(table);
    qint64 rowId = 0;
    if (row)
        rowId = row->RowId;
    else
        rowId = Append(table, Same(table, AIPostTmpltDef) ? QHash<QString, QVariant>{{QStringLiteral("SeqNo"), 1}}
                                                          : QHash<QString, QVariant>{});
    const qint64 current = row ? row->Value(QStringLiteral("Version")).toLongLong() : 0;
    Update(table, rowId,
           {{QStringLiteral("CMF"), m_env.CompanyCode ? m_env.CompanyCode() : QString()},
            {QStringLiteral("Version"), CalcVersionNumber(current, Today())},
            {QStringLiteral("FileVersion"), m_env.StateCode + QStringLiteral("01")}});
}

// Stamps only when the first row has no FileVersion, so opening a table again and again does not
// raise its version.
void TdmdAI::SetFileVersion(const QString& table)
{
    if (!Stamped(table))
        return;
    const QList<TAIRow> rows = Rows(table);
    if (rows.isEmpty() || rows.first().Text(QStringLiteral("FileVersion")).isEmpty())
        UpdateVersion(table);
}

// Copies the version inside the row, past Update, so marking a table as sent does not itself count
// as a change. Afterwards both numbers of Stamp are equal.
void TdmdAI::MarkSent(const QString& table)
{
    if (const auto row = StampRow(table))
        Session().ExecSQL(QStringLiteral("update %1 set HostVersion = Version where rowid = ?").arg(table),
                          {row->RowId}, m_env.Database);
}

// Gives Version first and HostVersion second, with a null read as 0. No value at all means that
// there is no stamp row.
std::optional<std::pair<qint64, qint64>> TdmdAI::Stamp(const QString& table) const
{
    const auto row = StampRow(table);
    if (!row)
        return std::nullopt;
    return std::make_pair(row->Value(QStringLiteral("Version")).toLongLong(),
                          row->Value(QStringLiteral("HostVersion")).toLongLong());
}

bool TdmdAI::GetEnabled() const
{
    const QString table = InterfaceTable();
    if (table.isEmpty() || !TableExists(table))
        return false;
    const QList<TAIRow> rows = Rows(table);
    return !rows.isEmpty() && rows.first().Value(QStringLiteral("Enabled")).toLongLong() != 0;
}

bool TdmdAI::GetOvernightPosting() const
{
    const QString table = InterfaceTable();
    if (table.isEmpty() || !TableExists(table))
        return false;
    const QList<TAIRow> rows = Rows(table);
    const QString trigger = rows.isEmpty() ? QString() : rows.first().Text(QStringLiteral("PostingTrigger"));
    // An empty trigger counts as overnight, also when the table exists but has no row; only a
    // missing table or interface gives false. The comparison is case-sensitive.
    return trigger.isEmpty() || trigger == QLatin1String("O");
}

// Works out Enabled for both interface tables, whichever interface is in use, from the first row
// of each. One empty column is enough to disable: an AdpAcctgIntrfc row with user, password and
// address but no GroupName gets false. A new RrAcctgIntrfc row still lacks ProcSysID, BranchNo and
// HostDmsIpAddress, as its defaults fill the other five.
void TdmdAI::SetEnabled()
{
    const QStringList adp = {QStringLiteral("UserID"), QStringLiteral("LoginPassword"),
                             QStringLiteral("HostDmsIpAddress"), QStringLiteral("GroupName")};
    const QStringList rr = {QStringLiteral("ProcSysID"),  QStringLiteral("TransCode"),
                            QStringLiteral("BranchNo"),   QStringLiteral("TransOptType"),
                            QStringLiteral("HostDmsIpAddress"), QStringLiteral("ScriptName"),
                            QStringLiteral("ClientID"),   QStringLiteral("PostingTrigger")};
    for (const auto& [table, needed] : {std::pair{AdpAcctgIntrfc, adp}, std::pair{RrAcctgIntrfc, rr}}) {
        if (!TableExists(table))
            continue;
        const QList<TAIRow> rows = Rows(table);
        if (rows.isEmpty())
            continue;
        bool enabled = true;
        for (const QString& column : needed)
            enabled = enabled && !rows.first().Text(column).isEmpty();
        Update(table, rows.first().RowId, {{QStringLiteral("Enabled"), enabled}});
    }
}

// The default TransCode GEJ gives false, as does a missing table or row.
bool TdmdAI::IsCashDisbJrnlEntry() const
{
    if (!TableExists(RrAcctgIntrfc))
        return false;
    const QList<TAIRow> rows = Rows(RrAcctgIntrfc);
    return !rows.isEmpty() && rows.first().Text(QStringLiteral("TransCode")) == QLatin1String("CDJ");
}

// Only the element columns refer to definitions: a stamp, a company code or a version that happens to equal
// the number does not keep a definition in use.
bool TdmdAI::isDefinitionInUse(int seqNo) const
{
    const QString number = QString::number(seqNo);
    if (TableExists(AIPostTmpltHdr))
        for (const TAIRow& row : Rows(AIPostTmpltHdr))
            for (const QString& column : HeaderElementColumns())
                if (row.Text(column) == number)
                    return true;
    if (TableExists(AIPostTmpltDtl))
        for (const TAIRow& row : Rows(AIPostTmpltDtl)) {
            // Amount1 holds several numbers parted by bars and is compared item by item: in
            // 12|7|31 the number 7 is found, while 1 is not, although the text contains it.
            if (row.Text(QStringLiteral("Amount1")).split(QLatin1Char('|')).contains(number))
                return true;
            for (const QString& column : DetailElementColumns())
                if (row.Text(column) == number)
                    return true;
        }
    return false;
}

// The in-use test and the blank-row test both build on this list. A column that refers to
// definitions but is left out here would let a definition be deleted while a template still uses
// it.
QStringList TdmdAI::HeaderElementColumns()
{
    return {QStringLiteral("SourceCo"),       QStringLiteral("ReferNoPrefix"), QStringLiteral("ReferNo"),
            QStringLiteral("ReferNoSuffix"),  QStringLiteral("AcctgDate"),     QStringLiteral("BankCode"),
            QStringLiteral("JournalNo"),      QStringLiteral("VendorNo"),      QStringLiteral("DocType"),
            QStringLiteral("JrnlDescPrefix"), QStringLiteral("JrnlDesc"),      QStringLiteral("JrnlDescSuffix"),
            QStringLiteral("M13Flag")};
}

// Amount1 is left out because it holds a list, which a comparison of the whole text would miss;
// users of this list deal with it separately.
QStringList TdmdAI::DetailElementColumns()
{
    QStringList columns = {QStringLiteral("TargetCo"),        QStringLiteral("AccountNo"),
                           QStringLiteral("AllocID"),         QStringLiteral("Accrual"),
                           QStringLiteral("Sign1"),           QStringLiteral("QualifierField1"),
                           QStringLiteral("QualifierNot1"),   QStringLiteral("QualifierValue1"),
                           QStringLiteral("ControlNo"),       QStringLiteral("ControlNo2"),
                           QStringLiteral("PostDescPrefix"),  QStringLiteral("PostDesc"),
                           QStringLiteral("PostDescSuffix"),  QStringLiteral("Productivity"),
                           QStringLiteral("StatCount")};
    // Adds the numbered groups 2 to 5, from Amount2 and Sign2 up to QualifierValue5: 20 names on
    // top of the 15 above.
    for (int n = 2; n <= 5; ++n)
        for (const char* name : {"Amount", "Sign", "QualifierField", "QualifierNot", "QualifierValue"})
            columns << QLatin1String(name) + QString::number(n);
    return columns;
}

// Any table other than the header is answered with the detail columns.
QStringList TdmdAI::TemplateChoiceColumns(const QString& table)
{
    if (Same(table, AIPostTmpltHdr))
        return HeaderElementColumns();
    return DetailElementColumns() << QStringLiteral("Amount1");
}

// The columns that show whether a clerk has entered anything. Columns the program fills, such as
// SeqNo and CMF, must stay out, or an untouched row would never count as blank.
QStringList TdmdAI::ClerkChoiceColumns(const QString& table)
{
    if (Same(table, AIPostTmpltDef))
        return {QStringLiteral("ElementType"), QStringLiteral("DisplayDescription"), QStringLiteral("RecSourceID"),
                QStringLiteral("RecFieldNo"),  QStringLiteral("StartPos"),           QStringLiteral("EndPos"),
                QStringLiteral("DataConversion"), QStringLiteral("ConstantText"),    QStringLiteral("Characteristics")};
    QStringList columns = TemplateChoiceColumns(table);
    // BeforePost can fill these two by itself, so a value in them does not prove that anyone made
    // a choice.
    columns.removeAll(Same(table, AIPostTmpltHdr) ? QStringLiteral("M13Flag") : QStringLiteral("Accrual"));
    return columns;
}

// Judges the row as it was read and does not look at Protected; DeleteIfBlank makes its own test
// against the stored row.
bool TdmdAI::IsBlankTemplateRow(const QString& table, const TAIRow& row)
{
    for (const QString& column : ClerkChoiceColumns(table))
        if (!row.Text(column).isEmpty())
            return false;
    return true;
}

// Blanks around the number are ignored. Text that is not a number, a missing table and an unknown
// number all give an empty description.
QString TdmdAI::GetPostingTmpltDesc(const QString& seqNo) const
{
    bool ok = false;
    const int number = seqNo.trimmed().toInt(&ok);
    if (!ok || !TableExists(AIPostTmpltDef))
        return {};
    return Session()
        .SelectValue(QStringLiteral("select DisplayDescription from AIPostTmpltDef where SeqNo = ?"), {number},
                     m_env.Database)
        .toString();
}

// Elements without a description are skipped, so with 3|8|9 and no definition 8 the result is the
// descriptions of 3 and 9 with one comma between them.
QString TdmdAI::GetPostingTmpltAmount1Desc(const QString& list) const
{
    QStringList descriptions;
    for (const QString& element : list.split(QLatin1Char('|'))) {
        const QString description = GetPostingTmpltDesc(element);
        if (!description.isEmpty())
            descriptions << description;
    }
    return descriptions.join(QStringLiteral(", "));
}

QString TdmdAI::ElementTypeCalc(const TAIRow& definition)
{
    return ElementTypeWords(definition.Text(QStringLiteral("ElementType")));
}

// Builds the display texts of one detail row. Each text takes at least one query when its source
// column holds a number, so the cost grows with the rows shown.
QHash<QString, QString> TdmdAI::DetailCalc(const TAIRow& detail) const
{
    QHash<QString, QString> calc;
    const std::pair<const char*, const char*> single[] = {
        {"TargetCoCalc", "TargetCo"}, {"AccountNoCalc", "AccountNo"}, {"AccrualCalc", "Accrual"},
        {"Sign1Calc", "Sign1"},       {"ControlNoCalc", "ControlNo"}, {"PostDescCalc", "PostDesc"}};
    for (const auto& [column, source] : single)
        calc.insert(QLatin1String(column), GetPostingTmpltDesc(detail.Text(QLatin1String(source))));
    calc.insert(QStringLiteral("Amount1Calc"), GetPostingTmpltAmount1Desc(detail.Text(QStringLiteral("Amount1"))));
    // With the aiRR interface the second control text comes from AllocID instead of ControlNo2.
    calc.insert(QStringLiteral("ControlNo2Calc"),
                GetPostingTmpltDesc(detail.Text(Interface() == aiRR ? QStringLiteral("AllocID")
                                                                    : QStringLiteral("ControlNo2"))));
    return calc;
}

// Sets the named columns to null where they hold something. The table is stamped once, after the
// last row, and only if a row was changed, so a second run leaves the version alone.
void TdmdAI::ClearColumns(const QString& table, const QStringList& columns)
{
    if (columns.isEmpty() || !TableExists(table))
        return;
    bool cleared = false;
    for (const TAIRow& row : Rows(table)) {
        QHash<QString, QVariant> values;
        for (const QString& column : columns)
            if (!row.Text(column).isEmpty())
                values.insert(column, QVariant());
        if (values.isEmpty())
            continue;
        Update(table, row.RowId, values);
        cleared = true;
    }
    if (cleared)
        UpdateVersion(table);
}

void TdmdAI::RemoveDMSSpecificHdrFields()
{
    // The columns depend on the interface and on the stored TransCode, so a change to either has
    // to be in place before this runs.
    ClearColumns(AIPostTmpltHdr, DmsSpecificHdrColumns(Interface(), IsCashDisbJrnlEntry()));
}

void TdmdAI::RemoveDMSSpecificDtlFields()
{
    ClearColumns(AIPostTmpltDtl, DmsSpecificDtlColumns(Interface()));
}

// More than a query: an existing table is opened, which can seed and stamp it. A missing table is
// not made here, and errors from Open reach the caller.
bool TdmdAI::GetAIPostTmpltDefEnabled()
{
    if (!TableExists(AIPostTmpltDef))
        return false;
    Open(AIPostTmpltDef);
    return true;
}

bool TdmdAI::GetAIPostTmpltEnabled()
{
    // Both tables are checked before either is opened, so nothing is stamped when one of them is
    // missing.
    if (!TableExists(AIPostTmpltHdr) || !TableExists(AIPostTmpltDtl))
        return false;
    Open(AIPostTmpltHdr);
    Open(AIPostTmpltDtl);
    return true;
}

QStringList TdmdAI::GetXMLTagValue(const QString& text, const QString& openTag, const QString& closeTag)
{
    return TagTexts(text, openTag, closeTag);
}

// Gaps are not filled: after 1, 2 and 5 comes 6. An empty table has no highest number, the
// conversion fails and the first number is 1. Two callers can read the same maximum unless they
// hold the lock that Append takes.
int TdmdAI::NextDefSeqNo() const
{
    if (!TableExists(AIPostTmpltDef))
        return 1;
    bool ok = false;
    const int highest =
        Session().SelectValue(QStringLiteral("select max(SeqNo) from AIPostTmpltDef"), {}, m_env.Database).toInt(&ok);
    return (ok ? highest : 0) + 1;
}

// Returns the number of definitions stored; 0 tells Open to leave the table unstamped and try
// again next time.
int TdmdAI::PopulatePostingTemplateDef()
{
    QString folder = m_env.ExportPath;
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    // An export path of /data/export and the state code TX give
    // /data/export/TXPostingTemplateDef.csv. With an empty path the file is looked for in the
    // working directory.
    const QString path = folder + m_env.StateCode + QStringLiteral("PostingTemplateDef.csv");
    if (!QFileInfo::exists(path)) {
        LogError(QStringLiteral("Missing file ") + path);
        return 0;
    }
    const TDDCsvFile csv = DDReadCsvFile(path);
    if (!csv.Error.isEmpty()) {
        LogError(csv.Error);
        return 0;
    }
    kyx::db::Transaction work(Session(), AIPostTmpltDef);
    const TDDImportResult result =
        DDImportCsvIntoTable(Session(), m_env.Database, AIPostTmpltDef, csv, path, false);
    // The commit does not depend on result.Errors: rows that were stored stay, and the errors are
    // only logged.
    work.Commit();
    for (const QString& error : result.Errors)
        LogError(error);
    return result.Stored;
}

// The column name becomes part of the SQL text, so it has to be a fixed name from the code and
// never something entered. No date, no table, no row and a null value all give an empty string.
QString TdmdAI::PostStatusValue(const QString& voucherDate, const char* column) const
{
    if (voucherDate.isEmpty() || !TableExists(AIPostStatus))
        return {};
    return Session()
        .SelectValue(QStringLiteral("select %1 from AIPostStatus where VoucherDate = ?").arg(QLatin1String(column)),
                     {voucherDate}, Database())
        .toString();
}

int TdmdAI::PurgeAcct(const QString& companyPath, int days, const QDateTime& now) const
{
    // The leading colons are needed: without them the name would mean this method, which hides the
    // free function.
    return ::PurgeAcct(Session(), m_env.Database, days, now, companyPath, [this](const QString& line) { Log(line); });
}
