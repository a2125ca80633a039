#pragma once
// The dialog base of the validation groups: Enter moves on like Tab (except on a button), Tab and Shift+Tab go
// to a set control or on to the next invalid one (the validation jump), and each validated control wears the
// colour of its state.
#include "screens/rules/ValGroup.h"

#include <QColor>
#include <QDialog>
#include <QPointer>
#include <list>

class TValForm : public QDialog
{
    Q_OBJECT
public:
    explicit TValForm(QWidget* parent = nullptr);

    QPointer<QWidget> OnTabGoto, OnShiftTabGoto;
    bool EnterAsTab = true;
    bool ValidationEnabled = true;
    bool ValidationJump = false;
    bool ValJumpBackward = false;
    QColor ColorValid = QColor(255, 255, 255);
    QColor ColorInvalid = QColor(255, 255, 183);
    QColor ColorOptional = QColor(230, 240, 255);
    QColor ColorDisabled = QColor(224, 224, 224);

    // A group of this form (its items colour their controls here); the form keeps it.
    TValGroup& AddGroup();
    TValMasterGroup& MasterGroup() { return m_master; }
    // Binds a control to a new item of the group: its changes re-validate it.
    TValControlItem& AddValidated(TValGroup& group, QWidget* control);
    // The change handler of validated controls.
    void ValidateMe(QObject* sender);
    void ColorValControl(int state, QWidget* control);
    // Moves the focus past valid controls to the next invalid one (or one without an item).
    void RunValidationJump(bool backward);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    bool HandleKey(QWidget* focused, int key, Qt::KeyboardModifiers modifiers);
    TValControlItem* ItemOf(QObject* control) const;

    std::list<TValGroup> m_groups;
    TValMasterGroup m_master;
    QHash<QObject*, TValControlItem*> m_items;
    bool m_activated = false;
    bool m_jumping = false;
};
