/*
 * Judges the value of a dataset field against its state, bounds, lookup list and stored rule
 * results, then shows the outcome on the linked controls. Validate reads the value through
 * DataFieldValue, keeps the verdict and message in the record, and passes a control state on to
 * SetCDVCtrlState. Stored rules are not run here: AddAction records a result that the next
 * Validate reads, so results must be stored before that pass. The list at the end owns the records
 * by position and has a second index by folded name, and the two must change together.
 */
#include "Lib/validation/CDVField.h"

#include "Lib/validation/CDVInterface.h"
#include "Lib/validation/CDVScheme.h"
#include "Lib/validation/CDVValues.h"

// The host is held as a plain pointer and asked again for its dataset and scheme on each use, so
// it must outlive the record unless it is null. The index is just a starting hint that DataField
// checks against the name.
TCDVField::TCDVField(ICDVFieldHost* host, const QString& fieldName, int fieldIndex)
    : m_host(host), m_fieldName(fieldName), m_fieldIndex(fieldIndex)
{
}

TCDVField::~TCDVField() = default;

// ---------------------------------------------------------------------------------------------
// The dataset field and its value

ICDVDataField* TCDVField::DataField() const
{
    ICDVDataSet* dataSet = m_host ? m_host->CDVDataSet() : nullptr;
    if (!dataSet || m_fieldName.isEmpty())
        return nullptr;
    // The remembered position is tried first to avoid a scan. This test is case-sensitive, so a
    // name that differs in case falls through to the scan below, which accepts it.
    if (m_fieldIndex >= 0 && m_fieldIndex < dataSet->FieldCount()) {
        ICDVDataField* field = dataSet->Field(m_fieldIndex);
        if (field && field->FieldName() == m_fieldName)
            return field;
    }
    // The dataset's fields moved: find this one by name and remember where it is now.
    for (int i = 0; i < dataSet->FieldCount(); ++i) {
        ICDVDataField* field = dataSet->Field(i);
        if (field && field->FieldName().compare(m_fieldName, Qt::CaseInsensitive) == 0) {
            m_fieldIndex = i;
            return field;
        }
    }
    return nullptr;
}

QVariant TCDVField::OriFieldValue() const
{
    const ICDVDataField* field = DataField();
    if (!field || field->IsNull())
        return QString();
    if (CDVIsMemoOrBlob(field->DataType()))
        return field->Text();
    return field->Value();
}

QVariant TCDVField::DataFieldValue() const
{
    // A typed empty, non-null string is not a null variant, so emptying a control is judged as
    // empty input instead of falling back to the dataset value.
    return m_newValue.isNull() ? OriFieldValue() : m_newValue;
}

void TCDVField::SetDataFieldValue(const QVariant& value)
{
    if (!m_newValue.isNull())
        return;
    ICDVDataField* field = DataField();
    if (!field)
        return;
    // The type is tested before emptiness, so an empty memo or blob goes through SetText and not
    // Clear.
    if (CDVIsMemoOrBlob(field->DataType()))
        field->SetText(CDVVarToStr(value));
    else if (CDVIsEmptyValue(value))
        field->Clear();
    else
        field->SetValue(value);
}

// ---------------------------------------------------------------------------------------------
// State and verdict

void TCDVField::SetFieldState(TCDVFieldState value)
{
    // Validate must run while m_fieldState still holds the old value: its disabled and hidden
    // cases run no checks and leave m_valid true. Assigning first would judge the field by its new
    // rules. Other state changes keep the previous verdict.
    const bool leavingInactive = m_fieldState == cfsDisabled || m_fieldState == cfsHidden;
    if (leavingInactive && (value == cfsRequired || value == cfsOptional))
        Validate(false);
    m_fieldState = value;
}

void TCDVField::Fail(const QString& suffix)
{
    // Replaces the message AddAction may have left, so after a failed pass the text is the one
    // from Validate. For a field QTY it could read "QTY: requirement was failed."
    m_valid = false;
    m_lastErrorMsg = m_fieldName + suffix;
}

bool TCDVField::Validate(bool applyToUI)
{
    // Just the verdict is reset; a passing field keeps its earlier LastErrorMsg, so read that text
    // together with a false result.
    m_valid = true;
    TCDVControlState state = ccsEditable;
    // Read-only fields skip the checks and end as valid, even when required and empty.
    if (m_readOnly) {
        state = m_fieldState == cfsHidden ? ccsHidden : ccsDisabled;
    } else {
        switch (m_fieldState) {
        case cfsRequired: {
            const QVariant value = DataFieldValue();
            // The tests stop at the first failure and share one message, so a required field does
            // not tell which of them failed.
            if (AnyActionFailed() || CDVIsEmptyValue(value) || !CheckRange(value) || !CheckLookup(value)
                || !CheckLength(value))
                Fail(QStringLiteral(": requirement was failed."));
            break;
        }
        case cfsDisabled: state = ccsDisabled; break;
        case cfsHidden: state = ccsHidden; break;
        case cfsOptional: {
            const QVariant value = DataFieldValue();
            // The first failing check decides the message: a value that is both out of range and
            // too long reports the range.
            if (AnyActionFailed())
                Fail(QStringLiteral(": other validation was failed."));
            else if (!CheckRange(value))
                Fail(QStringLiteral(": Data is out of range."));
            else if (!CheckLookup(value))
                Fail(QStringLiteral(": Data is out of lookup range."));
            else if (!CheckLength(value))
                Fail(QStringLiteral(": Data length requirement not met."));
            break;
        }
        }
        if (!m_valid)
            state = ccsInvalid;
    }
    if (applyToUI)
        SetCDVCtrlState(state);
    return m_valid;
}

bool TCDVField::CheckRange(const QVariant& value) const
{
    // Without bounds the value is not compared at all. With one, the dataset field's type is
    // handed to the comparison, or Other when no field is found.
    if (m_minValue.isEmpty() && m_maxValue.isEmpty())
        return true;
    const ICDVDataField* field = DataField();
    return CDVIsInRange(field ? field->DataType() : CDVFieldType::Other, value, m_minValue, m_maxValue);
}

bool TCDVField::CheckLookup(const QVariant& value) const
{
    // m_comboItem is a QPointer and turns null when the list object is destroyed; the lookup
    // restriction then lapses instead of failing the field.
    if (!m_onlyInLookup || !m_comboItem)
        return true;
    return m_comboItem->IndexOfCode(CDVVarToStr(value)) >= 0;
}

bool TCDVField::CheckLength(const QVariant& value) const
{
    // Zero or less means no limit on that side. With minimum 3 and maximum 0, two characters fail
    // and 300 pass; empty text has length 0 and fails a positive minimum.
    if (m_minLength <= 0 && m_maxLength <= 0)
        return true;
    const qsizetype length = CDVVarToStr(value).size();
    if (m_minLength > 0 && length < m_minLength)
        return false;
    return m_maxLength <= 0 || length <= m_maxLength;
}

bool TCDVField::IsInRange() const
{
    return CheckRange(DataFieldValue());
}

bool TCDVField::IsInLookup() const
{
    return CheckLookup(DataFieldValue());
}

bool TCDVField::IsInLength() const
{
    return CheckLength(DataFieldValue());
}

// ---------------------------------------------------------------------------------------------
// Stored rules and maps

namespace
{

// Rules and maps are known by name, whatever its case; the first of a name counts.
template <class Item> qsizetype IndexOfName(const QList<Item>& items, const QString& name)
{
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (items.at(i).Name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

template <class Item> void RemoveNamed(QList<Item>& items, const QString& name)
{
    const qsizetype i = IndexOfName(items, name);
    if (i >= 0)
        items.removeAt(i);
}

} // namespace

CDVStoredRule* TCDVField::FindRule(const QString& action)
{
    const qsizetype i = IndexOfName(m_actions, action);
    // Points into m_actions, so it must not be kept across an append or removal.
    return i < 0 ? nullptr : &m_actions[i];
}

const CDVStoredRule* TCDVField::FindAction(const QString& action) const
{
    // The cast lets both lookups share one search; FindRule itself changes no rule.
    return const_cast<TCDVField*>(this)->FindRule(action);
}

bool TCDVField::AddAction(const QString& action, bool status, const QStringList* params)
{
    CDVStoredRule* rule = FindRule(action);
    const bool added = rule == nullptr;
    if (added) {
        CDVStoredRule fresh;
        fresh.Name = action;
        fresh.HasParams = params != nullptr;
        if (params)
            fresh.Params = *params;
        m_actions.append(fresh);
        // The pointer is taken after the append, so it refers to the copy in the list and not to
        // the local one.
        rule = &m_actions.last();
    }
    // Runs for existing rules too, so a later pass lifts an earlier failure: false then true under
    // one name leaves a single rule with Failed false, still holding its first parameters.
    rule->Failed = !status;
    if (!status)
        m_lastErrorMsg = m_fieldName + QStringLiteral(": ") + action + QStringLiteral(" failed.");
    return added;
}

void TCDVField::DeleteAction(const QString& action)
{
    RemoveNamed(m_actions, action);
}

bool TCDVField::AnyActionFailed() const
{
    for (const CDVStoredRule& rule : m_actions) {
        if (rule.Failed)
            return true;
    }
    return false;
}

QStringList TCDVField::ActionState() const
{
    QStringList lines;
    for (const CDVStoredRule& rule : m_actions)
        lines << rule.Name + (rule.Failed ? QStringLiteral("=TRUE") : QStringLiteral("=FALSE"));
    return lines;
}

bool TCDVField::AddMap(const QString& map, const QStringList* specs)
{
    // Unlike AddAction, a repeated name changes nothing, as a map has no result to update.
    if (IndexOfName(m_maps, map) >= 0)
        return false;
    CDVFieldMap fresh;
    fresh.Name = map;
    fresh.HasSpecs = specs != nullptr;
    if (specs)
        fresh.Specs = *specs;
    m_maps.append(fresh);
    return true;
}

void TCDVField::DeleteMap(const QString& map)
{
    RemoveNamed(m_maps, map);
}

void TCDVField::DeleteAllMaps(const QStringList& exclusion)
{
    // An empty exclusion list removes all maps.
    m_maps.removeIf([&](const CDVFieldMap& m) { return !exclusion.contains(m.Name, Qt::CaseInsensitive); });
}

// ---------------------------------------------------------------------------------------------
// Controls

bool TCDVField::AddControl(ICDVInterface* control, QObject* container)
{
    if (!control)
        return false;
    // Each control gets one wrapper however many containers link it, so it is painted once per
    // pass and stays linked until its last container goes.
    if (TCDVControl* existing = m_controls.FindControl(control)) {
        existing->AddContainer(container);
        return false;
    }
    auto wrapper = std::make_unique<TCDVControl>(this);
    wrapper->SetControl(control);
    wrapper->AddContainer(container);
    m_controls.AddAControl(std::move(wrapper));
    return true;
}

void TCDVField::ClearControls(const QObject* container)
{
    // Runs backwards so that removing an entry does not shift the positions still to be visited.
    for (int i = m_controls.Count() - 1; i >= 0; --i) {
        TCDVControl* control = m_controls.Controls(i);
        if (control->DeleteContainer(container))
            m_controls.Remove(control);
    }
}

bool TCDVField::IsContainedBy(const QObject* container) const
{
    for (int i = 0; i < m_controls.Count(); ++i) {
        if (m_controls.Controls(i)->HasContainer(container))
            return true;
    }
    return false;
}

QString TCDVField::FirstCaption() const
{
    QString caption;
    for (int i = 0; i < m_controls.Count(); ++i) {
        const ICDVInterface* c = m_controls.Controls(i)->GetControl();
        // The loop does not stop at a match, which is what makes the last linked label win.
        if (c && c->CDVCompontType() == cctLabel)
            caption = c->CDVCaption();
    }
    return caption;
}

void TCDVField::SetCaption(const QString& control, const QString& caption) const
{
    for (int i = 0; i < m_controls.Count(); ++i) {
        ICDVInterface* c = m_controls.Controls(i)->GetControl();
        // Component names are compared with case, unlike field, rule and map names. Several
        // controls of the same name all receive the text.
        if (c && (control == QLatin1String("*") || c->CDVComponentName() == control))
            c->SetCaption(caption);
    }
}

void TCDVField::SetHint(const QString& control, const QString& hint) const
{
    for (int i = 0; i < m_controls.Count(); ++i) {
        ICDVInterface* c = m_controls.Controls(i)->GetControl();
        if (c && (control == QLatin1String("*") || c->CDVComponentName() == control))
            c->SetHint(hint);
    }
}

void TCDVField::SetLookupList(const QStringList& codes, const QStringList& values, int index) const
{
    for (int i = 0; i < m_controls.Count(); ++i) {
        ICDVInterface* c = m_controls.Controls(i)->GetControl();
        if (c && (c->CDVCompontType() == cctCombo || c->CDVCompontType() == cctRadio))
            c->CDVSetLookupList(codes, values, index);
    }
}

void TCDVField::RefreshControls() const
{
    for (int i = 0; i < m_controls.Count(); ++i) {
        if (ICDVInterface* c = m_controls.Controls(i)->GetControl())
            c->CDVRepaint();
    }
}

void TCDVField::SetCDVCtrlState(TCDVControlState state) const
{
    const TCDVScheme* scheme = m_host ? m_host->CDVScheme() : nullptr;
    // Without a scheme the controls are not told the new state either; the verdict in the record
    // is unaffected.
    if (!scheme)
        return;
    for (int i = 0; i < m_controls.Count(); ++i) {
        ICDVInterface* c = m_controls.Controls(i)->GetControl();
        if (!c)
            continue;
        const TCDVColor& colors = c->CDVCompontType() == cctLabel ? scheme->LabelColors : scheme->Colors;
        c->CDVInvalidate(state, colors.ForState(state));
    }
}

// ---------------------------------------------------------------------------------------------
// The list

TCDVField* TCDVFieldList::Fields(int index) const
{
    // IndexOf gives -1 for an unknown name, so passing its result straight in raises the message
    // about the name.
    if (index < 0)
        throw CDVListError("Invalid Field Name.");
    if (index >= Count())
        throw CDVListError("List index out of bounds.");
    return m_items.at(size_t(index)).get();
}

void TCDVFieldList::SetCDVField(int index, std::unique_ptr<TCDVField> field)
{
    if (index < 0)
        throw CDVListError("Field Index is out of range.");
    if (index >= Count())
        throw CDVListError("List index out of bounds.");
    // The replaced record is destroyed here, so pointers to it obtained earlier become invalid,
    // including the one in m_byName until the rebuild below.
    m_items[size_t(index)] = std::move(field);
    // Rebuild the name index so that the first record of a name is the one found.
    m_byName.clear();
    // Insert overwrites an equal key, hence the reverse walk: with one name at positions 1 and 4,
    // the record at 4 goes in first and the one at 1 then replaces it.
    for (auto it = m_items.rbegin(); it != m_items.rend(); ++it) {
        if (*it)
            m_byName.insert((*it)->FieldName().toCaseFolded(), it->get());
    }
}

int TCDVFieldList::AddAField(std::unique_ptr<TCDVField> field)
{
    if (!field)
        return -1;
    const QString key = field->FieldName().toCaseFolded();
    if (m_byName.contains(key))
        return -1;
    // The raw pointer must be stored before the move, which leaves `field` empty.
    m_byName.insert(key, field.get());
    m_items.push_back(std::move(field));
    return Count() - 1;
}

TCDVField* TCDVFieldList::FieldByName(const QString& name) const
{
    return m_byName.value(name.toCaseFolded(), nullptr);
}

int TCDVFieldList::IndexOf(const QString& name) const
{
    const TCDVField* field = FieldByName(name);
    if (!field)
        return -1;
    // The index holds records, not positions, so the position is found by comparing pointers.
    for (int i = 0; i < Count(); ++i) {
        if (m_items.at(size_t(i)).get() == field)
            return i;
    }
    return -1;
}

void TCDVFieldList::Exchange(int a, int b)
{
    if (a < 0 || b < 0 || a >= Count() || b >= Count())
        throw CDVListError("List index out of bounds.");
    // Only ownership pointers swap; the records stay at their addresses, so m_byName remains valid
    // without a rebuild.
    std::swap(m_items[size_t(a)], m_items[size_t(b)]);
}

void TCDVFieldList::ClearControls()
{
    for (const auto& field : m_items)
        field->ClearAllControls();
}

void TCDVFieldList::ClearControlOf(const QObject* container)
{
    for (const auto& field : m_items)
        field->ClearControls(container);
}

void TCDVFieldList::Clear()
{
    // The index does not own its records, so it is emptied before they are destroyed and never
    // holds dangling pointers.
    m_byName.clear();
    m_items.clear();
}
