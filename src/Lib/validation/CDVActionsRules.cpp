// Actions of the validation engine that check values against lists and queries, react to field
// changes (profiles by change and by length, VIN and ZIP explosions) and build map keys.
#include "Lib/validation/CDVEngine.h"
#include "Lib/validation/CDVErrorLog.h"
#include "Lib/validation/CDVInterface.h"
#include "Lib/validation/CDVQueryRunner.h"
#include "Lib/validation/CDVValues.h"
#include "Lib/validation/CDVVinAnswer.h"

namespace
{

// The value under `name` in a list of "name=value" lines, letter case ignored; empty when absent.
QString valueOfName(const QStringList& lines, const QString& name)
{
    // The first matching line wins, and the name ends at the first equals sign: "a=b=c" gives
    // "b=c" for "a". Lines without one are passed over.
    for (const QString& line : lines) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq >= 0 && QStringView(line).left(eq).compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1);
    }
    return {};
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Queries

bool TCDV::RunQuery(const QString& db, const QString& sql, const QStringList& values, QVariant* first)
{
    // False means that the query could not be run; the reason is logged here and `first` is left
    // untouched. An answer without rows is a success with a null value, so callers have to tell
    // the two apart.
    ICDVQueryRunner* runner = QueryRunner();
    if (!runner) {
        LogError(QStringLiteral("No database connection for %1").arg(db));
        return false;
    }
    QList<QVariantList> rows;
    QString error;
    if (!runner->Run(db, sql, values, &rows, &error)) {
        LogError(error);
        return false;
    }
    *first = rows.isEmpty() || rows.first().isEmpty() ? QVariant() : rows.first().first();
    return true;
}

// The line holds the field, the database, the statement and then the values. The statement's first
// column of the first row is read as a count: a 2 passes actLimitToQuery and fails actNotInListOf,
// a 0 does the opposite.
void TCDV::QueryRule(const QStringList& p, const QString& action, bool passWhenFound)
{
    TCDVField* field = NeedField(p.at(0));
    if (!field)
        return;
    // A field name alone, or an empty statement, removes the rule. Two items fit neither form and
    // are reported below.
    if (p.size() == 1 || (p.size() > 2 && p.at(2).isEmpty())) {
        field->DeleteAction(action);
        return;
    }
    if (p.size() < 3) {
        LogError(QStringLiteral("Missing parameter"));
        return;
    }
    // Items from the fourth on: a field's value when they name one, else their text. Bound, never
    // put into the statement.
    QStringList values;
    for (qsizetype i = 3; i < p.size(); ++i) {
        const TCDVField* source = m_fields.FieldByName(p.at(i));
        values << (source ? TextOf(source) : p.at(i));
    }
    QVariant first;
    // After a failed query there is no verdict, so nothing is stored and an earlier rule stays as
    // it was. The same holds for an answer that is not an integer.
    if (!RunQuery(p.at(1), p.at(2), values, &first))
        return;
    // No row or a null answer counts as 0.
    qint64 count = 0;
    if (!first.isNull()) {
        bool ok = false;
        // The whole text has to be an integer: " 3 " passes after trimming, "3.0" does not.
        count = first.toString().trimmed().toLongLong(&ok);
        if (!ok) {
            LogError(QStringLiteral("'%1' is not a valid integer value").arg(first.toString()));
            return;
        }
    }
    StoreRule(field, action, passWhenFound ? count != 0 : count == 0, p);
}

void TCDV::actLimitToQuery(const QStringList& p)
{
    QueryRule(p, QStringLiteral("actLimitToQuery"), true);
}

void TCDV::actNotInListOf(const QStringList& p)
{
    QueryRule(p, QStringLiteral("actNotInListOf"), false);
}

void TCDV::actLimitTo(const QStringList& p)
{
    TCDVField* field = NeedField(p.at(0));
    if (!field)
        return;
    if (p.size() == 1) {
        field->DeleteAction(QStringLiteral("actLimitTo"));
        return;
    }
    // The value is compared with the items from the second on, ignoring letter case but not
    // blanks. A miss does not change the field; it becomes the stored verdict. An empty value
    // passes only when the line has an empty item.
    const QString value = TextOf(field);
    bool found = false;
    for (qsizetype i = 1; i < p.size() && !found; ++i)
        found = p.at(i).compare(value, Qt::CaseInsensitive) == 0;
    // The stored copy carries the field's own name in place of the spelling on the line.
    QStringList stored = p;
    stored[0] = field->FieldName();
    StoreRule(field, QStringLiteral("actLimitTo"), found, stored);
}

void TCDV::actSetQuery(const QStringList& p)
{
    // The order is field, list, parameter, statement, with the last two optional. The table asks
    // for no minimum, so this is the one count check.
    if (p.size() < 2 || p.size() > 4) {
        LogError(QStringLiteral("Incorrect number of parameter for actSetQuery"));
        return;
    }
    // The list is changed before the field is looked up, so its new statement and parameter stay
    // even when the field does not exist.
    TCDVComboItem* list = SetQueryList(p);
    if (!list)
        return;
    TCDVField* field = NeedField(p.at(0));
    if (!field)
        return;
    // A list whose query failed holds no codes to judge by: the value stays.
    if (list->Loaded() && list->ComboType() != cbtEditable && list->IndexOfCode(TextOf(field)) < 0)
        UpdateFieldValue(field, QString());
    PointListControlsAt(field, list);
}

// The named look-up list with the statement and parameter of the line put in; nullptr, logged, when there is
// no such list or it refuses either.
TCDVComboItem* TCDV::SetQueryList(const QStringList& p)
{
    // OnSetQuery gets a local copy of the name, and the look-up and the error message use what it
    // holds afterwards.
    QString listName = p.at(1);
    if (OnSetQuery)
        OnSetQuery(this, listName);
    TCDVComboItem* list = m_comboList ? m_comboList->LookupListByName(listName) : nullptr;
    if (!list) {
        LogError(QStringLiteral("List %1 not found").arg(listName));
        return nullptr;
    }
    QString error;
    const QString sql = p.size() > 3 ? p.at(3) : QString();
    // Empty or unchanged texts do not reach the setters, so a repeated line leaves the list as it
    // is. The statement is set before the parameter.
    if (!sql.isEmpty() && sql != list->SQL() && !list->SetSQL(sql, &error)) {
        LogError(error);
        return nullptr;
    }
    const QString parameter = p.size() > 2 ? p.at(2) : QString();
    if (!parameter.isEmpty() && parameter != list->Parameter() && !list->SetParameter(parameter, &error)) {
        LogError(error);
        return nullptr;
    }
    return list;
}

// The field's combo and radio controls show the list from now on.
void TCDV::PointListControlsAt(TCDVField* field, TCDVComboItem* list)
{
    // m_comboList is not tested here: the caller got `list` from it, so it exists.
    const TCDVCtrlList& controls = field->Controls();
    for (int i = 0; i < controls.Count(); ++i) {
        ICDVInterface* control = controls.Controls(i)->GetControl();
        if (!control || (control->CDVCompontType() != cctCombo && control->CDVCompontType() != cctRadio))
            continue;
        // Re-pointed: the list it showed before must not overwrite it when that one reloads.
        for (int l = 0; l < m_comboList->Count(); ++l) {
            if (TCDVComboItem* other = m_comboList->LookupLists(l); other && other != list)
                other->RemoveControl(control->GetComponent());
        }
        list->AddControl(control->GetComponent());
    }
}

// ---------------------------------------------------------------------------------------------
// Custom rules and field changes

void TCDV::actCustom(const QStringList& p)
{
    // The first item is part of the rule's name, so a field can carry several custom rules side by
    // side, such as "actCustomX" and "actCustomY".
    const QString rule = QStringLiteral("actCustom") + p.at(0);
    if (p.size() == 1) {
        // The item alone names no fields, so the rule is taken off the whole field list.
        for (const auto& field : m_fields)
            field->DeleteAction(rule);
        return;
    }
    // Without a handler, or on a read-only engine, the rule passes.
    bool valid = true;
    // Asked once per line; all fields named on the line get the same verdict.
    if (!m_readOnly && OnCustomValidation)
        OnCustomValidation(this, p.at(0), valid);
    for (qsizetype i = 1; i < p.size(); ++i) {
        if (TCDVField* field = NeedField(p.at(i)))
            StoreRule(field, rule, valid, p);
    }
}

void TCDV::actDataChange(const QStringList& p)
{
    TCDVField* field = NeedField(p.at(0));
    if (!field)
        return;
    const QString action = QStringLiteral("actDataChange");
    if (p.size() == 1) {
        // Deleted first so that the short line replaces the parameters of the old rule. What
        // remains is a rule with just the field name and no profile to trigger.
        field->DeleteAction(action);
        StoreRule(field, action, true, p);
        return;
    }
    // The profiles run in the order of the line and before the rule is stored. An unchanged value
    // triggers none, yet the rule is stored all the same.
    if (ValueDiffers(field)) {
        for (qsizetype i = 1; i < p.size(); ++i)
            TriggerProfile(p.at(i));
    }
    StoreRule(field, action, true, p);
}

void TCDV::actMapByLength(const QStringList& p)
{
    TCDVField* field = NeedField(p.at(0));
    if (!field)
        return;
    const QString action = QStringLiteral("actMapByLength");
    if (p.size() == 1) {
        field->DeleteAction(action);
        return;
    }
    // Read once before the loop, so a profile that changes the field does not affect the
    // conditions after it.
    const qsizetype length = TextOf(field).size();
    // Pairs of condition and profile; a last condition without a profile is ignored. For "12345"
    // the conditions "@5" and ">4" hold and "<5" does not. All matching pairs trigger their
    // profile, not just the first.
    for (qsizetype i = 1; i + 1 < p.size(); i += 2) {
        const QString& condition = p.at(i);
        if (condition.isEmpty())
            continue;
        // A text that is not a number gives 0: "@" then matches an empty field and ">" a filled
        // one.
        const int n = condition.mid(1).trimmed().toInt();
        const QChar op = condition.at(0);
        if ((op == u'<' && length < n) || (op == u'>' && length > n) || (op == u'@' && length == n))
            TriggerProfile(p.at(i + 1));
    }
    StoreRule(field, action, true, p);
}

// ---------------------------------------------------------------------------------------------
// Explosions

void TCDV::actVINExplosion(const QStringList& p)
{
    TCDVField* vin = NeedField(p.at(0));
    if (!vin)
        return;
    const QString action = QStringLiteral("actVINExplosion");
    if (p.size() == 1) {
        vin->DeleteAction(action);
        // Undoes the cvtOnExit that the full form sets at its end, so the control's mode changes
        // together with the rule.
        ChangeControlValidateType(vin, cvtImmediate);
        return;
    }
    // Decodes only when the VIN field itself started the pass and its value has changed. Other
    // runs just renew the rule and overwrite no target field.
    if (vin == m_triggerField && ValueDiffers(vin)) {
        QStringList values;
        if (!m_readOnly && OnVINExplosion)
            OnVINExplosion(this, TextOf(vin), values);
        // A workstation that decodes no VIN says nothing about this one: what the clerk typed stays.
        const bool unavailable = values.contains(kVinDecodingUnavailable, Qt::CaseInsensitive);
        for (qsizetype i = 1; i < p.size() && !unavailable; ++i) {
            // An item has the form target=name: "F1=year" puts the answer line "Year=2004" as
            // "2004" into F1. A name absent from the answer gives an empty text, so its target is
            // cleared.
            const qsizetype eq = p.at(i).indexOf(u'=');
            if (eq < 0)
                continue;
            if (TCDVField* target = NeedField(p.at(i).left(eq)))
                UpdateFieldValue(target, valueOfName(values, p.at(i).mid(eq + 1)));
        }
    }
    StoreRule(vin, action, true, p);
    ChangeControlValidateType(vin, cvtOnExit);
}

void TCDV::actZIPExplosion(const QStringList& p)
{
    TCDVField* zip = NeedField(p.at(0));
    if (!zip)
        return;
    const QString action = QStringLiteral("actZipExplosion");
    if (p.size() == 1) {
        zip->DeleteAction(action);
        ChangeControlValidateType(zip, cvtImmediate);
        return;
    }
    // One item removes the rule; the full form needs at least ZIP, city and state, which lets
    // ExplodeZipFields read items 1 and 2 without a check.
    if (p.size() < 3) {
        LogError(QStringLiteral("Missing parameter"));
        return;
    }
    if (ValueDiffers(zip))
        ExplodeZipFields(zip, p);
    StoreRule(zip, action, true, p);
    ChangeControlValidateType(zip, cvtOnExit);
}

// A changed ZIP code: the city, state and county fields of the line from the handler's answer (only when the
// ZIP field itself started the pass); the city keeps its value as the first choice.
void TCDV::ExplodeZipFields(TCDVField* zip, const QStringList& p)
{
    TCDVField* city = NeedField(p.at(1));
    // Starts with the present city at index 0, so it stays chosen unless the handler changes the
    // list or the index.
    QStringList cities;
    int index = -1;
    if (city && !IsEmpty(city)) {
        cities << TextOf(city);
        index = 0;
    }
    TCDVField* state = nullptr;
    TCDVField* county = nullptr;
    QString stateText;
    QString countyText;
    // When another field started the pass, state and county stay nullptr and are not written
    // below. The city then gets back the value it had.
    if (zip == m_triggerField) {
        state = NeedField(p.at(2));
        county = p.size() >= 4 ? NeedField(p.at(3)) : nullptr;
        // The fifth item is the starting text for the state. It is what gets written when no
        // handler replaces it.
        stateText = p.size() >= 5 ? p.at(4) : QString();
        if (!m_readOnly && OnZipExplosion)
            OnZipExplosion(this, TextOf(zip), cities, stateText, countyText, index);
    }
    if (city) {
        // A single city is chosen whatever index the handler left.
        if (cities.size() == 1)
            index = 0;
        // An index the handler left outside the list chooses no city.
        const bool chosen = index >= 0 && index < cities.size();
        UpdateFieldValue(city, chosen ? cities.at(index) : QString());
    }
    if (state)
        UpdateFieldValue(state, stateText);
    if (county)
        UpdateFieldValue(county, countyText);
    // Comes after the value is written, and gives the field the same list as codes and as texts.
    if (city)
        city->SetLookupList(cities, cities, index);
}

// ---------------------------------------------------------------------------------------------
// Maps

void TCDV::actMap(const QStringList& p)
{
    const QString& map = p.at(0);
    const QStringList specs = p.mid(1);
    // The map is first registered on its fields, each time with the full list of specs, and then
    // run once for the line.
    for (const QString& spec : specs) {
        if (TCDVField* field = NeedField(spec.section(u':', 0, 0)))
            field->AddMap(map, &specs);
    }
    ProcessAMap(map, specs);
}

void TCDV::ProcessAMap(const QString& map, const QStringList& specs)
{
    // A spec is a field name with an optional width. With "A:5" and "B", where A holds "AB" and B
    // holds "7", the key is "AB___7". The order of the specs is the order of the key parts.
    QString key;
    for (const QString& spec : specs) {
        const qsizetype colon = spec.indexOf(u':');
        const TCDVField* field = m_fields.FieldByName(colon < 0 ? spec : spec.left(colon));
        // A field that does not exist adds nothing, not even padding, so the parts after it move
        // forward.
        if (!field)
            continue;
        QString text = TextOf(field);
        bool ok = false;
        const int width = colon < 0 ? 0 : spec.mid(colon + 1).trimmed().toInt(&ok);
        // A width that is missing or not a number leaves the value unpadded. A value longer than
        // its width goes in whole.
        key += ok ? PadUnderScore(text, width) : text;
    }
    // The handler gets the finished key before the mapping is triggered, and the mapping uses what
    // the key holds afterwards.
    if (OnMapTranslate)
        OnMapTranslate(this, map, key);
    TriggerMapping(map, key);
}

void TCDV::actUnMap(const QStringList& p)
{
    // With a star the items after it are the maps to keep. Without one, only the first item is
    // read and that map is taken off all fields.
    if (p.at(0) == QLatin1String("*")) {
        // Changes the text of this action's log lines; RunAction brings the outer context back
        // afterwards, so the change ends with the action.
        m_context.Text = QStringLiteral("actUnMapAll");
        const QStringList keep = p.mid(1);
        for (const auto& field : m_fields)
            field->DeleteAllMaps(keep);
        return;
    }
    for (const auto& field : m_fields)
        field->DeleteMap(p.at(0));
}

void TCDV::actIndirectMap(const QStringList& p)
{
    TCDVField* field = NeedField(p.at(0));
    if (!field)
        return;
    const QString action = QStringLiteral("actIndirectMap");
    if (p.size() == 1) {
        field->DeleteAction(action);
        return;
    }
    // One item removes the rule and two or three are too few, since the database and the statement
    // are items 2 and 3.
    if (p.size() < 4) {
        LogError(QStringLiteral("Missing parameter"));
        return;
    }
    QString value;
    // Four items put the field's own value into the query. A fifth replaces it, as a field's value
    // when it names one, otherwise as plain text.
    if (p.size() == 4) {
        value = TextOf(field);
    } else {
        const TCDVField* source = m_fields.FieldByName(p.at(4));
        value = source ? TextOf(source) : p.at(4);
    }
    QVariant first;
    // A failed query neither triggers the mapping nor stores the rule. An answer without rows is
    // no failure: the mapping is triggered with the text of a null value.
    if (!RunQuery(p.at(2), p.at(3), {value}, &first))
        return;
    // The map is named by the database item (the second item is not read).
    TriggerMapping(p.at(2), CDVVarToStr(first));
    StoreRule(field, action, true, p);
}
