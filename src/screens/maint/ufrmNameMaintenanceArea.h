#pragma once
// The edit areas of the owner, lienholder and insurance-company screens, declared as tables of controls and
// laid out by one function: a titled group holding caption-and-field rows in two columns, every field a
// rule-aware data control bound to the screen's edit source under the object name the rule profiles use.
#include <QGroupBox>
#include <QHash>
#include <QList>
#include <QString>

class QLabel;

namespace kyx::db {
class DataSource;
}

enum class TMaintCtlKind { Edit, List, EditableList };

// One control of an edit area.
struct TMaintControl {
    const char* Name;    // object name
    const char* Caption; // label text
    const char* Field;   // the column it shows
    TMaintCtlKind Kind = TMaintCtlKind::Edit;
    // When set, the control sits on a panel of that name: hiding the panel keeps it hidden whatever the rule
    // engine does with the control itself.
    const char* Panel = nullptr;
};

class TMaintEditArea : public QGroupBox
{
public:
    // Lays the controls out in table order, the first half in the left column; a control's length is its
    // column's width (the data control takes it from the field).
    TMaintEditArea(const QString& objectName, const QString& title, const QList<TMaintControl>& controls,
                   kyx::db::DataSource* source, QWidget* parent = nullptr);

    // The control of that object name and its label; nullptr when the area has none.
    QWidget* Control(const QString& name) const { return m_controls.value(name); }
    QLabel* Label(const QString& name) const { return m_labels.value(name); }
    // Shows or hides a control (its panel, when it has one) together with its label.
    void SetRowVisible(const QString& name, bool visible);
    // The controls in table order.
    QList<QWidget*> Controls() const { return m_ordered; }

private:
    QHash<QString, QWidget*> m_controls;
    QHash<QString, QLabel*> m_labels;
    QHash<QString, QWidget*> m_panels;
    QList<QWidget*> m_ordered;
};
