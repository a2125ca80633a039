#pragma once
// The rule-aware data controls of the entry and maintenance screens. Each shows one field of a dataset
// (through a data source), takes from its validation engine the field's state (invalid, editable, disabled,
// hidden) with a colour, a caption and a hint, and reports every change the clerk makes to the engine: at
// once (cvtImmediate), when the clerk leaves it (cvtOnExit) or never (cvtNever). A report goes to the
// engine's ValidateUIField with the control's data field, the value and "apply to the screen".
//
// A control writes its value into the field when the clerk leaves it and before a post; the dataset goes
// into edit mode before anything is changed, and a control whose dataset cannot be edited refuses changes.
#include "Lib/gui/CDVComboBase.h"
#include "Lib/gui/CDVControlBase.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <functional>

class QAction;
class QButtonGroup;
class QGridLayout;

// The data-bound edit that the edit, the combo edit and the date edit share.
class TCDVDBEditBase : public TCDVDataWidget<QLineEdit, cctEdit>
{
public:
    explicit TCDVDBEditBase(QWidget* parent = nullptr);

    void CDVInvalidate(TCDVControlState state, const CDVColor& color) override;

protected:
    // What the engine hears on a change and on leaving.
    virtual QString ChangeValue() const { return text(); }
    virtual QString ExitValue() const { return text(); }
    // Shows the field (nullptr: no field) and writes the text into it.
    virtual void ShowField(kyx::db::Field* field);
    virtual void WriteField(kyx::db::Field& field);
    // Whether the text may go into the field when the clerk leaves; false makes the control beep and show
    // the field's value again.
    virtual bool Acceptable() const { return true; }
    void focusOutEvent(QFocusEvent* event) override;
    void UserChanged();
};

// An upper-case data edit (the field's edit mask and size apply). Over a money field it is a money edit: "."
// is its decimal point although the window swallows it elsewhere, a text that is no amount is refused, and
// the amount is kept in whole cents, as the edit shows it.
class TCDVDBEdit : public TCDVDBEditBase
{
public:
    explicit TCDVDBEdit(QWidget* parent = nullptr);
    // Bound to a money field.
    bool IsMoney() const;
    // What the screen lets the clerk type here (0: no limit of its own). The edit takes the lesser of this and
    // its column's width on every row it shows, so that neither a shown row nor the column undoes the other.
    void SetLengthLimit(int length);
    int LengthLimit() const { return m_lengthLimit; }

protected:
    void ShowField(kyx::db::Field* field) override;
    // Under the field's edit mask the value is what the mask keeps: without its literals when they are not
    // saved ("17101-1234" shown, "171011234" heard and stored), without the blanks of empty positions.
    QString ChangeValue() const override { return Value(); }
    QString ExitValue() const override { return Value(); }
    void WriteField(kyx::db::Field& field) override;
    bool Acceptable() const override;

private:
    QString Value() const;
    // Lets "." through the window's key filter for this edit.
    void AllowDecimalPoint();
    int m_lengthLimit = 0;
};

// A data edit with a button (shown or hidden by the engine).
class TCDVDBComboEdit : public TCDVDBEditBase
{
public:
    explicit TCDVDBComboEdit(QWidget* parent = nullptr);
    void SetJVDBShowButton(bool show) override;
    bool ShowButton() const;
    QAction* Button() const { return m_button; }
    std::function<void()> OnButtonClick;

private:
    QAction* m_button;
};

// A data date edit "MM/dd/yyyy": "C" sets today, "-" and "." become "/". It reports its text when it holds
// a valid date, else the empty string; an invalid date never reaches the field.
class TCDVDBDateEdit : public TCDVDBEditBase
{
public:
    explicit TCDVDBDateEdit(QWidget* parent = nullptr);
    // The date shown; null when none or not a date.
    QDate Date() const;

protected:
    QString ChangeValue() const override;
    void ShowField(kyx::db::Field* field) override;
    void WriteField(kyx::db::Field& field) override;
    bool Acceptable() const override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool IsEmptyMask() const;
};

// A data check box storing its checked or unchecked value ("Y" and "N" unless set otherwise).
class TCDVDBCheckBox : public TCDVDataWidget<QCheckBox, cctCheck>
{
public:
    explicit TCDVDBCheckBox(QWidget* parent = nullptr);

    QString ValueChecked() const { return m_valueChecked; }
    void SetValueChecked(const QString& value)
    {
        m_valueChecked = value;
        m_link->Reset();
    }
    QString ValueUnchecked() const { return m_valueUnchecked; }
    void SetValueUnchecked(const QString& value)
    {
        m_valueUnchecked = value;
        m_link->Reset();
    }
    // The value reported and stored for the current check.
    QString Value() const;

    void CDVInvalidate(TCDVControlState state, const CDVColor& color) override;
    void SetCaption(const QString& caption) override { setText(caption); }

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    QString m_valueChecked = QStringLiteral("Y");
    QString m_valueUnchecked = QStringLiteral("N");
    bool m_showing = false;
};

// A data radio group: captions (Items) and the values stored for them (Values), laid out in columns.
class TCDVDBRadioGroup : public TCDVDataWidget<QGroupBox, cctRadio>
{
public:
    explicit TCDVDBRadioGroup(QWidget* parent = nullptr);

    QStringList Items() const { return m_items; }
    QStringList Values() const { return m_values; }
    void SetItems(const QStringList& captions, const QStringList& values, int columns = 1);
    int Columns() const { return m_columns; }
    int ItemIndex() const;
    void SetItemIndex(int index);
    // The chosen item's value (its caption when it has none); empty when none is chosen.
    QString Value() const;

    void CDVInvalidate(TCDVControlState state, const CDVColor& color) override;
    void SetCaption(const QString& caption) override { setTitle(caption); }
    void CDVSetLookupList(const QStringList& codes, const QStringList& descriptions, int selectedIndex) override;
    void CDVAssignLookup(const QStringList& codes, const QStringList& descriptions, TCDVComboType type) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Clicked(int index);
    void ShowValue(const QString& value);

    QButtonGroup* m_group;
    QGridLayout* m_grid;
    QStringList m_items;
    QStringList m_values;
    int m_columns = 1;
    bool m_showing = false;
};

// The code and description combo box of a field. Typing searches the entries by prefix (codes for
// cbtShowCode, descriptions otherwise; "0" is a character like any other), Backspace and Delete clear the
// choice and the field, navigation keys work as usual. DescField names a field of the engine's dataset that
// receives the chosen entry's description.
class TCDVDBComboBox : public TCDVDataWidget<TCDVComboBase, cctCombo>
{
public:
    explicit TCDVDBComboBox(QWidget* parent = nullptr);

    QString DescField() const { return m_descField; }
    void SetDescField(const QString& name) { m_descField = name; }
    QString CurKey() const { return m_curKey; }

    // The combo's report: the description into DescField, then the engine (immediate reporting only).
    void ValidateData(const QString& value);

    void CDVInvalidate(TCDVControlState state, const CDVColor& color) override { PaintState(state, color); }
    void CDVSetLookupList(const QStringList& codes, const QStringList& descriptions, int selectedIndex) override;
    void CDVAssignLookup(const QStringList& codes, const QStringList& descriptions, TCDVComboType type) override;

    void hidePopup() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void ClearChoice();
    void TypedChar(QChar c);
    void WriteCode(const QString& code);
    void SelectionChanged();

    QString m_descField;
    QString m_curKey;
};

// A label naming a field: its field is that of its buddy (focus control) when the buddy is rule-aware; the
// scheme's label action decides its look by state.
class TCDVLabel : public TCDVAwareWidget<QLabel, cctLabel>
{
public:
    explicit TCDVLabel(QWidget* parent = nullptr);
    explicit TCDVLabel(const QString& text, QWidget* parent = nullptr);

    void CDVInvalidate(TCDVControlState state, const CDVColor& color) override;
    QString CDVFieldName() const override;
    void SetValidateType(TCDVValidateType) override {}
    void SetCaption(const QString& caption) override { setText(caption); }
    void SetHint(const QString&) override {} // a label shows no hint
    void SetCDV(TCDV* engine) override { m_engine = engine; }
    QString CDVCaption() const override;
    void CDVRepaint() override { update(); }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    QPointer<TCDV> m_engine;
};
