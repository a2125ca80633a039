/*
 * Walks the rows once, creating a label where a caption exists, placing each field beside it on
 * the grid and chaining it into the tab order.
 */
#include "framework/gui/FormRows.h"

#include <QGridLayout>
#include <QLabel>

QList<QLabel*> AddFormRows(QGridLayout* grid, const QList<TFormRow>& rows, const TFormLabelMaker& makeLabel)
{
    QList<QLabel*> labels;
    QWidget* owner = grid->parentWidget();
    QWidget* previous = nullptr;
    for (const TFormRow& row : rows) {
        QLabel* label = nullptr;
        if (!row.Caption.isEmpty()) {
            label = makeLabel ? makeLabel(row.Caption, owner) : new QLabel(row.Caption, owner);
            label->setObjectName(QStringLiteral("lbl") + row.Field->objectName());
            label->setBuddy(row.Field);
            grid->addWidget(label, row.Row, row.Column);
        }
        grid->addWidget(row.Field, row.Row, row.Column + 1);
        if (row.Width > 0)
            row.Field->setMinimumWidth(row.Width);
        // Qt links two widgets at a time, so each field is tied to the one before; the first has
        // no predecessor.
        if (previous != nullptr)
            QWidget::setTabOrder(previous, row.Field);
        previous = row.Field;
        // A row without a caption still adds its nullptr, which keeps labels[i] matched to
        // rows[i].
        labels << label;
    }
    return labels;
}
