// The check box and the radio group of the rule-aware data controls.
#include "Lib/gui/CDVPaint.h"
#include "Lib/gui/uCDVDBCtrls.h"
#include "Lib/validation/CDVEngine.h"
#include "platform/db/Field.h"

#include <QApplication>
#include <QButtonGroup>
#include <QFocusEvent>
#include <QGridLayout>
#include <QRadioButton>

namespace
{

// The label colour a check box or radio group takes from its engine's scheme.
QColor LabelColorFor(const TCDV* engine, TCDVControlState state)
{
    // Without an engine, or with one that has no scheme yet, the label defaults apply, so a
    // control can be painted before it is wired up.
    const TCDVColor colors = engine && engine->Scheme() ? engine->Scheme()->LabelColors : TCDVColor::LabelDefaults();
    return CDVToQColor(colors.ForState(state));
}

TCDVLabelAction LabelActionOf(const TCDV* engine)
{
    return engine && engine->Scheme() ? engine->Scheme()->LabelAction : claNone;
}

// "Y;Yes" style lists: the first entry is the one stored.
bool MatchesAny(const QString& value, const QString& list)
{
    // The comparison ignores case: with the list "Y;Yes" a field text "yes" matches the second
    // entry and ticks the box. An empty list splits into one empty entry and so matches an empty
    // text.
    for (const QString& v : list.split(u';')) {
        if (v.compare(value, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace

// ---- the check box ----------------------------------------------------------------------------------------

TCDVDBCheckBox::TCDVDBCheckBox(QWidget* parent) : TCDVDataWidget(parent)
{
    // setChecked emits toggled just as a click does. m_showing tells the handler below to ignore
    // it; otherwise merely showing another row would put the dataset into edit mode and report a
    // change. No field shows as unchecked.
    m_link->OnDataChange = [this] {
        m_showing = true;
        const kyx::db::Field* f = m_link->Field();
        setChecked(f && MatchesAny(f->Text(), m_valueChecked));
        m_showing = false;
    };
    CDVWriteFieldText(*m_link, [this] { return Value(); });
    connect(this, &QCheckBox::toggled, this, [this] {
        if (!m_showing && BeginChange())
            ReportAt(cvtImmediate, Value());
    });
}

QString TCDVDBCheckBox::Value() const
{
    // Only the first entry is stored: "Y;Yes" gives "Y", so a row that held "Yes" gets "Y" once
    // the control writes.
    return (isChecked() ? m_valueChecked : m_valueUnchecked).section(u';', 0, 0);
}

void TCDVDBCheckBox::CDVInvalidate(TCDVControlState state, const CDVColor& color)
{
    CDVApplyVisibility(this, state);
    if (state == ccsHidden)
        return;
    CDVPaintLabelLike(this, LabelActionOf(Engine()), state, LabelColorFor(Engine(), state), CDVToQColor(color), true);
}

void TCDVDBCheckBox::focusOutEvent(QFocusEvent* event)
{
    // The engine hears the value before the field is written by UpdateRecord.
    ReportAt(cvtOnExit, Value());
    TCDVDataWidget::focusOutEvent(event);
    m_link->UpdateRecord();
}

// ---- the radio group --------------------------------------------------------------------------------------

TCDVDBRadioGroup::TCDVDBRadioGroup(QWidget* parent)
    : TCDVDataWidget(parent), m_group(new QButtonGroup(this)), m_grid(new QGridLayout(this))
{
    m_group->setExclusive(true);
    CDVShowFieldText(*m_link, [this](const QString& text) { ShowValue(text); });
    CDVWriteFieldText(*m_link, [this] { return Value(); });
    connect(m_group, &QButtonGroup::idClicked, this, &TCDVDBRadioGroup::Clicked);
}

void TCDVDBRadioGroup::SetItems(const QStringList& captions, const QStringList& values, int columns)
{
    // Value() reads the checked button and the old lists, so it must be taken before both are
    // replaced; ShowValue at the end restores the choice if the new items still have that value.
    const QString current = Value();
    for (QAbstractButton* b : m_group->buttons()) {
        m_group->removeButton(b);
        delete b;
    }
    m_items = captions;
    m_values = values;
    m_columns = qMax(1, columns);
    // Rounded up: 5 captions in 2 columns give (5 + 1) / 2 = 3 rows, so items 0 to 2 fill the
    // first column and 3 and 4 the second.
    const int rows = (int(captions.size()) + m_columns - 1) / m_columns;
    // The buttons take the group's place in the tab order: after the control before it.
    QWidget* previous = previousInFocusChain();
    // Skips widgets that take no focus and children of this group. Arriving back at the group
    // means there is no such control, and the first button is then left where Qt puts it.
    while (previous && previous != this && (previous->focusPolicy() == Qt::NoFocus || isAncestorOf(previous)))
        previous = previous->previousInFocusChain();
    if (previous == this)
        previous = nullptr;
    for (int i = 0; i < captions.size(); ++i) {
        auto* button = new QRadioButton(captions.at(i), this);
        button->setObjectName(objectName() + QStringLiteral("_%1").arg(i));
        // Focus sits on the buttons, not on the group box, so eventFilter has to watch them to
        // notice the clerk leaving.
        button->installEventFilter(this);
        // The button's id is its item index; ItemIndex and SetItemIndex depend on that.
        m_group->addButton(button, i);
        // Items run down the first column, then the next, as in a radio group of the original platform.
        m_grid->addWidget(button, rows > 0 ? i % rows : 0, rows > 0 ? i / rows : 0);
        if (previous)
            QWidget::setTabOrder(previous, button);
        previous = button;
    }
    ShowValue(current);
}

int TCDVDBRadioGroup::ItemIndex() const
{
    // -1 when no button is checked.
    return m_group->checkedId();
}

void TCDVDBRadioGroup::SetItemIndex(int index)
{
    m_showing = true;
    if (QAbstractButton* b = m_group->button(index)) {
        b->setChecked(true);
    } else if (QAbstractButton* checked = m_group->checkedButton()) {
        // An exclusive group does not let its checked button be unchecked, so exclusivity is
        // lifted for that one call. This branch serves any index without a button, -1 included.
        m_group->setExclusive(false);
        checked->setChecked(false);
        m_group->setExclusive(true);
    }
    m_showing = false;
}

QString TCDVDBRadioGroup::Value() const
{
    const int i = ItemIndex();
    if (i < 0)
        return {};
    // The value list may be shorter than the captions; an item beyond its end stands for its own
    // caption.
    return i < m_values.size() ? m_values.at(i) : m_items.value(i);
}

void TCDVDBRadioGroup::ShowValue(const QString& value)
{
    int index = -1;
    for (int i = 0; i < m_items.size() && index < 0; ++i) {
        const QString v = i < m_values.size() ? m_values.at(i) : m_items.at(i);
        // The first match wins, ignoring case. An empty value selects nothing, even if an item has
        // an empty stored value.
        if (!value.isEmpty() && v.compare(value, Qt::CaseInsensitive) == 0)
            index = i;
    }
    SetItemIndex(index);
}

void TCDVDBRadioGroup::Clicked(int index)
{
    Q_UNUSED(index)
    if (m_showing || !BeginChange())
        return;
    m_link->UpdateRecord(); // a click is a finished choice
    ReportAt(cvtImmediate, Value());
}

void TCDVDBRadioGroup::CDVSetLookupList(const QStringList& codes, const QStringList& descriptions, int selectedIndex)
{
    // Descriptions become the captions and codes the stored values. SetItems first tries to keep
    // the old choice; the index given here then overrides it.
    SetItems(descriptions, codes, m_columns);
    SetItemIndex(selectedIndex);
}

void TCDVDBRadioGroup::CDVAssignLookup(const QStringList& codes, const QStringList& descriptions, TCDVComboType type)
{
    // The field's text is preferred to the shown value because the field may hold a code the old
    // list lacked, which the new list can now show. It is read before SetItems replaces the items.
    const kyx::db::Field* f = m_link->Field();
    const QString current = f ? f->Text() : Value();
    SetItems(descriptions, codes, CDVRadioColumns(type, int(codes.size())));
    SetItemIndex(CDVIndexOfCode(codes, current));
}

void TCDVDBRadioGroup::CDVInvalidate(TCDVControlState state, const CDVColor& color)
{
    CDVApplyVisibility(this, state);
    if (state == ccsHidden)
        return;
    CDVPaintLabelLike(this, LabelActionOf(Engine()), state, LabelColorFor(Engine(), state), CDVToQColor(color), true);
}

bool TCDVDBRadioGroup::eventFilter(QObject* watched, QEvent* event)
{
    // Leaving the group (not moving between its buttons) is leaving the control.
    if (event->type() == QEvent::FocusOut && ValidateType() == cvtOnExit) {
        // No focus widget at all also counts as leaving; a move to another button of the group
        // does not.
        QWidget* next = QApplication::focusWidget();
        if (!next || !isAncestorOf(next))
            ReportAt(cvtOnExit, Value());
    }
    return TCDVDataWidget::eventFilter(watched, event);
}
