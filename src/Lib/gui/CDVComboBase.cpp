/*
 * Shows code and description pairs in a combo box, as one column or two depending on the combo
 * type. The pair list is the source: a change to it rebuilds the combo's items through
 * RefreshItems, which carries the choice over by its code because row numbers may shift. Row i of
 * the combo is pair i, and ChosenCode and ChooseCode translate between rows and codes on that
 * basis. The delegate paints the rows from the code and description stored with each item.
 */
#include "Lib/gui/CDVComboBase.h"

#include "Lib/gui/CDVPaint.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QPainter>
#include <QStandardItemModel>

namespace
{

// Both halves of a pair travel with the item, since its display text holds only one of them.
constexpr int CodeRole = Qt::UserRole;
constexpr int DescRole = Qt::UserRole + 1;

} // namespace

TCDVComboDelegate::TCDVComboDelegate(TCDVComboBase* combo) : QStyledItemDelegate(combo), m_combo(combo) {}

void TCDVComboDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QRect r = option.rect;
    const QPalette& pal = option.palette;
    const bool selected = option.state & QStyle::State_Selected;
    const bool enabled = option.state & QStyle::State_Enabled;
    painter->save();
    painter->fillRect(r, selected ? pal.brush(QPalette::Highlight) : pal.brush(QPalette::Base));
    painter->setPen(!enabled   ? pal.color(QPalette::Dark)
                    : selected ? pal.color(QPalette::HighlightedText)
                               : pal.color(QPalette::Text));
    const QString code = index.data(CodeRole).toString();
    const QString desc = index.data(DescRole).toString();
    const QRect textRect = r.adjusted(2, 0, 0, 0);
    if (!m_combo->TwoColumns()) {
        painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, desc);
    } else {
        const bool descFirst = m_combo->DescriptionFirst();
        // With a left edge of 0, 9 pixels a character and 5 characters, the boundary is 45: the
        // separator stands at 49, the second column starts at 55, and the first column's text is
        // clipped to 2 to 49.
        const int boundary = r.left() + m_combo->CharWidth() * m_combo->FirstColumnChars();
        painter->drawText(QRect(textRect.left(), r.top(), boundary + 4 - textRect.left(), r.height()),
                          Qt::AlignLeft | Qt::AlignVCenter, descFirst ? desc : code);
        painter->drawLine(boundary + 4, r.top(), boundary + 4, r.bottom());
        painter->drawText(QRect(boundary + 10, r.top(), r.right() - boundary - 10, r.height()),
                          Qt::AlignLeft | Qt::AlignVCenter, descFirst ? code : desc);
    }
    painter->restore();
}

QSize TCDVComboDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QSize s = QStyledItemDelegate::sizeHint(option, index);
    s.setHeight(qMax(TCDVComboBase::kItemHeight, option.fontMetrics.height() + 2));
    return s;
}

TCDVComboBase::TCDVComboBase(bool plainCombo, QWidget* parent) : QComboBox(parent), m_plainCombo(plainCombo)
{
    setItemDelegate(new TCDVComboDelegate(this));
    // The width hint then follows the minimum length of four characters and not the longest item,
    // so long descriptions do not widen a form.
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(4);
}

void TCDVComboBase::SetItems(const QStringList& codes)
{
    m_pairs.SetCodes(codes);
    RefreshItems();
}

void TCDVComboBase::SetDescList(const QStringList& descriptions)
{
    m_pairs.SetDescriptions(descriptions);
    RefreshItems();
}

void TCDVComboBase::SetPairs(const QStringList& codes, const QStringList& descriptions)
{
    m_pairs.SetPairs(codes, descriptions);
    RefreshItems();
}

bool TCDVComboBase::AddCodeDesc(const QString& code, const QString& desc)
{
    m_pairs.AddCodeDesc(code, desc);
    RefreshItems();
    return true;
}

bool TCDVComboBase::DelCodeDesc(const QString& code, const QString& desc)
{
    // The description alone selects the pair to remove; when none matches, the items stay as they
    // are.
    Q_UNUSED(code)
    if (!m_pairs.DelCodeDesc(desc))
        return false;
    RefreshItems();
    return true;
}

void TCDVComboBase::SetComboType(TCDVComboType type)
{
    m_comboType = type;
    const QString chosen = ChosenCode();
    m_internalChange = true;
    setEditable(type == cbtEditable);
    // An editable combo lists plain codes, which the standard delegate draws from the display
    // text; the other types need the column painting.
    if (type == cbtEditable)
        setItemDelegate(new QStyledItemDelegate(this));
    else
        setItemDelegate(new TCDVComboDelegate(this));
    m_internalChange = false;
    // Item texts depend on the type, so they are rebuilt after the switch.
    RefreshItems();
    ChooseCode(chosen);
}

void TCDVComboBase::SetSortType(TCDVComboSortType sort)
{
    if (sort == m_pairs.SortType())
        return;
    m_pairs.SetSortType(sort);
    RefreshItems();
}

QString TCDVComboBase::ChosenCode() const
{
    // In an editable combo the typed text counts as the code, whether or not a pair has it.
    if (m_comboType == cbtEditable)
        return currentText();
    return currentIndex() >= 0 ? m_pairs.Code(currentIndex()) : QString();
}

void TCDVComboBase::ChooseCode(const QString& code)
{
    m_internalChange = true;
    if (m_comboType == cbtEditable) {
        setCurrentIndex(m_pairs.IndexOfCode(code, Qt::CaseInsensitive));
        // Must follow setCurrentIndex, which overwrites the edit text with the item's. Choosing
        // "ab" where the list has "AB" selects that row yet keeps "ab" in the edit.
        setEditText(code);
    } else {
        // An empty code clears the selection without a lookup.
        setCurrentIndex(code.isEmpty() ? -1 : m_pairs.IndexOfCode(code, Qt::CaseInsensitive));
    }
    m_internalChange = false;
}

bool TCDVComboBase::TwoColumns() const
{
    // A plain combo has two columns for cbtShowCode only; cbtDescCode adds its reversed pair of
    // columns just in the other kind.
    if (m_plainCombo)
        return m_comboType == cbtShowCode;
    return m_comboType == cbtShowCode || m_comboType == cbtDescCode;
}

bool TCDVComboBase::DescriptionFirst() const
{
    return !m_plainCombo && m_comboType == cbtDescCode;
}

int TCDVComboBase::FirstColumnChars() const
{
    return DescriptionFirst() ? m_pairs.DescLen() : m_pairs.CodeLen();
}

// A "W" of 12 pixels makes an 8-character column 96 pixels wide instead of 72.
int TCDVComboBase::CharWidth() const
{
    // Nine pixels a character, or more when the font is wider, so that nothing is cut.
    return qMax(kCharWidth, fontMetrics().horizontalAdvance(u'W'));
}

QString TCDVComboBase::EditText(int index) const
{
    // cbtDescCode gives the description here, matching its first column.
    const bool showCode = m_comboType == cbtShowCode || m_comboType == cbtEditable;
    return showCode ? m_pairs.Code(index) : m_pairs.Desc(index);
}

void TCDVComboBase::RefreshItems()
{
    // Read before clear(), which drops both the current row and the edit text.
    const QString chosen = ChosenCode();
    m_internalChange = true;
    clear();
    for (int i = 0; i < m_pairs.Count(); ++i) {
        addItem(EditText(i));
        setItemData(i, m_pairs.Code(i), CodeRole);
        setItemData(i, m_pairs.Desc(i), DescRole);
    }
    m_internalChange = false;
    // Qt selects the first item added to an empty non-editable combo, so the former choice, or
    // none, has to be set again. This comes after the flag is reset because ChooseCode raises and
    // lowers the same flag itself.
    ChooseCode(chosen);
}

void TCDVComboBase::showPopup()
{
    // A handler takes the place of the built-in list, which then does not open.
    if (OnDropDown) {
        OnDropDown();
        return;
    }
    if (m_dropWidth == 0) {
        const int chars = m_pairs.DropWidthChars(m_comboType, m_plainCombo);
        // 20 characters at 9 pixels give 192 in two columns and 184 in one. A count of zero leaves
        // the width unset, and the list opens at Qt's own width.
        if (chars > 0)
            m_dropWidth = CharWidth() * chars + (TwoColumns() ? 12 : 4); // room for the separator
    }
    if (m_dropWidth > 0)
        view()->setMinimumWidth(m_dropWidth);
    QComboBox::showPopup();
}

void TCDVComboBase::PaintState(TCDVControlState state, const CDVColor& color)
{
    CDVApplyVisibility(this, state);
    // A hidden control needs no background, so its colour is left alone.
    if (state != ccsHidden)
        CDVSetBackground(this, CDVToQColor(color));
}
