/*
 * Runs the keyboard movement and state colours of dialogs with validated fields. AddGroup
 * registers a group whose items report their state through ColorValControl; AddValidated ties a
 * control to an item, and its text changes then re-check it through ValidateMe. An
 * application-wide event filter passes keys to HandleKey, which moves the focus and, with the jump
 * switched on, lets RunValidationJump carry it on past valid controls. ValidationEnabled governs
 * the checks on change and on show, not the jump.
 */
#include "screens/entry/ValForm.h"

#include "framework/cCustomKyxAppl.h"
#include "framework/gui/uCustomKyxForm.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>

TValForm::TValForm(QWidget* parent) : QDialog(parent)
{
    qApp->installEventFilter(this);
}

TValGroup& TValForm::AddGroup()
{
    // The groups live in a std::list, so this reference stays valid when more groups are added.
    TValGroup& group = m_groups.emplace_back();
    group.ColorControl = [this](int state, QObject* control) {
        if (auto* w = qobject_cast<QWidget*>(control))
            ColorValControl(state, w);
    };
    m_master.AddGroup(group);
    return group;
}

TValControlItem& TValForm::AddValidated(TValGroup& group, QWidget* control)
{
    TValControlItem& item = group.AddItem(control);
    item.ControlEnabled = [control] { return control->isEnabled(); };
    item.ControlText = [control]() -> std::optional<QString> {
        if (auto* e = qobject_cast<QLineEdit*>(control))
            return e->text();
        if (auto* c = qobject_cast<QComboBox*>(control))
            return c->currentText();
        if (auto* p = qobject_cast<QPlainTextEdit*>(control))
            return p->toPlainText();
        // Other kinds of control report no text rather than an empty one.
        return std::nullopt;
    };
    m_items.insert(control, &item);
    if (auto* e = qobject_cast<QLineEdit*>(control))
        connect(e, &QLineEdit::textChanged, this, [this, e] { ValidateMe(e); });
    if (auto* c = qobject_cast<QComboBox*>(control))
        connect(c, &QComboBox::currentTextChanged, this, [this, c] { ValidateMe(c); });
    return item;
}

TValControlItem* TValForm::ItemOf(QObject* control) const
{
    return m_items.value(control, nullptr);
}

void TValForm::ValidateMe(QObject* sender)
{
    if (!ValidationEnabled)
        return;
    if (TValControlItem* item = ItemOf(sender))
        item->IsValid(true, true);
}

void TValForm::ColorValControl(int state, QWidget* control)
{
    // The state is the index into this table, so the states accepted below must lie between 0 and
    // 3.
    static const char* const frames[] = {"", "", "", "border: none;"};
    QColor colour;
    switch (state) {
    case vsValid: colour = ColorValid; break;
    case vsInvalid: colour = ColorInvalid; break;
    case vsOptional: colour = ColorOptional; break;
    case vsDisabled: colour = ColorDisabled; break;
    default:
        // A state no item gives: a fault of the program, not something the clerk can act on.
        if (TCustomKYXApplication* app = ApplicationOf(this))
            app->LogError(QStringLiteral("Status = %1").arg(state), QStringLiteral("TValForm.ColorValControl"));
        return;
    }
    control->setStyleSheet(QStringLiteral("background-color: %1; %2")
                               .arg(colour.name(), QString::fromLatin1(frames[state])));
}

void TValForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (ValidationEnabled)
        m_master.InitValidation();
}

void TValForm::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // The opening jump runs once, at the first activation; coming back to the window later leaves
    // the focus where it was.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && !m_activated) {
        m_activated = true;
        if (ValidationJump)
            RunValidationJump(ValJumpBackward);
    }
}

bool TValForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        // Only as the key reaches the focused control: a key the control ignores travels on to its parents.
        QWidget* focused = QApplication::focusWidget();
        if (focused != nullptr && watched == focused && focused->window() == this && isActiveWindow()) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (HandleKey(focused, key->key(), key->modifiers()))
                return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool TValForm::HandleKey(QWidget* focused, int key, Qt::KeyboardModifiers modifiers)
{
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    // Enter on a button fails this test and returns false below, so the button handles it itself.
    // Elsewhere Enter goes forward, whatever the set Tab targets and ValJumpBackward say.
    if (enter && EnterAsTab && qobject_cast<QAbstractButton*>(focused) == nullptr) {
        focusNextPrevChild(true);
        if (ValidationJump)
            RunValidationJump(false);
        return true;
    }
    const bool backward = key == Qt::Key_Backtab || (key == Qt::Key_Tab && (modifiers & Qt::ShiftModifier));
    if ((key != Qt::Key_Tab && key != Qt::Key_Backtab) || (modifiers & Qt::ControlModifier))
        return false;
    // The targets are QPointers, so a deleted one reads as null; with a null, disabled or hidden
    // target the normal focus order applies.
    QWidget* target = backward ? OnShiftTabGoto.data() : OnTabGoto.data();
    if (target != nullptr && target->isEnabled() && target->isVisible()) {
        target->setFocus(backward ? Qt::BacktabFocusReason : Qt::TabFocusReason);
        return true;
    }
    focusNextPrevChild(!backward);
    // Shift+Tab jumps backward in any case; plain Tab follows ValJumpBackward.
    if (ValidationJump)
        RunValidationJump(backward ? true : ValJumpBackward);
    return true;
}

void TValForm::RunValidationJump(bool backward)
{
    // Setting the focus below can lead back here, and the nested call must not start a second
    // walk.
    if (m_jumping)
        return;
    m_jumping = true;
    QWidget* start = QApplication::focusWidget();
    QWidget* w = start;
    // Walks on from the focused control while the items are valid. A control without an item ends
    // the walk too, and coming round to the start leaves the focus alone. The guard ends the walk
    // after 500 steps.
    for (int guard = 0; w != nullptr && guard < 500; ++guard) {
        TValControlItem* item = ItemOf(w);
        if (item == nullptr || !item->Valid())
            break;
        w = backward ? w->previousInFocusChain() : w->nextInFocusChain();
        if (w == start)
            break;
    }
    if (w != nullptr && w != start)
        w->setFocus();
    m_jumping = false;
}
