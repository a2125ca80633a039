/*
 * Keys pressed in the list and events of its search box meet here: a plain letter leads
 * keyPressEvent to OpenSearch, and the event filter on the box ends the search through
 * CloseSearch, with Enter then running SearchGrid. The clicked column kept in m_sortColumn
 * decides, through ColumnSorted, both where the box is placed and which texts are compared.
 * XOQListSearch makes the choices from plain lists that are filled here from the widget. Only
 * top-level items are searched or stepped through.
 */
#include "framework/gui/XOQListView.h"

#include "framework/gui/XOQListViewSearch.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QValidator>

namespace
{

class TUpperCaseInput : public QValidator
{
public:
    using QValidator::QValidator;
    // QLineEdit takes the changed input back, so rewriting it here is what turns typed and pasted
    // text into capitals; no input is refused.
    State validate(QString& input, int&) const override
    {
        input = input.toUpper();
        return Acceptable;
    }
};

} // namespace

TXOQListView::TXOQListView(QWidget* parent) : QTreeWidget(parent), m_searchBox(new QLineEdit(this))
{
    setCursor(Qt::PointingHandCursor);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setSortingEnabled(true);
    // The selection stays visible when the list loses the focus.
    QPalette pal = palette();
    pal.setColor(QPalette::Inactive, QPalette::Highlight, pal.color(QPalette::Active, QPalette::Highlight));
    pal.setColor(QPalette::Inactive, QPalette::HighlightedText, pal.color(QPalette::Active, QPalette::HighlightedText));
    setPalette(pal);
    // Until the first click m_sortColumn stays -1, and ColumnSorted falls back on the header
    // icons.
    connect(header(), &QHeaderView::sectionClicked, this, [this](int column) { m_sortColumn = column; });

    m_searchBox->setObjectName(QStringLiteral("aSearchBox"));
    m_searchBox->setValidator(new TUpperCaseInput(m_searchBox));
    QPalette boxPal = m_searchBox->palette();
    boxPal.setColor(QPalette::Base, pal.color(QPalette::Active, QPalette::Highlight));
    boxPal.setColor(QPalette::Text, pal.color(QPalette::Active, QPalette::Base));
    m_searchBox->setPalette(boxPal);
    m_searchBox->hide();
    // While the box is open it has the focus, so its Enter, Escape and loss of focus reach the
    // list only through this filter.
    m_searchBox->installEventFilter(this);
}

int TXOQListView::ColumnSorted() const
{
    QList<bool> images;
    const QTreeWidgetItem* head = headerItem();
    for (int c = 0; c < columnCount(); ++c)
        images << (head && !head->icon(c).isNull());
    return XOQListSearch::ColumnSorted(m_sortColumn, images);
}

int TXOQListView::GetColumnLeft(int column) const
{
    QList<int> widths;
    for (int c = 0; c < columnCount(); ++c)
        widths << columnWidth(c);
    return XOQListSearch::ColumnLeft(widths, column);
}

bool TXOQListView::IsSearching() const
{
    return m_searchBox->isVisible();
}

void TXOQListView::SearchGrid(const QString& text)
{
    const int column = ColumnSorted();
    if (column < 0)
        return;
    QStringList texts;
    for (int i = 0; i < topLevelItemCount(); ++i)
        texts << topLevelItem(i)->text(column);
    // An empty text gives -1 too, so Enter in an empty box leaves the selection as it was.
    const int found = XOQListSearch::FindFirstContaining(texts, text);
    if (found < 0)
        return;
    QTreeWidgetItem* item = topLevelItem(found);
    clearSelection();
    setCurrentItem(item);
    item->setSelected(true);
    scrollToItem(item);
}

QTreeWidgetItem* TXOQListView::GetNextItem(QTreeWidgetItem* start, TSearchDirection direction, TItemStates states) const
{
    const int count = topLevelItemCount();
    if (direction == sdLeft || direction == sdRight)
        return nullptr;
    if ((direction == sdAbove || direction == sdBelow) && count <= 1)
        return nullptr;
    const int step = direction == sdAbove ? -1 : 1;
    // The start item itself is not tested: from row 3 of 5, sdAbove tries 2, 1, 0 and sdBelow
    // tries 4. Without a start, sdAbove begins at the last row and the others at row 0. sdAll runs
    // downwards like sdBelow, but also looks in a list of one item.
    int i = start ? indexOfTopLevelItem(start) + step : (direction == sdAbove ? count - 1 : 0);
    for (; i >= 0 && i < count; i += step) {
        if (HasStates(topLevelItem(i), states))
            return topLevelItem(i);
    }
    return nullptr;
}

// Each flag set in states must hold, so isFocused | isSelected (12) wants the current item to be
// selected as well, while isNone fits every item.
bool TXOQListView::HasStates(QTreeWidgetItem* item, TItemStates states) const
{
    if ((states & isSelected) && !item->isSelected())
        return false;
    if ((states & isFocused) && currentItem() != item)
        return false;
    if ((states & isCut) && !item->data(0, CutRole).toBool())
        return false;
    if ((states & isDropHilited) && !item->data(0, DropHilitedRole).toBool())
        return false;
    return true;
}

void TXOQListView::OpenSearch(const QString& firstLetter)
{
    const int column = ColumnSorted();
    if (column < 0)
        return;
    // The header offset takes out the horizontal scrolling: with widths 100 and 80, column 1 and a
    // list scrolled by 30, the box starts 70 from the viewport's left edge.
    const int left = viewport()->x() + GetColumnLeft(column) - header()->offset();
    m_searchBox->setGeometry(left, viewport()->y() + 20, columnWidth(column), m_searchBox->sizeHint().height());
    m_searchBox->setText(firstLetter.toUpper());
    m_searchBox->show();
    m_searchBox->raise();
    m_searchBox->setFocus(Qt::OtherFocusReason);
}

void TXOQListView::CloseSearch(bool focusList)
{
    m_searchBox->clear();
    m_searchBox->hide();
    if (focusList)
        setFocus(Qt::OtherFocusReason);
}

void TXOQListView::keyPressEvent(QKeyEvent* event)
{
    // Shift is left out of the test, so a capital opens the search too, while Ctrl+A still reaches
    // the base class.
    const bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (plain && event->key() >= Qt::Key_A && event->key() <= Qt::Key_Z && !IsSearching()) {
        OpenSearch(event->text());
        event->accept();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

bool TXOQListView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_searchBox)
        return QTreeWidget::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // The text is read before CloseSearch, which clears the box.
            const QString text = m_searchBox->text();
            CloseSearch(true);
            SearchGrid(text);
            return true;
        }
        if (key == Qt::Key_Escape) {
            CloseSearch(true);
            return true;
        }
    } else if (event->type() == QEvent::FocusOut && m_searchBox->isVisible()) {
        // The focus is already on its way elsewhere, so the list must not take it back.
        CloseSearch(false);
    }
    return QTreeWidget::eventFilter(watched, event);
}
