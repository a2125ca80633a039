/*
 * Keeps an in-memory copy of one company's row in "Company.db", writes changes back and draws
 * control numbers from it. SetId() loads the copy and tells the host which company is active; the
 * setters and counters then address the row through FId, so a company has to be loaded first.
 * Select() and UpdateCurrent() carry most reads and writes, and a member is changed only after its
 * update succeeded. Counter draws take a lock inside a transaction before reading, because other
 * workstations move the same stored numbers. The host supplies settings, the data path and the
 * sign-on to a company's data.
 */
#include "framework/cCompany.h"

#include "framework/CFileUtl.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/Session.h"
#include "platform/db/SqlTranslator.h"
#include "platform/db/Table.h"
#include "platform/db/Transaction.h"
#include "platform/db/WorkstationLocks.h"
#include "platform/ui/DialogService.h"

#include <QSet>
#include <filesystem>
#include <optional>

using kyx::db::Query;
using kyx::db::QuoteIdent;
using kyx::db::Session;
using kyx::db::Transaction;

namespace
{

// The name contains a dot, so SQL text has to put it in double quotes; the lock and table calls
// take it bare.
const QString kTable = QStringLiteral("Company.db");
const QString kNotFound = QStringLiteral("Company not found!");

// The custom fields, in the order their values are listed.
QStringList CustomFieldNames()
{
    QStringList names;
    // The three loops give 14 names: CompS1 to CompS8, CompM1 to CompM3, then CompL1 to CompL3.
    for (int n = 1; n <= 8; ++n)
        names << QStringLiteral("CompS%1").arg(n);
    for (int n = 1; n <= 3; ++n)
        names << QStringLiteral("CompM%1").arg(n);
    for (int n = 1; n <= 3; ++n)
        names << QStringLiteral("CompL%1").arg(n);
    return names;
}

// Unlike XoqShowMessage(), this catches nothing: an exception from the dialog service reaches the
// caller.
void Box(TMsgDlgType type, const QString& text)
{
    TMessageBoxRequest request;
    request.text = text;
    request.type = type;
    request.buttons = mbOK;
    TDialogService::Instance().MessageBox(request);
}

// Empty text is stored as NULL, as every text field of the dataset layer stores it.
QVariant Text(const QString& value)
{
    return value.isEmpty() ? QVariant() : QVariant(value);
}

// Names the column that identifies a company, which depends on the state. Blanks and case do not
// matter: " pa " gives Id, while "OH" or an empty code gives CompanyId.
QString KeyColumnOf(const QString& stateCode)
{
    const QString state = stateCode.trimmed().toUpper();
    return (state == QLatin1String("PA") || state == QLatin1String("IN") || state == QLatin1String("AL"))
               ? QStringLiteral("Id")
               : QStringLiteral("CompanyId");
}

} // namespace

QStringList ICompanyHost::SpecialStoreCodes() const
{
    return kDefaultSpecialStoreCodes;
}

// The default for a host without a sign-on step: each company is let through and the reason text
// stays untouched.
bool ICompanyHost::SignOnToCompanyData(int, QString&)
{
    return true;
}

// The key column is fixed here from the host's state; later only GetCompanyCMF() works it out
// again. A null session is accepted and is reported when Session() is first called.
TCompany::TCompany(ICompanyHost& host, kyx::db::Session* session)
    : FHost(host), FSession(session), FIdColName(KeyColumnOf(host.StateCode()))
{
}

TCompany::~TCompany() = default;

// Database work here goes through this check, so a missing session ends in a DbError and not in a
// null dereference.
kyx::db::Session& TCompany::Session() const
{
    if (!FSession)
        throw kyx::db::DbError(kyx::db::DbError::Kind::InvalidOperation, QStringLiteral("Company: no database session"),
                               QStringLiteral("Company"));
    return *FSession;
}

// Resets memory only. The stored row, the host's active company id and FIdColName stay as they
// are.
void TCompany::Clear()
{
    FId = 0;
    FCompanyType = ctUnknown;
    FXOQCode = FDMVCode = FDMVLicense = FName = FName2 = FAddress1 = FAddress2 = QString();
    FCity = FCounty = FState = FZip = FModemPhone = FContact = FPhone = FPhoneFax = FMaxPrice = QString();
    FControlNumber = FCheckNumber = FCompM1 = FInqControlNumber = FOtherNumber = QString();
    FUseAutoControl = FUseInqAutoControl = false;
    FCustomValues.clear();
    FCompS8.clear();
    FSalesRegistrationNumber.clear();
    FCompanyPath.clear();
}

// ---- the current company ----

void TCompany::LoadActiveCompany()
{
    const int id = FHost.ActiveCompanyId();
    // Looking for the row first keeps SetId() from showing its "not found" box when the remembered
    // company no longer exists.
    if (id > 0 && Select(FIdColName, FIdColName, id).isValid()) {
        SetId(id);
        return;
    }
    // A remembered id without a row is dropped at the host, together with the next daily
    // processing time. An id of 0 or less only leads to the cleared copy.
    if (id > 0) {
        FHost.SetActiveCompanyId(0);
        FHost.ForgetNextDailyProcessingTime();
    }
    Clear();
}

// Makes the company current in a fixed order: find the row, sign on, copy the row, then tell the
// host. Both early returns come before ReadRow(), so a missing row or a refused sign-on leaves the
// previous company loaded.
bool TCompany::SetId(int Value)
{
    Query row(&Session(), Session::dbData,
              QStringLiteral("select * from \"Company.db\" where %1 = :Id").arg(QuoteIdent(FIdColName)));
    row.SetName(QStringLiteral("Company"));
    row.ParamByName(QStringLiteral("Id"))->SetAsInteger(Value);
    row.Open();
    if (row.IsEmpty()) {
        // The original loaded the first row instead, and work would then be done under the wrong company.
        Box(mtError, kNotFound);
        return false;
    }
    // The row is read only once the workstation may work on the company's data.
    if (QString why; !FHost.SignOnToCompanyData(row.FieldByName(FIdColName)->AsInteger(), why)) {
        Box(mtWarning, why);
        return false;
    }
    ReadRow(row);
    FHost.SetActiveCompanyId(FId);
    // No separator is added after DataPath(), so it must end with one: "/data/" and id 3 give
    // "/data/Company 3". FCompanyPath itself has no trailing slash.
    FCompanyPath = FHost.DataPath() + QStringLiteral("Company ") + QString::number(FId);
    MakePath(FCompanyPath + QStringLiteral("/Printer/"));
    return true;
}

// The copy of the company's row: its id and type, the text columns, the control switches and the custom values.
void TCompany::ReadRow(const kyx::db::Dataset& row)
{
    FId = row.FieldByName(FIdColName)->AsInteger();
    // An empty type column counts as a dealer, see GetCompanyType().
    FCompanyType = GetCompanyType(row.FieldByName(QStringLiteral("CompType"))->AsString());
    ReadTextColumns(row);
    FUseAutoControl = row.FieldByName(QStringLiteral("UseAutoControl"))->AsBoolean();
    FUseInqAutoControl = row.FieldByName(QStringLiteral("UseInqAutoControl"))->AsBoolean();
    FCustomValues.clear();
    for (const QString& name : CustomFieldNames()) {
        // A custom column that the table lacks is left out of the list; SetCustomValues() then
        // rejects its name with an exception.
        if (const kyx::db::Field* field = row.FindField(name))
            FCustomValues << name + QLatin1Char('=') + field->AsString();
    }
}

// The text columns, each into its member; a control number column into both members that carry it.
void TCompany::ReadTextColumns(const kyx::db::Dataset& row)
{
    // Pairs a member with its column, so a further text column needs one more entry below and a
    // matching reset in Clear(). One column may fill several members, as CompM1 does.
    struct TextColumn {
        QString TCompany::*member;
        const char* column;
    };
    static const TextColumn columns[] = {
        {&TCompany::FXOQCode, "XOQCode"},
        {&TCompany::FDMVCode, "DMVCode"},
        {&TCompany::FDMVLicense, "DMVLicense"},
        {&TCompany::FName, "Name1"},
        {&TCompany::FName2, "Name2"},
        {&TCompany::FAddress1, "Address1"},
        {&TCompany::FAddress2, "Address2"},
        {&TCompany::FCity, "City"},
        {&TCompany::FCounty, "County"},
        {&TCompany::FState, "State"},
        {&TCompany::FZip, "Zip"},
        {&TCompany::FModemPhone, "PhoneModem"},
        {&TCompany::FContact, "Contact"},
        {&TCompany::FPhone, "Phone"},
        {&TCompany::FPhoneFax, "PhoneFax"},
        {&TCompany::FMaxPrice, "MaxPrice"},
        {&TCompany::FControlNumber, "CompM1"},
        {&TCompany::FCompM1, "CompM1"},
        {&TCompany::FCheckNumber, "CompL1"},
        {&TCompany::FSalesRegistrationNumber, "CompL1"},
        {&TCompany::FInqControlNumber, "CompM2"},
        {&TCompany::FOtherNumber, "CompM3"},
        {&TCompany::FCompS8, "CompS8"},
    };
    for (const TextColumn& c : columns)
        this->*c.member = row.FieldByName(QString::fromLatin1(c.column))->AsString();
}

// An id of 0 or less is ignored and the loaded company stays. The result of SetId() is not passed
// on; the user has already seen its message.
void TCompany::ResetCompanyValues(int CompanyID)
{
    if (CompanyID > 0)
        SetId(CompanyID);
}

// Looks the name up without regard to case and returns what follows the first "=", so "CompS1=a=b"
// yields "a=b". An unknown name and an empty value both give empty text.
QString TCompany::GetCustomValues(const QString& Index) const
{
    for (const QString& line : FCustomValues) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (line.left(eq).compare(Index, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1);
    }
    return {};
}

// Accepts only names that ReadRow() listed, since the name becomes a column in the update
// statement. An unchanged value returns true without touching the table.
bool TCompany::SetCustomValues(const QString& Index, const QString& Value)
{
    qsizetype line = -1;
    for (qsizetype i = 0; i < FCustomValues.size() && line < 0; ++i) {
        if (FCustomValues[i].section(QLatin1Char('='), 0, 0).compare(Index, Qt::CaseInsensitive) == 0)
            line = i;
    }
    if (line < 0)
        throw kyx::db::MissingFieldError(QStringLiteral("Company: '%1' is not a custom field").arg(Index),
                                         QStringLiteral("Company"), Index);
    // The column name is taken from the list and not from the caller, so "comps1" is written as
    // CompS1.
    const QString name = FCustomValues[line].section(QLatin1Char('='), 0, 0);
    if (GetCustomValues(name) == Value)
        return true;
    if (!UpdateCurrent(FIdColName, name, Text(Value)))
        return false;
    // The list follows only after the table has been changed, so a failed update leaves the old
    // value in both.
    FCustomValues[line] = name + QLatin1Char('=') + Value;
    return true;
}

// Reads the table on each call instead of keeping a copy, so a change made by another workstation
// is seen. A missing row or a NULL counts as not done.
bool TCompany::GetOvernightDone() const
{
    return Select(QStringLiteral("OvernightDone"), FIdColName, FId).toLongLong() != 0;
}

bool TCompany::SetOvernightDone(bool Value)
{
    return UpdateCurrent(FIdColName, QStringLiteral("OvernightDone"), qlonglong(Value ? 1 : 0));
}

// The switch is stored as the text "T" or "F" in a custom column, not as a number like
// OvernightDone.
bool TCompany::SetAutoINVU(bool Value)
{
    if (!UpdateCurrent(FIdColName, QStringLiteral("CompS2"), Value ? QStringLiteral("T") : QStringLiteral("F")))
        return false;
    FAutoINVU = Value;
    return true;
}

bool TCompany::SetLastInvReconcile(const QDateTime& Dt)
{
    // Only the day is stored: 7 March 2024 at 15:30 becomes "20240307", while the member keeps the
    // time. An invalid date is stored as NULL.
    const QString text = Dt.isValid() ? Dt.date().toString(QStringLiteral("yyyyMMdd")) : QString();
    if (!UpdateCurrent(FIdColName, QStringLiteral("CompL1"), Text(text)))
        return false;
    FLastInvReconcile = Dt;
    return true;
}

// The host owns this setting; reading and setting it both go straight there, with no copy kept
// here.
bool TCompany::GetPrintDealData() const
{
    return FHost.PrintDealData();
}

void TCompany::SetPrintDealData(bool Value)
{
    FHost.SetPrintDealData(Value);
}

QString TCompany::GetCurrentCompanyType() const
{
    switch (FCompanyType) {
    case ctDealer:
        return QStringLiteral("DEALER");
    case ctTitleService:
        return QStringLiteral("TITLE SERVICE");
    case ctSalvage:
        return QStringLiteral("SALVAGE");
    default:
        return {};
    }
}

// Gives the same types as GetCurrentCompanyType() in another spelling, with mixed case and an
// underscore in TITLE_SERVICE. The two sets of texts are not interchangeable.
QString TCompany::GetCurrentCompanyTypeForHost() const
{
    switch (FCompanyType) {
    case ctDealer:
        return QStringLiteral("Dealer");
    case ctTitleService:
        return QStringLiteral("TITLE_SERVICE");
    case ctSalvage:
        return QStringLiteral("Salvage");
    default:
        return {};
    }
}

// ---- control numbers ----

void TCompany::DetermineNewControlNumber(QString& S)
{
    // Counts up in place from the right, with digits and capital letters each rolling over in
    // their own range: "A0199" becomes "A0200" and "AZ" becomes "BA". The carry remembers which
    // kind of character rolled over last. An empty text stays empty.
    enum Carry { None, Digit, Letter } carry = None;
    for (qsizetype i = S.size() - 1; i >= 0; --i) {
        if (S[i] == QLatin1Char('9')) {
            S[i] = QLatin1Char('0');
            carry = Digit;
        } else if (S[i] == QLatin1Char('Z')) {
            S[i] = QLatin1Char('A');
            carry = Letter;
        } else {
            // The first character that does not roll over takes the carry and ends the count;
            // characters to its left stay unchanged.
            S[i] = QChar(char16_t(S[i].unicode() + 1));
            carry = None;
            break;
        }
    }
    // The carry is still set only when each character rolled over. The text then grows by one, up
    // to eight characters: "999" becomes "1000" and "ZZ" becomes "AAA". At eight characters the
    // length stays, so "99999999" becomes "00000000".
    if (carry != None && S.size() <= 7)
        S.prepend(carry == Digit ? QLatin1Char('1') : QLatin1Char('A'));
}

bool TCompany::SetControlNumber(const QString& Value)
{
    if (!UpdateCurrent(FIdColName, QStringLiteral("CompM1"), Text(Value)))
        return false;
    FControlNumber = FCompM1 = Value;
    return true;
}

// Hands out the stored number and leaves the following one in the table: with "A0199" stored, the
// caller gets "A0199" and the row then holds "A0200".
QString TCompany::AdvanceStored(const QString& column, QString& copy)
{
    kyx::db::Session& session = Session();
    Transaction tx(session, QStringLiteral("Company"));
    // The lock has to come before the read; otherwise two workstations could read the same number
    // and both hand it out.
    kyx::db::LockDraw(session, Session::dbData, kTable);
    const QString key = column == QLatin1String("CompM1") ? FIdColName : QStringLiteral("Id");
    Query row(&session, Session::dbData,
              QStringLiteral("select %1 from \"Company.db\" where %2 = :Id").arg(QuoteIdent(column), QuoteIdent(key)));
    row.SetName(QStringLiteral("Company"));
    row.ParamByName(QStringLiteral("Id"))->SetAsInteger(FId);
    row.Open();
    if (row.IsEmpty()) {
        // Rolling back before the box keeps the transaction from staying open while the message
        // waits for an answer.
        tx.Rollback();
        Box(mtError, kNotFound);
        return {};
    }
    const QString taken = row.Fields(0)->AsString();
    QString next = taken;
    DetermineNewControlNumber(next);
    session.ExecSQL(
        QStringLiteral("update \"Company.db\" set %1 = ?1 where %2 = ?2").arg(QuoteIdent(column), QuoteIdent(key)),
        {Text(next), FId}, Session::dbData);
    tx.Commit();
    // The caller's copy moves only after the commit. On a missing row it keeps its value and the
    // returned number is empty.
    copy = next;
    return taken;
}

QString TCompany::IncControlNumber()
{
    // Starts from the present number, so that a failed draw assigns the same value back to the
    // members below.
    QString next = FControlNumber;
    const QString taken = AdvanceStored(QStringLiteral("CompM1"), next);
    FControlNumber = FCompM1 = next;
    return taken;
}

// When the host uses one control number for everything, inquiries share the main number and CompM2
// is not consulted.
QString TCompany::InqControlNumber() const
{
    return FHost.UseOneControlNo() ? FControlNumber : FInqControlNumber;
}

bool TCompany::SetInqControlNumber(const QString& Value)
{
    const bool one = FHost.UseOneControlNo();
    if (!UpdateCurrent(QStringLiteral("Id"), one ? QStringLiteral("CompM1") : QStringLiteral("CompM2"), Text(Value)))
        return false;
    if (one)
        FControlNumber = Value;
    else
        FInqControlNumber = Value;
    return true;
}

QString TCompany::IncInqControlNumber()
{
    if (FHost.UseOneControlNo()) {
        QString next = FControlNumber;
        const QString taken = AdvanceStored(QStringLiteral("CompM1"), next);
        FControlNumber = next;
        return taken;
    }
    // The member is passed by reference, so AdvanceStored() itself moves it on to the following
    // number.
    return AdvanceStored(QStringLiteral("CompM2"), FInqControlNumber);
}

// With a shared number, the main number's switch decides for inquiries too.
bool TCompany::UseInqAutoControl() const
{
    return FHost.UseOneControlNo() ? FUseAutoControl : FUseInqAutoControl;
}

bool TCompany::SetOtherNumber(const QString& Value)
{
    if (!UpdateCurrent(QStringLiteral("Id"), QStringLiteral("CompM3"), Text(Value)))
        return false;
    FOtherNumber = Value;
    return true;
}

// Proposes the next number without using it up; PutNextCntrl() moves the counter once the number
// has been used. The result is empty when automatic numbering is off.
QString TCompany::GetNextCntrl()
{
    if (!FUseAutoControl)
        return {};
    // Read inside the caller's write transaction (the registration screen's), the proposal is held for it: on the
    // database server, whose transactions do not lock the whole data folder as the embedded files' do, another
    // workstation could otherwise take the same number between this read and its use.
    if (Session().InTransaction())
        kyx::db::LockDraw(Session(), Session::dbData, kTable);
    // The stored number is read again because another workstation may have moved it since SetId().
    // If the row is missing, the last known number is returned.
    const QVariant stored = Select(QStringLiteral("CompM1"), FIdColName, FId);
    if (stored.isValid())
        FCompM1 = FControlNumber = stored.toString();
    return FCompM1;
}

// Moves the counter only if it still stands at the number that was used. With "1005" stored, using
// "1005" stores "1006" and gives Moved; using "2000" leaves "1005" and gives Changed.
TCompany::TCounterMove TCompany::AdvancePastUsed(const QString& CntrlNo)
{
    // The write lock is taken before the stored number is read: two workstations cannot both find it equal
    // to the number they used and both move it from there.
    Transaction tx(Session(), QStringLiteral("Company"));
    kyx::db::LockDraw(Session(), Session::dbData, kTable);
    const QVariant stored = Select(QStringLiteral("CompM1"), FIdColName, FId);
    if (!stored.isValid()) {
        tx.Rollback();
        Box(mtError, kNotFound);
        return TCounterMove::NoRow;
    }
    // The members take the stored number even when the counter is not moved, so they match the
    // table after a Changed result too.
    FCompM1 = FControlNumber = stored.toString();
    if (CntrlNo != FCompM1) {
        tx.Rollback();
        return TCounterMove::Changed;
    }
    QString next = CntrlNo;
    DetermineNewControlNumber(next);
    if (!UpdateCurrent(FIdColName, QStringLiteral("CompM1"), Text(next)))
        return TCounterMove::NoRow;
    tx.Commit();
    FCompM1 = FControlNumber = next;
    return TCounterMove::Moved;
}

// Returns false only when the company's row could not be updated. A number typed by the user is a
// valid outcome: it brings a warning, and the counter stays for the next registration.
bool TCompany::PutNextCntrl(const QString& CntrlNo)
{
    if (!FUseAutoControl)
        return true;
    switch (AdvancePastUsed(CntrlNo)) {
    case TCounterMove::NoRow:
        return false;
    case TCounterMove::Changed:
        Box(mtWarning, QStringLiteral("Control Number changed by a user.\nThe Auto Control Number in the company "
                                      "table will not be updated."));
        return true;
    case TCounterMove::Moved:
        return true;
    }
    return true;
}

// ---- look-ups ----

QVariant TCompany::Select(const QString& column, const QString& whereColumn, const QVariant& value) const
{
    // Column names cannot be bound as parameters, so they are quoted into the text while the value
    // is bound. The order makes a search by name or code repeatable: of several matches, the row
    // with the lowest key is used.
    Query row(&Session(), Session::dbData,
              QStringLiteral("select %1 from \"Company.db\" where %2 = :Value order by %3")
                  .arg(QuoteIdent(column), QuoteIdent(whereColumn), QuoteIdent(FIdColName)));
    row.SetName(QStringLiteral("Company"));
    row.ParamByName(QStringLiteral("Value"))->SetValue(value);
    row.Open();
    if (row.IsEmpty())
        return {}; // invalid: no row
    const QVariant stored = row.Fields(0)->StoredValue();
    // A NULL column comes back as a valid empty text, so an invalid result means only that no row
    // matched. LoadActiveCompany(), GetNextCntrl() and CompCodeExists() depend on that difference.
    return stored.isNull() ? QVariant(QString()) : stored;
}

// Changes one column of the current company's row; the caller names the key column, but the key
// value is FId in each case. It opens no transaction of its own, so AdvancePastUsed() can call it
// inside one.
bool TCompany::UpdateCurrent(const QString& keyColumn, const QString& column, const QVariant& value)
{
    const int changed = Session().ExecSQL(QStringLiteral("update \"Company.db\" set %1 = ?1 where %2 = ?2")
                                              .arg(QuoteIdent(column), QuoteIdent(keyColumn)),
                                          {value, FId}, Session::dbData);
    if (changed == 0) {
        Box(mtError, kNotFound);
        return false;
    }
    return true;
}

int TCompany::GetCompanyCount() const
{
    return int(
        Session().SelectValue(QStringLiteral("select count(*) from \"Company.db\""), {}, Session::dbData).toLongLong());
}

QList<std::pair<QString, int>> TCompany::GetCompanyNames() const
{
    kyx::db::Table table(&Session(), Session::dbData, kTable);
    table.Open();
    QList<std::pair<QString, int>> names;
    // The fields are fetched once before the loop; their values follow the row as the table moves
    // on.
    const kyx::db::Field* name = table.FieldByName(QStringLiteral("Name1"));
    const kyx::db::Field* id = table.FieldByName(FIdColName);
    for (table.First(); !table.Eof(); table.Next())
        names.append({name->AsString(), id->AsInteger()});
    return names;
}

// Reads from the table, not from the loaded copy, so it works for a company that is not current.
// An invalid result means that no row has this id.
QVariant TCompany::GetCompanyValue(int Id, const QString& FieldName) const
{
    Query row(&Session(), Session::dbData,
              QStringLiteral("select * from \"Company.db\" where %1 = :Id").arg(QuoteIdent(FIdColName)));
    row.SetName(QStringLiteral("Company"));
    row.ParamByName(QStringLiteral("Id"))->SetAsInteger(Id);
    row.Open();
    return row.IsEmpty() ? QVariant() : row.FieldByName(FieldName)->Value();
}

QString TCompany::GetNameFromID(int CompanyID) const
{
    return Select(QStringLiteral("Name1"), FIdColName, CompanyID).toString();
}

// Searches the Id column whatever the state, whereas GetNameFromID() uses the state's key column.
// The two agree only where that column is Id.
QString TCompany::GetCompanyName(int ID) const
{
    return Select(QStringLiteral("Name1"), QStringLiteral("Id"), ID).toString();
}

QString TCompany::GetCompanyName(const QString& CMF) const
{
    return Select(QStringLiteral("Name1"), QStringLiteral("XOQCode"), Text(CMF)).toString();
}

QString TCompany::GetCMF(int CompanyID) const
{
    return Select(QStringLiteral("XOQCode"), FIdColName, CompanyID).toString();
}

// Works out the key column again from the host's current state before the search. The new column
// stays in force for later calls, which is why this method is not const.
QString TCompany::GetCompanyCMF(int ID)
{
    FIdColName = KeyColumnOf(FHost.StateCode());
    return GetCMF(ID);
}

QString TCompany::GetCMF(const QString& CompanyName) const
{
    return Select(QStringLiteral("XOQCode"), QStringLiteral("Name1"), Text(CompanyName)).toString();
}

// Returns 0 when no row has the code, as GetCompanyIdFromName() does for an unknown name.
int TCompany::GetCompanyId(const QString& Identifier) const
{
    return int(Select(FIdColName, QStringLiteral("XOQCode"), Text(Identifier)).toLongLong());
}

int TCompany::GetCompanyIdFromName(const QString& Identifier) const
{
    return int(Select(FIdColName, QStringLiteral("Name1"), Text(Identifier)).toLongLong());
}

QString TCompany::GetCompanyType(int ID) const
{
    return Select(QStringLiteral("CompType"), FIdColName, ID).toString();
}

TCompanyType TCompany::GetCompanyType(const QString& cType)
{
    if (cType.isEmpty())
        return ctDealer;
    // Only the first character counts. The enum values follow the order of the letters and start
    // at 1, so the letter at position 0 gives value 1; a letter not in the list gives ctUnknown.
    const qsizetype position = CompanyTypeChar.indexOf(cType.front());
    return position < 0 ? ctUnknown : static_cast<TCompanyType>(position + 1);
}

// The way back from a type to its letter, one position lower. Values outside the list, such as a
// type without a letter, give empty text.
QString TCompany::GetCompanyCoType(TCompanyType cType)
{
    const int n = int(cType);
    return (n >= 1 && n <= CompanyTypeChar.size()) ? QString(CompanyTypeChar[n - 1]) : QString();
}

QString TCompany::GetTempTagCompType(const QString& CMF) const
{
    return Select(QStringLiteral("CompType"), QStringLiteral("XOQCode"), Text(CMF)).toString();
}

void TCompany::SetTempTagCompType(const QString& CMF, const QString& Value)
{
    // The inner select picks the same row that GetTempTagCompType() reads, so among rows sharing a
    // code only the one with the lowest key changes. A code without a row changes nothing and
    // shows no message.
    Session().ExecSQL(QStringLiteral("update \"Company.db\" set \"CompType\" = ?1 where rowid = (select rowid from "
                                     "\"Company.db\" where \"XOQCode\" = ?2 order by %1 limit 1)")
                          .arg(QuoteIdent(FIdColName)),
                      {Text(Value), Text(CMF)}, Session::dbData);
}

bool TCompany::CompCodeExists(const QString& Code) const
{
    return Select(QStringLiteral("XOQCode"), QStringLiteral("XOQCode"), Text(Code)).isValid();
}

// Finds the lowest unused id: 1, 2 and 4 give 3, 1 to 3 give 4, and an empty table gives 1.
int TCompany::GetNextFreeCompanyId() const
{
    Query ids(&Session(), Session::dbData, QStringLiteral("select %1 from \"Company.db\"").arg(QuoteIdent(FIdColName)));
    ids.Open();
    QSet<int> used;
    for (ids.First(); !ids.Eof(); ids.Next())
        used.insert(ids.Fields(0)->AsInteger());
    const int n = ids.RecordCount();
    // Looking as far as the row count is enough: n rows can fill 1 to n at most, and if they do, n
    // + 1 is free.
    for (int j = 1; j <= n; ++j) {
        if (!used.contains(j))
            return j;
    }
    return n + 1;
}

// The code has to match an entry exactly, including case.
bool TCompany::SpecialStore(const QString& sCMF) const
{
    return FHost.SpecialStoreCodes().contains(sCMF);
}

// Removes the company's folder but not its row, which is left to the caller; true means that the
// caller may go on. The active company is refused, as its folder is in use.
bool TCompany::DeleteCompany(kyx::db::Dataset& CompanyTbl)
{
    const int id = CompanyTbl.FieldByName(FIdColName)->AsInteger();
    if (id == FHost.ActiveCompanyId()) {
        Box(mtConfirmation, QStringLiteral("Cannot currently delete the active company."));
        return false;
    }
    if (id > 0)
        DeleteDirectoryTree(FHost.DataPath() + QStringLiteral("Company ") + QString::number(id));
    return true;
}

void DeleteDirectoryTree(const QString& Path)
{
    if (Path.isEmpty())
        return;
    // With an error code passed in, a file system failure is not thrown. The code is not looked
    // at, so a folder that is missing or cannot be fully removed goes unreported.
    std::error_code error;
    std::filesystem::remove_all(std::filesystem::path(Path.toStdString()), error);
}
