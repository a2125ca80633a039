#pragma once
// The rule record of one dataset field: its state, bounds and lookup list, the rules and maps
// that actions stored on it, its linked controls, and the verdict of its last validation.
#include "Lib/validation/CDVComboItems.h"
#include "Lib/validation/CDVControls.h"
#include "Lib/validation/CDVDataLink.h"
#include "Lib/validation/CDVTypes.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <vector>

class ICDVInterface;
class TCDVScheme;

// What a rule record needs of its engine.
class ICDVFieldHost {
public:
    virtual ~ICDVFieldHost() = default;
    // The validated dataset; nullptr when none is bound.
    virtual ICDVDataSet* CDVDataSet() const = 0;
    // The scheme whose colours paint the controls; nullptr paints nothing.
    virtual const TCDVScheme* CDVScheme() const = 0;
};

// A rule stored on a field by an action: its parameter list and whether it failed.
struct CDVStoredRule {
    QString Name;
    QStringList Params;
    bool HasParams = true; // false: stored without a parameter list
    bool Failed = false;
};

// A map stored on a field: the map name and the field specifications of its key.
struct CDVFieldMap {
    QString Name;
    QStringList Specs;
    bool HasSpecs = true;
};

class TCDVField {
public:
    TCDVField(ICDVFieldHost* host, const QString& fieldName, int fieldIndex);
    ~TCDVField();

    QString FieldName() const { return m_fieldName; }
    int FieldIndex() const { return m_fieldIndex; }

    // The dataset field: found at the remembered position, or by name (the position is then
    // remembered again) when the field there has another name; nullptr when there is none.
    ICDVDataField* DataField() const;

    // The value typed into a control, during that field's typed pass only; null otherwise.
    QVariant NewValue() const { return m_newValue; }
    void SetNewValue(const QVariant& value) { m_newValue = value; }
    // The value the rules see: NewValue when it is not null, else OriFieldValue.
    QVariant DataFieldValue() const;
    // Stores a value into the dataset field, only while NewValue is null: memo and blob fields
    // take it as text through their set-text hook; other fields are cleared by the empty text
    // and take any other value as their value.
    void SetDataFieldValue(const QVariant& value);
    // The dataset value: the empty text when null; the edit text for memo and blob fields;
    // otherwise the typed value.
    QVariant OriFieldValue() const;

    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool value) { m_readOnly = value; }
    QString LastErrorMsg() const { return m_lastErrorMsg; }

    TCDVFieldState FieldState() const { return m_fieldState; }
    // Leaving the disabled or hidden state for required or optional first validates the field
    // in its old state (without painting), so it counts as valid until the next pass.
    void SetFieldState(TCDVFieldState value);

    // The verdict of the last validation.
    bool Valid() const { return m_valid; }

    QString MinValue() const { return m_minValue; }
    QString MaxValue() const { return m_maxValue; }
    void SetMinValue(const QString& value) { m_minValue = value; }
    void SetMaxValue(const QString& value) { m_maxValue = value; }
    int MinLength() const { return m_minLength; }
    int MaxLength() const { return m_maxLength; }
    void SetMinLength(int value) { m_minLength = value; }
    void SetMaxLength(int value) { m_maxLength = value; }

    TCDVComboItem* ComboItem() const { return m_comboItem; }
    void SetComboItem(TCDVComboItem* item) { m_comboItem = item; }
    bool OnlyInLookup() const { return m_onlyInLookup; }
    void SetOnlyInLookup(bool value) { m_onlyInLookup = value; }

    // Validates the field and, when applyToUI is true, paints its controls in the resulting
    // state. Returns the verdict; an invalid field's message is in LastErrorMsg.
    bool Validate(bool applyToUI);
    // The checks of Validate, on the value the rules see.
    bool IsInRange() const;
    bool IsInLookup() const;
    bool IsInLength() const;

    // ---- stored rules
    const QList<CDVStoredRule>& Actions() const { return m_actions; }
    const CDVStoredRule* FindAction(const QString& action) const;
    // Stores a copy of params under the action name unless the field holds a rule of that name
    // (letter case ignored; the first parameter list stays); returns true when stored. The
    // rule's result is updated either way: a failure also sets LastErrorMsg.
    // `params` nullptr stores the rule without a parameter list.
    bool AddAction(const QString& action, bool status, const QStringList* params);
    void DeleteAction(const QString& action);
    bool AnyActionFailed() const;
    // One line per stored rule: name + "=TRUE" when it failed, "=FALSE" when it passed.
    QStringList ActionState() const;

    // ---- maps
    const QList<CDVFieldMap>& Maps() const { return m_maps; }
    // Stores a copy of the specifications unless the field holds a map of that name; returns
    // true when stored. `specs` nullptr stores the map without specifications.
    bool AddMap(const QString& map, const QStringList* specs);
    void DeleteMap(const QString& map);
    // Removes every map whose name is not in the exclusion list (letter case ignored).
    void DeleteAllMaps(const QStringList& exclusion);
    bool GetMapped() const { return !m_maps.isEmpty(); }

    // ---- controls
    const TCDVCtrlList& Controls() const { return m_controls; }
    // Links a control through a container: a control already linked only gains the container
    // (false); otherwise a new wrapper is added (true).
    bool AddControl(ICDVInterface* control, QObject* container);
    void RemoveControl(const TCDVControl* control) { m_controls.Remove(control); }
    // Removes the container from every control and drops the controls left with none.
    void ClearControls(const QObject* container);
    void ClearAllControls() { m_controls.Clear(); }
    bool IsContainedBy(const QObject* container) const;
    // The text of the field's label control (the one linked last); empty when there is none.
    QString FirstCaption() const;
    // Gives the text to every control ("*") or to the control of that component name.
    void SetCaption(const QString& control, const QString& caption) const;
    void SetHint(const QString& control, const QString& hint) const;
    // Combo boxes and radio groups get the list with the item at `index` selected.
    void SetLookupList(const QStringList& codes, const QStringList& values, int index) const;
    // Repaints every linked control.
    void RefreshControls() const;
    // Paints every linked control in the state, in the scheme's colour for it.
    void SetCDVCtrlState(TCDVControlState state) const;

private:
    CDVStoredRule* FindRule(const QString& action);
    bool CheckRange(const QVariant& value) const;
    bool CheckLookup(const QVariant& value) const;
    bool CheckLength(const QVariant& value) const;
    void Fail(const QString& suffix);

    ICDVFieldHost* m_host;
    QString m_fieldName;
    mutable int m_fieldIndex;
    QVariant m_newValue;
    bool m_readOnly = false;
    QString m_lastErrorMsg;
    TCDVCtrlList m_controls;
    TCDVFieldState m_fieldState = cfsOptional;
    QList<CDVStoredRule> m_actions;
    QList<CDVFieldMap> m_maps;
    bool m_valid = false;
    QString m_minValue;
    QString m_maxValue;
    int m_minLength = 0;
    int m_maxLength = 0;
    QPointer<TCDVComboItem> m_comboItem;
    bool m_onlyInLookup = false;
};

// The rule records of an engine, in field order (the order of passes and of the error list).
// Names are compared without regard to letter case; the first match wins.
class TCDVFieldList {
public:
    int Count() const { return int(m_items.size()); }
    // The record at a position: raises "Invalid Field Name." for a negative index, and an
    // index error beyond the end.
    TCDVField* Fields(int index) const;
    // Replaces the record at a position: raises "Field Index is out of range." for a negative
    // index, and an index error beyond the end.
    void SetCDVField(int index, std::unique_ptr<TCDVField> field);
    // Adds the record unless its name is present; its position, or -1 (the record is dropped).
    int AddAField(std::unique_ptr<TCDVField> field);
    TCDVField* FieldByName(const QString& name) const;
    int IndexOf(const QString& name) const;
    // Swaps two positions (the field order that actMainField changes).
    void Exchange(int a, int b);
    void ClearControls();
    void ClearControlOf(const QObject* container);
    void Clear();

    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

private:
    std::vector<std::unique_ptr<TCDVField>> m_items;
    QHash<QString, TCDVField*> m_byName; // folded name -> first record of that name
};
