/*
 * Turns a table of control descriptions into a two-column group of captioned, data-bound fields.
 * The constructor creates each control on the one data source, wraps it in a panel where the table
 * names one, and hands the collected rows to the shared row layout, which returns the labels.
 * Controls, labels and panels are filed under the control's object name, and SetRowVisible works
 * from those lookups alone.
 */
#include "screens/maint/ufrmNameMaintenanceArea.h"

#include "Lib/gui/uCDVDBCtrls.h"
#include "Lib/validation/CDVEngine.h"
#include "framework/gui/FormRows.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace
{

QWidget* MakeControl(const TMaintControl& c, kyx::db::DataSource* source, QWidget* parent)
{
    if (c.Kind == TMaintCtlKind::Edit) {
        auto* edit = new TCDVDBEdit(parent);
        edit->SetDataSource(source);
        edit->SetDataField(QString::fromLatin1(c.Field));
        return edit;
    }
    auto* combo = new TCDVDBComboBox(parent);
    if (c.Kind == TMaintCtlKind::EditableList)
        combo->SetComboType(cbtEditable);
    combo->SetDataSource(source);
    combo->SetDataField(QString::fromLatin1(c.Field));
    return combo;
}

} // namespace

TMaintEditArea::TMaintEditArea(const QString& objectName, const QString& title,
                               const QList<TMaintControl>& controls, kyx::db::DataSource* source, QWidget* parent)
    : QGroupBox(title, parent)
{
    setObjectName(objectName);
    auto* grid = new QGridLayout(this);
    // Rounded up, so an odd table gives its extra row to the left column: 13 controls make 7, so 0
    // to 6 go left and 7 to 12 go right on rows 0 to 5. An empty table gives 0, but the loop that
    // divides by it then does not run.
    const int perColumn = int((controls.size() + 1) / 2);
    QList<TFormRow> rows;
    for (int i = 0; i < controls.size(); ++i) {
        const TMaintControl& c = controls.at(i);
        QWidget* field = MakeControl(c, source, this);
        const QString name = QString::fromLatin1(c.Name);
        field->setObjectName(name);
        m_controls.insert(name, field);
        m_ordered << field;
        QWidget* cell = field;
        if (c.Panel != nullptr) {
            cell = new QWidget(this);
            cell->setObjectName(QString::fromLatin1(c.Panel));
            auto* row = new QHBoxLayout(cell);
            row->setContentsMargins(0, 0, 0, 0);
            field->setParent(cell);
            row->addWidget(field);
            m_panels.insert(name, cell);
        }
        rows << TFormRow{QString::fromLatin1(c.Caption), cell, 160, i % perColumn, i < perColumn ? 0 : 2};
    }
    const QList<QLabel*> labels = AddFormRows(grid, rows);
    // Labels are matched to controls by position, so AddFormRows has to return them in the order
    // of the rows.
    for (int i = 0; i < labels.size(); ++i)
        m_labels.insert(m_ordered.at(i)->objectName(), labels.at(i));
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    grid->setRowStretch(perColumn, 1);
}

void TMaintEditArea::SetRowVisible(const QString& name, bool visible)
{
    if (QWidget* panel = m_panels.value(name))
        panel->setVisible(visible);
    else if (QWidget* control = Control(name))
        control->setVisible(visible);
    if (QLabel* label = Label(name))
        label->setVisible(visible);
}
