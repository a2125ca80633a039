#pragma once
// One field of a dataset: name, type, size, required flag, the value of the current record, typed accessors and
// the text forms that controls, grids and reports show.
//
// The get-text and set-text hooks see the value as stored: OnGetText reads AsString() (the stored text, for
// example a cipher text) and hands back what to show; OnSetText receives what the clerk typed and stores what
// belongs in the table (for example its cipher text) through SetAsString(). DisplayText() and Text() go through
// OnGetText, SetText() goes through OnSetText, so every grid, control and report that uses them sees the hook.
#include "platform/db/FieldType.h"
#include "platform/text/Currency.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <QVariant>
#include <functional>

namespace kyx::db
{

class Dataset;

enum FieldKind { fkData, fkCalculated };

class Field
{
public:
    using GetTextEvent = std::function<void(Field& sender, QString& text, bool displayText)>;
    using SetTextEvent = std::function<void(Field& sender, const QString& text)>;
    using FieldNotifyEvent = std::function<void(Field& sender)>;

    Field(Dataset& dataset, const FieldDef& def, FieldKind kind);
    Field(const Field&) = delete;
    Field& operator=(const Field&) = delete;

    Dataset& DataSet() const { return m_dataset; }
    QString FieldName() const { return m_def.Name; }
    FieldType DataType() const { return m_def.DataType; }
    int Size() const { return m_def.Size; }
    FieldKind Kind() const { return m_kind; }
    bool Calculated() const { return m_kind == fkCalculated; }
    // Position among the dataset's fields (0-based), in declared order.
    int Index() const { return m_index; }

    bool Required() const { return m_def.Required; }
    void SetRequired(bool value) { m_def.Required = value; }
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool value) { m_readOnly = value; }
    bool Visible() const { return m_visible; }
    void SetVisible(bool value) { m_visible = value; }
    QString DisplayLabel() const { return m_displayLabel.isEmpty() ? m_def.Name : m_displayLabel; }
    void SetDisplayLabel(const QString& value) { m_displayLabel = value; }
    int DisplayWidth() const;
    void SetDisplayWidth(int value) { m_displayWidth = value; }
    // The edit mask for controls, in the original platform's mask notation ("99999\-9999;0; ").
    QString EditMask() const { return m_editMask; }
    void SetEditMask(const QString& value) { m_editMask = value; }

    // The typed value (see StoredToValue) and its setter (see ValueToStored).
    QVariant Value() const;
    void SetValue(const QVariant& value);
    // The value before the current edit (the stored value of the record being edited).
    QVariant OldValue() const;
    // The value as SQLite keeps it (money as ten-thousandths, dates as ISO text).
    QVariant StoredValue() const;
    // The stored value without copying it where the dataset holds it as it is; otherwise it is made in spare.
    // The reference is good until the dataset changes.
    const QVariant& StoredValueRef(QVariant& spare) const;
    void SetStoredValue(const QVariant& stored);

    QString AsString() const;
    void SetAsString(const QString& value);
    int AsInteger() const;
    void SetAsInteger(int value);
    qint64 AsLargeInt() const;
    void SetAsLargeInt(qint64 value);
    double AsFloat() const;
    void SetAsFloat(double value);
    kyx::Currency AsCurrency() const;
    void SetAsCurrency(kyx::Currency value);
    QDateTime AsDateTime() const;
    void SetAsDateTime(const QDateTime& value);
    QDate AsDate() const;
    void SetAsDate(const QDate& value);
    QTime AsTime() const;
    // A string field reads "T", "t", "Y" and "y" as true and stores true as "T" and false as "F".
    bool AsBoolean() const;
    void SetAsBoolean(bool value);
    QByteArray AsBytes() const;

    bool IsNull() const;
    void Clear();

    // What grids and reports show (through OnGetText, else the default display text).
    QString DisplayText() const;
    // What an edit control shows (through OnGetText with displayText false, else the default edit text).
    QString Text() const;
    // What an edit control stores (through OnSetText, else SetAsString).
    void SetText(const QString& text);

    GetTextEvent OnGetText;
    SetTextEvent OnSetText;
    FieldNotifyEvent OnChange;   // after the value changed
    FieldNotifyEvent OnValidate; // before a change is kept: the new value is readable; throwing refuses it

private:
    friend class Dataset;

    Dataset& m_dataset;
    FieldDef m_def;
    FieldKind m_kind;
    int m_index = -1;
    int m_slot = -1; // column of the record (data field) or slot of the calculated values
    bool m_readOnly = false;
    bool m_visible = true;
    QString m_displayLabel;
    QString m_editMask;
    int m_displayWidth = 0;
};

} // namespace kyx::db
