// The code and description combo box of the rule-aware data controls.
#include "Lib/gui/uCDVDBCtrls.h"
#include "Lib/validation/CDVEngine.h"
#include "platform/db/Dataset.h"
#include "platform/db/Field.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>

TCDVDBComboBox::TCDVDBComboBox(QWidget* parent) : TCDVDataWidget(false, parent)
{
    CDVShowFieldText(*m_link, [this](const QString& text) {
        // A typed value of an editable list is never longer than its column can keep.
        const kyx::db::Field* f = m_link->Field();
        // Only an editable combo has a line edit. The limit is set before the text is chosen, and
        // again each time the field is shown.
        if (lineEdit() != nullptr && f != nullptr && f->DataType() == kyx::db::ftString && f->Size() > 0)
            lineEdit()->setMaxLength(f->Size());
        ChooseCode(text);
    });
    // The field stores the code, not the description on display.
    CDVWriteFieldText(*m_link, [this] { return ChosenCode(); });
    connect(this, &QComboBox::currentIndexChanged, this, [this] { SelectionChanged(); });
    connect(this, &QComboBox::editTextChanged, this, [this] {
        if (ComboType() == cbtEditable)
            SelectionChanged();
    });
}

void TCDVDBComboBox::SelectionChanged()
{
    // Index changes made by the code itself raise this flag, so that they neither start an edit
    // nor reach the engine.
    if (m_internalChange)
        return;
    // A choice from the list, by the arrows or by the mouse: the field takes it when the clerk leaves.
    if (BeginChange())
        ValidateData(ChosenCode());
}

void TCDVDBComboBox::ValidateData(const QString& value)
{
    TCDV* engine = Engine();
    if (ValidateType() != cvtImmediate || !engine || engine->Suspended())
        return;
    // The description is written before the engine is told of the code, so rules that run on the
    // report find both in step.
    if (!m_descField.isEmpty() && engine->Table()) {
        ICDVDataSet* rows = engine->Table();
        if (ICDVDataField* desc = rows->FindField(m_descField)) {
            // Edit() is called only when the dataset is not already being edited or inserted into.
            if (rows->State() != CDVDataSetState::Edit && rows->State() != CDVDataSetState::Insert)
                rows->Edit();
            // With no entry chosen the description is cleared, so that the old one does not stay
            // beside a new code.
            if (currentIndex() < 0)
                desc->Clear();
            else
                desc->SetText(DescAt(currentIndex()));
        }
    }
    engine->ValidateUIField(DataField(), value, true);
}

void TCDVDBComboBox::CDVSetLookupList(const QStringList& codes, const QStringList& descriptions, int selectedIndex)
{
    SetPairs(codes, descriptions);
    m_internalChange = true;
    // An index past the end of the list becomes -1, nothing chosen.
    setCurrentIndex(selectedIndex < count() ? selectedIndex : -1);
    m_internalChange = false;
}

void TCDVDBComboBox::CDVAssignLookup(const QStringList& codes, const QStringList& descriptions, TCDVComboType type)
{
    const kyx::db::Field* f = m_link->Field();
    // Taken before the pairs are replaced, since ChosenCode() depends on them.
    const QString current = f ? f->Text() : ChosenCode();
    m_internalChange = true;
    SetComboType(type);
    SetPairs(codes, descriptions);
    m_internalChange = false;
    ChooseCode(current);
}

// The code passed in only decides whether the field is cleared; what gets stored is ChosenCode(),
// through the link's write hook. Callers must therefore set the index first. If the dataset
// refuses editing, the field stays as it was.
void TCDVDBComboBox::WriteCode(const QString& code)
{
    if (!m_link->Edit())
        return;
    if (kyx::db::Field* f = m_link->Field()) {
        m_link->Modified();
        m_link->UpdateRecord();
        if (code.isEmpty())
            f->Clear();
    }
}

void TCDVDBComboBox::ClearChoice()
{
    m_internalChange = true;
    setCurrentIndex(-1);
    m_internalChange = false;
    m_curKey.clear();
    WriteCode(QString());
    ValidateData(QString());
}

// Extends the search prefix by one character. After "1", typing "7" looks for "17"; if nothing
// starts with that, both the prefix "1" and the choice stay, and the next character is tried after
// "1" again.
void TCDVDBComboBox::TypedChar(QChar c)
{
    const QString prefix = m_curKey + c;
    const int match = Pairs().FindPrefix(prefix, ComboType() == cbtShowCode);
    if (match >= 0) {
        m_curKey = prefix;
        m_internalChange = true;
        setCurrentIndex(match);
        m_internalChange = false;
    }
    // With nothing chosen there is no code to store, and the field is left alone.
    if (currentIndex() >= 0)
        WriteCode(ChosenCode());
    ValidateData(ChosenCode());
}

void TCDVDBComboBox::keyPressEvent(QKeyEvent* event)
{
    if (ComboType() == cbtEditable) {
        TCDVComboBase::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Escape:
        // Ends the running search, so the next character starts a new prefix.
        m_curKey.clear();
        TCDVComboBase::keyPressEvent(event);
        return;
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        ClearChoice();
        event->accept();
        return;
    default:
        break;
    }
    const QString typed = event->text();
    // Shortcuts with Ctrl, Alt or Meta are not search text and go to the base class; Shift is
    // allowed for capitals.
    const bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (plain && typed.size() == 1 && typed.at(0).unicode() >= 32 && typed.at(0).unicode() <= 255) {
        TypedChar(typed.at(0));
        event->accept();
        return;
    }
    // Arrows, Page Up and Down, Home, End, F4 and Alt+Down work as in any combo box.
    TCDVComboBase::keyPressEvent(event);
}

void TCDVDBComboBox::hidePopup()
{
    // A search does not outlive the open list.
    m_curKey.clear();
    TCDVComboBase::hidePopup();
}

void TCDVDBComboBox::focusOutEvent(QFocusEvent* event)
{
    m_curKey.clear();
    ReportAt(cvtOnExit, ChosenCode());
    TCDVComboBase::focusOutEvent(event);
    // Opening a popup takes the focus too, but the clerk has not left the control, so the field is
    // not written yet.
    if (event->reason() != Qt::PopupFocusReason)
        m_link->UpdateRecord();
}
