#pragma once
// Rule-aware controls without a field: an engine walking a form finds them (as controls that are no field of
// its dataset, by component name) and can hide, disable, colour and hint them. They report nothing; their
// owners read their values directly.
#include "Lib/gui/CDVComboBase.h"
#include "Lib/gui/CDVControlBase.h"

#include <QLineEdit>

// An upper-case edit box.
class TCDVEdit : public TCDVPlainWidget<QLineEdit, cctEdit>
{
public:
    explicit TCDVEdit(QWidget* parent = nullptr);

    void CDVInvalidate(TCDVControlState state, const CDVColor& color) override;
};

// A code and description combo box, read and set by code. Typing a letter steps through the entries whose
// description starts with it (in the styles that show descriptions).
class TCDVComboBox : public TCDVPlainWidget<TCDVComboBase, cctCombo>
{
public:
    explicit TCDVComboBox(QWidget* parent = nullptr);

    // Chooses the entry of the code; nothing chosen when it is not in the list.
    void SetValue(const QString& code);
    // The chosen code; empty when nothing is chosen.
    QString GetValue() const;

    void CDVInvalidate(TCDVControlState state, const CDVColor& color) override { PaintState(state, color); }

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
