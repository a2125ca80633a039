/*
 * Lets rule records run against plain objects whose whole state sits in public members, so a test
 * sets a value directly and reads back what the rule code did with it. A FakeHost leads a record
 * to a FakeDataSet and a colour scheme through raw pointers that the test must keep alive, and the
 * dataset owns its FakeField objects. FakeControl keeps the last arguments it was given and counts
 * the paints, list assignments and repaints. ScratchErrorLog redirects the one shared log, so it
 * has to exist before the tested code writes an entry.
 */
#pragma once
// In-memory stand-ins for a dataset, its fields, rule-aware controls and an engine, so that
// the rule records and lookup lists can be tested without a database or a window.
#include "Lib/validation/CDVDataLink.h"
#include "Lib/validation/CDVErrorLog.h"
#include "Lib/validation/CDVField.h"
#include "Lib/validation/CDVInterface.h"
#include "Lib/validation/CDVScheme.h"
#include "Lib/validation/CDVValues.h"

#include "platform/text/Clock.h"
#include "support/TestSupport.h"

#include <QObject>

#include <memory>
#include <vector>

namespace cdvtest {

class FakeField : public ICDVDataField {
public:
    FakeField(QString name, CDVFieldType type) : m_name(std::move(name)), m_type(type) {}

    QString FieldName() const override { return m_name; }
    CDVFieldType DataType() const override { return m_type; }
    // Only a variant without a value counts as null. An empty QString assigned to m_value directly
    // is a value, which lets tests tell an empty text from a null field.
    bool IsNull() const override { return m_value.isNull(); }
    QVariant Value() const override { return m_value; }
    QString Text() const override { return CDVVarToStr(m_value); }
    // Empty text turns into null here, while SetValue stores an empty string just as it comes.
    void SetText(const QString& text) override { m_value = text.isEmpty() ? QVariant() : QVariant(text); }
    void SetValue(const QVariant& value) override { m_value = value; }
    void Clear() override { m_value = QVariant(); }
    QString EditMask() const override { return m_mask; }
    void SetEditMask(const QString& mask) override { m_mask = mask; }

    QString m_name;
    CDVFieldType m_type;
    QVariant m_value;
    QString m_mask;
};

class FakeDataSet : public ICDVDataSet {
public:
    FakeField* Add(const QString& name, CDVFieldType type = CDVFieldType::String)
    {
        // Each field has its own heap object, so the returned pointer stays good when the vector
        // grows or its elements are swapped. It ends with the dataset.
        m_fields.push_back(std::make_unique<FakeField>(name, type));
        return m_fields.back().get();
    }
    int FieldCount() const override { return int(m_fields.size()); }
    // A bad index throws std::out_of_range from at(). A negative one does so too, as the cast
    // makes it a huge number.
    ICDVDataField* Field(int index) const override { return m_fields.at(size_t(index)).get(); }
    ICDVDataField* FindField(const QString& name) const override
    {
        // Add does not refuse a name that is already there, and in that case the field added first
        // is the one found.
        for (const auto& f : m_fields) {
            if (f->FieldName().compare(name, Qt::CaseInsensitive) == 0)
                return f.get();
        }
        return nullptr;
    }
    bool Active() const override { return m_active; }
    void Open() override { m_active = true; }
    CDVDataSetState State() const override { return m_state; }
    void Edit() override { m_state = CDVDataSetState::Edit; }
    bool HasCurrentRecord() const override { return true; }

    std::vector<std::unique_ptr<FakeField>> m_fields;
    bool m_active = true;
    CDVDataSetState m_state = CDVDataSetState::Browse;
};

// Both pointers are borrowed and start as null. A test may set m_scheme back to null to act as an
// engine without colours.
class FakeHost : public ICDVFieldHost {
public:
    ICDVDataSet* CDVDataSet() const override { return m_dataSet; }
    const TCDVScheme* CDVScheme() const override { return m_scheme; }

    ICDVDataSet* m_dataSet = nullptr;
    const TCDVScheme* m_scheme = nullptr;
};

// A rule-aware control that records what the engine gives it.
class FakeControl : public QObject, public ICDVInterface {
public:
    FakeControl(const QString& name, const QString& field, TCDVCompType type, QObject* parent = nullptr)
        : QObject(parent), m_field(field), m_type(type)
    {
        // The name is kept as the QObject name, which CDVComponentName returns and captions and
        // hints are addressed by.
        setObjectName(name);
    }

    void CDVInvalidate(TCDVControlState state, const CDVColor& color) override
    {
        m_state = state;
        m_color = color;
        // The counter shows whether a paint took place at all, even when state and colour come out
        // the same as before.
        ++m_paints;
    }
    QString CDVFieldName() const override { return m_field; }
    QString CDVComponentName() const override { return objectName(); }
    TCDVCompType CDVCompontType() const override { return m_type; }
    QObject* GetComponent() override { return this; }
    void SetValidateType(TCDVValidateType value) override { m_validateType = value; }
    void SetCaption(const QString& caption) override { m_caption = caption; }
    void SetHint(const QString& hint) override { m_hint = hint; }
    void SetJVDBShowButton(bool show) override { m_showButton = show; }
    void SetCDV(TCDV* engine) override { m_engine = engine; }
    // Keeps the list with its selected index but does not touch m_assigns, so the two ways of
    // handing over a list can be told apart.
    void CDVSetLookupList(const QStringList& codes, const QStringList& descs, int index) override
    {
        m_codes = codes;
        m_descs = descs;
        m_selected = index;
    }
    void CDVAssignLookup(const QStringList& codes, const QStringList& descs, TCDVComboType type) override
    {
        m_codes = codes;
        m_descs = descs;
        m_comboType = type;
        ++m_assigns;
    }
    QString CDVCaption() const override { return m_caption; }
    void CDVRepaint() override { ++m_repaints; }

    QString m_field;
    TCDVCompType m_type;
    TCDVControlState m_state = ccsEditable;
    CDVColor m_color;
    int m_paints = 0;
    TCDVValidateType m_validateType = cvtImmediate;
    QString m_caption;
    QString m_hint;
    bool m_showButton = false;
    TCDV* m_engine = nullptr;
    QStringList m_codes;
    QStringList m_descs;
    int m_selected = -1;
    TCDVComboType m_comboType = cbtNormal;
    int m_assigns = 0;
    int m_repaints = 0;
};

// Points the validation error log at a scratch folder for the test's life.
class ScratchErrorLog {
public:
    // The folder member is built before this body runs, and the destructor body runs before the
    // folder member goes, so the log never points at a folder whose object is gone. The fixed date
    // makes the first file name predictable.
    ScratchErrorLog() { CDVErrorLog::Instance().Reset(m_dir.path(), QDate(2024, 5, 17)); }
    ~ScratchErrorLog() { CDVErrorLog::Instance().Reset(QString(), kyx::Today()); }
    QStringList Lines() const { return CDVErrorLog::Instance().Lines(); }
    // Entries only, without the "LogStarted:" line.
    QStringList Entries() const
    {
        QStringList lines = Lines();
        // Only the last line is dropped. In a reused log file the start line of the newer session
        // stands further up and would stay in the result.
        if (!lines.isEmpty() && lines.last().startsWith(QStringLiteral("LogStarted: ")))
            lines.removeLast();
        return lines;
    }
    QString path() const { return m_dir.path(); }

private:
    kyxtest::ScratchDir m_dir;
};

} // namespace cdvtest
