#pragma once
// How the rule-aware controls answer their engine, written once for every widget kind. The layers:
//  - TCDVAwareWidget: the control is its own component, named by its object name, of one kind; the engine's hint
//    is its tool tip; it has no drop-down button and no caption unless it says otherwise.
//  - TCDVPlainWidget: a control without a field; it keeps its validate type and reports nothing.
//  - TCDVDataWidget: a control showing one field of a dataset through a data link, reporting the clerk's
//    changes to its engine.
#include "Lib/validation/CDVInterface.h"
#include "framework/gui/KyxFieldDataLink.h"

#include <QPointer>
#include <functional>
#include <utility>

template <class TWidget, TCDVCompType Kind> class TCDVAwareWidget : public TWidget, public ICDVInterface
{
public:
    using TWidget::TWidget;

    QString CDVComponentName() const override { return this->objectName(); }
    TCDVCompType CDVCompontType() const override { return Kind; }
    QObject* GetComponent() override { return this; }
    void SetCaption(const QString&) override {}
    void SetHint(const QString& hint) override { this->setToolTip(hint); }
    void SetJVDBShowButton(bool) override {}
};

template <class TWidget, TCDVCompType Kind> class TCDVPlainWidget : public TCDVAwareWidget<TWidget, Kind>
{
public:
    using TCDVAwareWidget<TWidget, Kind>::TCDVAwareWidget;

    TCDVValidateType ValidateType() const { return m_validateType; }

    QString CDVFieldName() const override { return {}; }
    void SetValidateType(TCDVValidateType value) override { m_validateType = value; }
    void SetCDV(TCDV*) override {}

private:
    TCDVValidateType m_validateType = cvtImmediate;
};

// What every reporting control keeps: its engine, when it reports, and the validation field it stands for.
struct TCDVReporting {
    QPointer<TCDV> Engine;
    TCDVValidateType ValidateType = cvtImmediate;
    QString ValidateField;
    // The report: nothing without an engine or while it is suspended.
    void Report(const QString& dataField, const QString& value) const;
    // The field the engine links the control to: ValidateField when set, else the data field.
    QString FieldFor(const QString& dataField) const { return ValidateField.isEmpty() ? dataField : ValidateField; }
};

// The halves of a data link for a control whose value is a text: `show` gets the field's text (an empty text
// when there is no field); `value` is what goes into the field.
void CDVShowFieldText(TKyxFieldDataLink& link, std::function<void(const QString&)> show);
void CDVWriteFieldText(TKyxFieldDataLink& link, std::function<QString()> value);

template <class TWidget, TCDVCompType Kind> class TCDVDataWidget : public TCDVAwareWidget<TWidget, Kind>
{
public:
    template <class... Args>
    explicit TCDVDataWidget(Args&&... args)
        : TCDVAwareWidget<TWidget, Kind>(std::forward<Args>(args)...), m_link(new TKyxFieldDataLink(this))
    {
    }

    kyx::db::DataSource* DataSource() const { return m_link->DataSource(); }
    void SetDataSource(kyx::db::DataSource* source) { m_link->SetDataSource(source); }
    QString DataField() const { return m_link->FieldName(); }
    void SetDataField(const QString& name) { m_link->SetFieldName(name); }
    QString ValidateField() const { return m_reporting.ValidateField; }
    void SetValidateField(const QString& name) { m_reporting.ValidateField = name; }
    TCDVValidateType ValidateType() const { return m_reporting.ValidateType; }
    TCDV* Engine() const { return m_reporting.Engine; }
    TKyxFieldDataLink* Link() const { return m_link; }

    QString CDVFieldName() const override { return m_reporting.FieldFor(DataField()); }
    void SetValidateType(TCDVValidateType value) override { m_reporting.ValidateType = value; }
    void SetCDV(TCDV* engine) override { m_reporting.Engine = engine; }
    void CDVRepaint() override { this->update(); }

protected:
    // The clerk changes the value: the dataset goes into edit mode first. A dataset that cannot be edited
    // refuses the change, and the control shows the field's value again (false).
    bool BeginChange()
    {
        if (!m_link->Edit()) {
            m_link->Reset();
            return false;
        }
        m_link->Modified();
        return true;
    }
    // Tells the engine the value when this is the moment the control reports at (cvtImmediate on a change,
    // cvtOnExit on leaving).
    void ReportAt(TCDVValidateType moment, const QString& value) const
    {
        if (m_reporting.ValidateType == moment)
            m_reporting.Report(DataField(), value);
    }

    TKyxFieldDataLink* const m_link;

private:
    TCDVReporting m_reporting;
};
