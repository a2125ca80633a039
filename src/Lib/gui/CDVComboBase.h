#pragma once
// What the rule-aware combo boxes share: the code and description pairs, the combo type (which decides what
// the edit part and the drop-down list show), the drawing of one or two columns, the drop-down width, and
// the painting of a field state.
#include "Lib/gui/CDVComboPairs.h"
#include "Lib/validation/CDVTypes.h"

#include <QComboBox>
#include <functional>
#include <QStyledItemDelegate>

class TCDVComboBase;

// Draws a list entry of a combo: one column, or two with a separating line.
class TCDVComboDelegate : public QStyledItemDelegate
{
public:
    explicit TCDVComboDelegate(TCDVComboBase* combo);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    TCDVComboBase* m_combo;
};

class TCDVComboBase : public QComboBox
{
public:
    // Pixels per character of the column boundary and the drop-down width, and the least item height.
    static constexpr int kCharWidth = 9;
    static constexpr int kItemHeight = 15;

    // plainCombo: the combo without a field, which draws two columns only for cbtShowCode.
    TCDVComboBase(bool plainCombo, QWidget* parent);

    const TCDVCodeDescList& Pairs() const { return m_pairs; }
    // Replace the codes / the descriptions (sorted again when a sort type is set).
    void SetItems(const QStringList& codes);
    void SetDescList(const QStringList& descriptions);
    void SetPairs(const QStringList& codes, const QStringList& descriptions);
    bool AddCodeDesc(const QString& code, const QString& desc);
    // Code is not looked at: the first pair with the description goes.
    bool DelCodeDesc(const QString& code, const QString& desc);

    TCDVComboType ComboType() const { return m_comboType; }
    // cbtEditable makes a drop-down with free text; the others a drop-down list drawn by the delegate.
    void SetComboType(TCDVComboType type);
    TCDVComboSortType GetSortType() const { return m_pairs.SortType(); }
    void SetSortType(TCDVComboSortType sort);
    int DroppedWidth() const { return m_dropWidth; }
    void SetDropWidth(int pixels) { m_dropWidth = pixels; }

    // The code and description of an entry, and of the chosen one (empty when nothing is chosen).
    QString CodeAt(int index) const { return m_pairs.Code(index); }
    QString DescAt(int index) const { return m_pairs.Desc(index); }
    QString ChosenCode() const;
    // Chooses the entry of a code (letter case ignored); nothing chosen when absent. In the editable style
    // the code becomes the text.
    void ChooseCode(const QString& code);

    // Whether the list draws two columns, and the first column's longest entry in characters.
    bool TwoColumns() const;
    int FirstColumnChars() const;
    bool DescriptionFirst() const;
    int CharWidth() const;

    void showPopup() override;
    // When set, a drop-down runs this in place of opening the combo's own list.
    std::function<void()> OnDropDown;

protected:
    // The entries changed: the widget's items follow. Keeps the chosen code.
    void RefreshItems();
    // A state and its colour on the control: hidden, disabled, background.
    void PaintState(TCDVControlState state, const CDVColor& color);
    bool m_internalChange = false; // the control itself changes the choice

private:
    QString EditText(int index) const;

    TCDVCodeDescList m_pairs;
    TCDVComboType m_comboType = cbtNormal;
    int m_dropWidth = 0;
    bool m_plainCombo;
};
