/*
 * Lets the user move texts between two lists and returns both lists on OK. The constructor fills
 * the lists from copies of the caller's data and wires four move buttons, which all end in one
 * shared move routine. The caller's lists change only after the dialog is accepted. Qt parent
 * ownership frees the widgets together with the dialog.
 */
#include "Lib/gui/DDVMultiValueDialog.h"

#include "platform/ui/DialogService.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

namespace
{

QStringList Texts(const QListWidget* list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

QListWidget* NewList(const QStringList& items, QWidget* parent)
{
    auto* list = new QListWidget(parent);
    // Several rows can be marked with Shift or Ctrl, and the single-arrow buttons then move all of
    // them at once.
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->addItems(items);
    return list;
}

} // namespace

TdlgMultiValue::TdlgMultiValue(const QString& title, const QStringList& chooseFrom, const QStringList& selected,
                               QWidget* parent)
    : QDialog(parent), m_from(NewList(chooseFrom, this)), m_selected(NewList(selected, this))
{
    setObjectName(QStringLiteral("dlgMultiValue"));
    setWindowTitle(title);
    auto* fromLabel = new QLabel(QStringLiteral("&Choose From"), this);
    fromLabel->setBuddy(m_from);
    auto* selectedLabel = new QLabel(QStringLiteral("&Selected"), this);
    selectedLabel->setBuddy(m_selected);

    auto* moves = new QVBoxLayout;
    // Each row gives the caption, the direction and whether the whole list moves: "<<" is {false,
    // true}, so everything goes back to the left list.
    const struct {
        const char* text;
        bool toSelected;
        bool all;
    } buttons[] = {{">", true, false}, {">>", true, true}, {"<", false, false}, {"<<", false, true}};
    for (const auto& b : buttons) {
        auto* button = new QPushButton(QString::fromLatin1(b.text), this);
        // The row is captured by value, since the table is gone once the constructor returns and
        // the clicks come later.
        connect(button, &QPushButton::clicked, this,
                [this, b] { b.toSelected ? MoveToSelected(b.all) : MoveToChooseFrom(b.all); });
        moves->addWidget(button);
    }
    moves->addStretch();

    auto* box = new QDialogButtonBox(this);
    box->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
    box->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* grid = new QGridLayout(this);
    grid->addWidget(fromLabel, 0, 0);
    grid->addWidget(selectedLabel, 0, 2);
    grid->addWidget(m_from, 1, 0);
    grid->addLayout(moves, 1, 1);
    grid->addWidget(m_selected, 1, 2);
    // Spans all three columns: left list, move buttons and right list.
    grid->addWidget(box, 2, 0, 1, 3);
}

QStringList TdlgMultiValue::ChooseFrom() const
{
    return Texts(m_from);
}

QStringList TdlgMultiValue::Selected() const
{
    return Texts(m_selected);
}

void TdlgMultiValue::MoveToSelected(bool all)
{
    Move(m_from, m_selected, all);
}

void TdlgMultiValue::MoveToChooseFrom(bool all)
{
    Move(m_selected, m_from, all);
}

void TdlgMultiValue::Move(QListWidget* from, QListWidget* to, bool all)
{
    // The index advances only when a row stays, because taking a row moves the next one into its
    // place. With A, B, C and A and C marked, A leaves at 0, B is now 0 and stays, and C leaves at
    // 1.
    for (int i = 0; i < from->count();) {
        if (all || from->item(i)->isSelected()) {
            // takeItem hands the item over: it is ours to delete.
            const std::unique_ptr<QListWidgetItem> item(from->takeItem(i));
            // Only the text travels; the new item goes to the end of the target list, so moved
            // rows keep their relative order.
            to->addItem(item->text());
        } else
            ++i;
    }
}

bool RunMultiValueDialog(const QString& title, QStringList& chooseFrom, QStringList& selected)
{
    TdlgMultiValue dialog(title, chooseFrom, selected);
    // Any result other than OK returns before the assignments, leaving both of the caller's lists
    // as they were.
    if (ExecModal(dialog) != mrOk)
        return false;
    chooseFrom = dialog.ChooseFrom();
    selected = dialog.Selected();
    return true;
}
