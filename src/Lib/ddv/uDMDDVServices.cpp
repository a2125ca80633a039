// The shared data module's services to screens: the quick filter, edit masks, the currency text of company
// columns, the standard template, field templates, look-ups, multi-selection and the copy services.
#include "Lib/ddv/uDMDDV.h"

#include "Lib/ddv/DDVMultiValue.h"
#include "framework/cCustomKyxApplHelpers.h"
#include "platform/db/DbError.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/Session.h"
#include "platform/db/Transaction.h"
#include "platform/db/WorkstationLocks.h"
#include "platform/ini/IniFile.h"
#include "platform/text/Currency.h"
#include "platform/ui/DialogService.h"

#include <exception>

using kyx::db::Session;

namespace {

// The name under which AlwaysHaveDefault both looks for the standard template and adds it; the two
// uses must agree, or a further row would be added each time.
const QString kStandardDefault = QStringLiteral("STANDARD DEFAULT");

// The dialog lives in a local static, created at the first call, so it can be installed at any
// time without regard to the start-up order of other units.
TMultiValueDialog& MultiValueDialogHook()
{
    static TMultiValueDialog dialog;
    return dialog;
}

// The quick filter's field, if it belongs to the dataset being filtered.
kyx::db::Field* FilterFieldOf(kyx::db::Field* field, const kyx::db::Dataset& dataSet)
{
    // The module has one filter field for all its datasets. Comparing addresses keeps a filter set
    // for one query from hiding rows in another.
    return field && &field->DataSet() == &dataSet ? field : nullptr;
}

// A null target means that the caller has no use for this column, which is then skipped.
void CopyText(kyx::db::Field* target, const kyx::db::Dataset& source, const QString& column)
{
    if (target)
        target->SetText(source.FieldByName(column)->AsString());
}

// The opposite direction of CopyText: a null source leaves the column as the new row already has
// it.
void CopyInto(kyx::db::Dataset& target, const QString& column, kyx::db::Field* source)
{
    if (source)
        target.FieldByName(column)->SetText(source->Text());
}

// Appends one row to a master query, leaving the query open or closed as it was; a failure drops the row.
void AppendRow(kyx::db::Dataset& query, const std::function<void()>& fill)
{
    // Remembered so that a query a screen is showing stays open, while one opened just for this
    // row is closed again.
    const bool wasOpen = query.Active();
    query.Open();
    try {
        query.Append();
        fill();
        query.Post();
    } catch (...) {
        // The failure may come before the row exists or after it was posted, for instance while
        // AfterPost stores it. Only a row still being entered can be cancelled, hence the test of
        // the state.
        if (query.State() == kyx::db::dsInsert || query.State() == kyx::db::dsEdit)
            query.Cancel();
        if (!wasOpen)
            query.Close();
        // Passed on after tidying up, so the caller learns that the row was not added.
        throw;
    }
    if (!wasOpen)
        query.Close();
}

} // namespace

// ---- quick filter ---------------------------------------------------------------------------------------------

void TdmDDV::qryDefaultFilterRecord(kyx::db::Dataset& dataSet, bool& accept) const
{
    // Rows are kept unless the filter says otherwise. It compares the start of the displayed text
    // and minds case: "Sm" keeps "Smith" but drops "smith" and "Goodsmith".
    accept = true;
    kyx::db::Field* field = FilterFieldOf(m_filterField, dataSet);
    if (GenericFilterText.isEmpty() || !field)
        return;
    accept = field->DisplayText().startsWith(GenericFilterText, Qt::CaseSensitive);
}

// The wider variant of the quick filter: the text may stand anywhere in the displayed value, so
// "mit" keeps "Smith". Case still counts.
void TdmDDV::GenericFilterData(kyx::db::Dataset& dataSet, bool& accept) const
{
    accept = true;
    kyx::db::Field* field = FilterFieldOf(m_filterField, dataSet);
    if (GenericFilterText.isEmpty() || !field)
        return;
    try {
        accept = field->DisplayText().contains(GenericFilterText, Qt::CaseSensitive);
    } catch (const std::exception&) {
        // A row whose text cannot be produced stays visible; the error does not interrupt the
        // filtering.
        accept = true;
    }
}

// ---- masks and currency text -------------------------------------------------------------------------------------

void TdmDDV::FixDynamicFieldDefs(kyx::db::Dataset& dataSet, const QStringList* list)
{
    // Without a list the field's name decides, in any case of letters: "ResZip" contains ZIP and
    // gets the mask, all other fields keep what they have.
    if (!list) {
        for (kyx::db::Field* field : dataSet.FieldList()) {
            if (field->FieldName().toUpper().contains(QLatin1String("ZIP")))
                field->SetEditMask(QStringLiteral("00000\\-9999;0; "));
        }
        return;
    }
    // Each line reads field=type. For "ResZip=ZIP" the sign is at position 6, which gives the
    // field ResZip and the type ZIP. Lines without the sign or with a field the dataset lacks are
    // skipped.
    for (const QString& line : *list) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        kyx::db::Field* field = eq < 0 ? nullptr : dataSet.FindField(line.left(eq));
        if (!field)
            continue;
        // Types are compared exactly, in capitals; an unknown one leaves the mask untouched.
        // CURRENCY clears it, so amounts can be typed freely.
        const QString type = line.mid(eq + 1);
        if (type == QLatin1String("ZIP"))
            field->SetEditMask(QStringLiteral("99999\\-9999;0; "));
        else if (type == QLatin1String("DATE"))
            field->SetEditMask(QStringLiteral("!99/99/9900;0; "));
        else if (type == QLatin1String("CURRENCY"))
            field->SetEditMask(QString());
    }
}

// The company columns that hold amounts in whole cents. The column names do not all show it, so
// WireCompanyCentColumns goes by this list; a column added here gets the money text at the next
// open.
const QStringList& TdmDDV::CompanyCentColumns()
{
    static const QStringList columns{QStringLiteral("Name2"), QStringLiteral("County"), QStringLiteral("MaxPrice"),
                                     QStringLiteral("CompM3"), QStringLiteral("CompL1")};
    return columns;
}

// Null shows as empty text, not as a zero amount. The display flag is ignored, so a cell reads the
// same whether shown or edited.
void TdmDDV::DollarGetText(kyx::db::Field& sender, QString& text, bool) const
{
    text = sender.IsNull() ? QString() : FormatXOQCurrency(sender.AsString(), true, true, false);
}

// Turns typed money into whole cents: "$1,234.50" becomes "1234.50" and is stored as 123450.
// Invalid or negative input throws and leaves the field as it was.
void TdmDDV::DollarSetText(kyx::db::Field& sender, const QString& text) const
{
    QString amount = text;
    amount.remove(QLatin1Char('$')).remove(QLatin1Char(',')).remove(QLatin1Char(' '));
    // Clearing the cell, or typing just a dollar sign, stores zero and not null.
    if (amount.isEmpty()) {
        sender.SetAsString(QStringLiteral("0"));
        return;
    }
    const std::optional<kyx::Currency> value = kyx::Currency::fromString(amount);
    // The message quotes the text as typed, not the stripped amount, so the user recognises the
    // entry.
    if (!value)
        throw kyx::db::InvalidValueError(QStringLiteral("'%1' is not a valid amount").arg(text),
                                         sender.DataSet().Name(), sender.FieldName());
    if (*value < kyx::Currency())
        throw kyx::db::InvalidValueError(QStringLiteral("'%1': the amount cannot be negative").arg(text),
                                         sender.DataSet().Name(), sender.FieldName());
    sender.SetAsString(QString::number(value->toCents()));
}

// ---- the standard template ------------------------------------------------------------------------------------------

void TdmDDV::AlwaysHaveDefault()
{
    // An open template query ends the check at once, without a transaction or a lock.
    if (qryDefault->Active())
        return;
    // Look and insert under one write lock, so two workstations never both add the template.
    kyx::db::Transaction transaction(*m_session, QStringLiteral("Defaults"));
    kyx::db::LockDraw(*m_session, Session::dbCompany, QStringLiteral("Defaults.db"));
    const QVariant found = m_session->SelectValue(
        QStringLiteral("SELECT DefaultName from Defaults where DefaultName = :DefaultName"), {kStandardDefault},
        Session::dbCompany);
    // NextDefault reads the highest id under the lock already held here, so the number cannot be
    // taken before the insert, and DrawId is not needed.
    if (found.isNull())
        m_session->ExecSQL(QStringLiteral("INSERT INTO Defaults (DefaultName, Id) VALUES (:DefaultName, :Id)"),
                           {kStandardDefault, NextDefault()}, Session::dbCompany);
    // Also commits when the template was found, which ends the transaction in both cases.
    transaction.Commit();
}

// ---- field templates and look-ups ------------------------------------------------------------------------------------

QString TdmDDV::decode(const QString& fieldval, const kyx::db::Dataset* dataSet) const
{
    // Replaces each <field> by that field's text. If Name holds "Lee", "Dear <Name> <>" gives
    // "Dear Lee <>". Unknown names, or any name without a dataset, give nothing. Only the template
    // is scanned, so a "<" inside a field's value is copied as it is.
    QString out;
    qsizetype i = 0;
    while (i < fieldval.size()) {
        if (fieldval.at(i) != QLatin1Char('<')) {
            out += fieldval.at(i++);
            continue;
        }
        const qsizetype close = fieldval.indexOf(QLatin1Char('>'), i + 1);
        if (close < 0)
            break; // an unclosed placeholder at the end is dropped
        const QString name = fieldval.mid(i + 1, close - i - 1);
        // An empty pair is no placeholder and is kept literally.
        if (name.isEmpty()) {
            out += QStringLiteral("<>");
        } else if (const kyx::db::Field* field = dataSet ? dataSet->FindField(name) : nullptr) {
            out += field->AsString();
        }
        i = close + 1;
    }
    return out;
}

QString TdmDDV::ReadiniSQL(const QString& filename, const QString& section, const QString& key) const
{
    // The two parts are joined without a separator, so the path has to end in one.
    const kyx::IniFile ini(m_host->ExePath() + filename);
    // With a key the single value is returned unchanged. If it is missing the caller receives this
    // sentence in its place, not an empty string.
    if (!key.isEmpty())
        return ini.readValue(section, key).value_or(QStringLiteral("Section or Key is not available"));
    QString sql;
    for (const QString& line : ini.readSectionValues(section)) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Only the text up to the first equals sign is cut: "2=where Id=5" yields "where Id=5". An
        // SQL line that contains such a sign therefore needs a key in front, or its beginning is
        // lost.
        sql += (eq < 0 ? line : line.mid(eq + 1)) + QStringLiteral("\r\n");
    }
    return SQLStringReplace(sql, QString(), QString(), rrtPath);
}

bool TdmDDV::LookupHasValue(const QString& lookupName, const QString& value) const
{
    const TCDVComboItem* list = CDVComboItems.LookupListByName(lookupName);
    // Looks among the codes, not the descriptions. A list that does not exist counts as not having
    // the value.
    return list && list->CodeList().contains(value);
}

void TdmDDV::ReloadComboList(const QString& aQryName)
{
    TCDVComboItem* list = CDVComboItems.LookupListByName(aQryName);
    if (!list) {
        // A missing list is reported to the user and nothing is loaded.
        ShowMessage(QStringLiteral("CDVQUERY:") + aQryName + QStringLiteral(" is missing."));
        return;
    }
    list->LoadFromQuery();
}

// Has to be called before GetMultiValue can work; until then that method logs an error and returns
// false.
void TdmDDV::SetMultiValueDialog(TMultiValueDialog dialog)
{
    MultiValueDialogHook() = std::move(dialog);
}

// Lets the user pick several codes of a look-up list. The value is replaced only when the dialog
// is confirmed with a choice that fits; on cancel, or with no list or dialog, it stays unchanged
// and the result is false.
bool TdmDDV::GetMultiValue(QString& value, const QString& lookupDesc, const QString& lookupName, int maxEntries)
{
    const TCDVComboItem* list = CDVComboItems.LookupListByName(lookupName);
    const TMultiValueDialog& dialog = MultiValueDialogHook();
    if (!list || !dialog) {
        m_host->LogError(list ? QStringLiteral("No multi-selection dialog is installed")
                              : QStringLiteral("The lookup list %1 does not exist").arg(lookupName),
                         QStringLiteral("TdmDDV.GetMultiValue"));
        return false;
    }
    TDDVMultiValue choice(list->CodeList(), list->DescList(), maxEntries);
    QStringList chooseFrom, selected;
    // Divides the list according to the present value, so the dialog opens with the earlier choice
    // on its selected side.
    choice.Sides(value, &chooseFrom, &selected);
    const QString title = QStringLiteral("Select %1(s)").arg(lookupDesc);
    // Too large a choice brings the message and then the dialog again with the same two lists,
    // which are not rebuilt. The loop ends with a fitting choice or a cancel.
    while (dialog(title, chooseFrom, selected)) {
        const QString joined = choice.Join(selected);
        if (choice.Fits(joined)) {
            value = joined;
            return true;
        }
        MessageDlg(QStringLiteral("Please select %1 entries or less.").arg(maxEntries), mtError, mbOK);
    }
    return false;
}

// ---- copy services ------------------------------------------------------------------------------------------------

bool TdmDDV::CopyOwnerTo(const QVariant& ownerKey, kyx::db::Field* nameField, kyx::db::Field* addr1Field,
                         kyx::db::Field* addr2Field, kyx::db::Field* zipField, kyx::db::Field* cityField,
                         kyx::db::Field* stateField, kyx::db::Field* countyField, kyx::db::Field* idField,
                         kyx::db::Field* typeField, kyx::db::Field* dismantlerField)
{
    bool numeric = false;
    // The key may arrive as a number or as text. An empty or non-numeric one ends the call before
    // the query or any target is touched.
    const qlonglong key = ownerKey.toString().trimmed().toLongLong(&numeric);
    if (!numeric)
        return false;
    kyx::db::Query& q = *qryDropDown;
    // This query is shared with CopyLienTo, so whatever it held before is closed before the SQL is
    // replaced.
    q.Close();
    q.SetSQL(QStringLiteral("SELECT * FROM Owner.DB\nWHERE ID = :ID"));
    q.ParamByName(QStringLiteral("ID"))->SetAsInteger(key);
    q.Open();
    // Kept in a variable because the query is closed before the result is returned. If no owner
    // matches, the target fields keep their values.
    const bool found = !q.IsEmpty();
    if (found) {
        CopyText(nameField, q, QStringLiteral("Name"));
        CopyText(addr1Field, q, QStringLiteral("ResAddress1"));
        CopyText(addr2Field, q, QStringLiteral("ResAddress2"));
        CopyText(zipField, q, QStringLiteral("ResZip"));
        CopyText(cityField, q, QStringLiteral("ResCity"));
        CopyText(stateField, q, QStringLiteral("ResState"));
        CopyText(countyField, q, QStringLiteral("County"));
        // The id field of the screen receives the owner's licence number, not the key of the owner
        // row.
        CopyText(idField, q, QStringLiteral("License"));
        CopyText(typeField, q, QStringLiteral("OwnerType"));
        CopyText(dismantlerField, q, QStringLiteral("DismantlerNum"));
    }
    q.Close();
    return found;
}

void TdmDDV::CreateNewOwner(kyx::db::Field* nameField, kyx::db::Field* addr1Field, kyx::db::Field* addr2Field,
                            kyx::db::Field* zipField, kyx::db::Field* cityField, kyx::db::Field* stateField,
                            kyx::db::Field* countyField, kyx::db::Field* idField, kyx::db::Field* typeField,
                            kyx::db::Field*)
{
    // Going through the master query brings its events along: AfterInsert proposes the id, and the
    // post stores the row by way of GenericPostUpdate, which checks that id.
    kyx::db::Dataset& q = *qryOwner;
    AppendRow(q, [&] {
        CopyInto(q, QStringLiteral("Name"), nameField);
        CopyInto(q, QStringLiteral("ResAddress1"), addr1Field);
        CopyInto(q, QStringLiteral("ResAddress2"), addr2Field);
        CopyInto(q, QStringLiteral("ResZip"), zipField);
        CopyInto(q, QStringLiteral("ResCity"), cityField);
        CopyInto(q, QStringLiteral("ResState"), stateField);
        CopyInto(q, QStringLiteral("County"), countyField);
        // Mirrors CopyOwnerTo: the same field that receives the licence there supplies it here.
        CopyInto(q, QStringLiteral("License"), idField);
        CopyInto(q, QStringLiteral("OwnerType"), typeField);
    });
}

bool TdmDDV::CopyLienTo(const QVariant& lienKey, kyx::db::Field* nameField, kyx::db::Field* addr1Field,
                        kyx::db::Field* addr2Field, kyx::db::Field* zipField, kyx::db::Field* cityField,
                        kyx::db::Field* stateField)
{
    bool numeric = false;
    // The same rule as in CopyOwnerTo: without a numeric key nothing is read and nothing changes.
    const qlonglong key = lienKey.toString().trimmed().toLongLong(&numeric);
    if (!numeric)
        return false;
    kyx::db::Query& q = *qryDropDown;
    q.Close();
    q.SetSQL(QStringLiteral("SELECT * FROM LIEN.DB\nWHERE ID = :ID"));
    q.ParamByName(QStringLiteral("ID"))->SetAsInteger(key);
    q.Open();
    const bool found = !q.IsEmpty();
    if (found) {
        CopyText(nameField, q, QStringLiteral("Name"));
        CopyText(addr1Field, q, QStringLiteral("Address1"));
        CopyText(addr2Field, q, QStringLiteral("Address2"));
        CopyText(zipField, q, QStringLiteral("Zip"));
        CopyText(cityField, q, QStringLiteral("City"));
        CopyText(stateField, q, QStringLiteral("State"));
    }
    // Closed again whether or not a row was found, so no lienholder data stays in the shared
    // query.
    q.Close();
    return found;
}

void TdmDDV::CreateNewLien(kyx::db::Field* nameField, kyx::db::Field* addr1Field, kyx::db::Field* addr2Field,
                           kyx::db::Field* zipField, kyx::db::Field* cityField, kyx::db::Field* stateField)
{
    // As with owners, the id and the other presets come from the query's own events, so only the
    // address columns are filled here.
    kyx::db::Dataset& q = *qryLien;
    AppendRow(q, [&] {
        CopyInto(q, QStringLiteral("Name"), nameField);
        CopyInto(q, QStringLiteral("Address1"), addr1Field);
        CopyInto(q, QStringLiteral("Address2"), addr2Field);
        CopyInto(q, QStringLiteral("Zip"), zipField);
        CopyInto(q, QStringLiteral("City"), cityField);
        CopyInto(q, QStringLiteral("State"), stateField);
    });
}

void TdmDDV::CreateNewMake(const QString& newMake)
{
    kyx::db::Dataset& q = *qryMake;
    AppendRow(q, [&] {
        // The name serves as code and description alike. A make has no numeric id, so none is
        // drawn; the AfterPost from WireMake stores the row.
        q.FieldByName(QStringLiteral("Code"))->SetAsString(newMake);
        q.FieldByName(QStringLiteral("Description"))->SetAsString(newMake);
    });
}
