#pragma once
// Rule-aware controls without a field: an engine walking a form finds them (as controls that are no field of
// its dataset, by component name) and can hide, disable, colour and hint them. They report nothing; their
// owners read their values directly.
#include "Lib/CDVInterface.h"
#include "Lib/controls/CDVComboBase.h"

#include <QLineEdit>

// An upper-case edit box.
class TCDVEdit : public QLineEdit, public ICDVInterface
{
public:
    explicit TCDVEdit(QWidget* parent = nullptr);

    TCDVValidateType ValidateType() const { return m_validateType; }

    void CDVInvalidate(TCDVControlState state, const CDVColor& color) override;
    QString CDVFieldName() const override { return {}; }
    QString CDVComponentName() const override { return objectName(); }
    TCDVCompType CDVCompontType() const override { return cctEdit; }
    QObject* GetComponent() override { return this; }
    void SetValidateType(TCDVValidateType value) override { m_validateType = value; }
    void SetCaption(const QString&) override {}
    void SetHint(const QString& hint) override { setToolTip(hint); }
    void SetJVDBShowButton(bool) override {}
    void SetCDV(TCDV*) override {}

private:
    TCDVValidateType m_validateType = cvtImmediate;
};

// A code and description combo box, read and set by code. Typing a letter steps through the entries whose
// description starts with it (in the styles that show descriptions).
class TCDVComboBox : public TCDVComboBase, public ICDVInterface
{
public:
    explicit TCDVComboBox(QWidget* parent = nullptr);

    TCDVValidateType ValidateType() const { return m_validateType; }
    // Chooses the entry of the code; nothing chosen when it is not in the list.
    void SetValue(const QString& code);
    // The chosen code; empty when nothing is chosen.
    QString GetValue() const;

    void CDVInvalidate(TCDVControlState state, const CDVColor& color) override { PaintState(state, color); }
    QString CDVFieldName() const override { return {}; }
    QString CDVComponentName() const override { return objectName(); }
    TCDVCompType CDVCompontType() const override { return cctCombo; }
    QObject* GetComponent() override { return this; }
    void SetValidateType(TCDVValidateType value) override { m_validateType = value; }
    void SetCaption(const QString&) override {}
    void SetHint(const QString& hint) override { setToolTip(hint); }
    void SetJVDBShowButton(bool) override {}
    void SetCDV(TCDV*) override {}

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    TCDVValidateType m_validateType = cvtImmediate;
};
