#pragma once
// Lays one page of the registration entry screen out from the control table: the page scrolls, its groups
// stand in two columns (each new group under the shorter one), and a group holds its captions and fields two
// pairs to a row, in table order.
#include "screens/entry/RegtEntryLayout.h"

#include <QHash>
#include <QIcon>
#include <QList>
#include <QString>

class QGridLayout;
class QGroupBox;
class QVBoxLayout;
class QWidget;

namespace kyx::db
{
class DataSource;
}

class TRegtPageBuilder
{
public:
    // page: the tab sheet, already named; source: what the controls are bound to.
    TRegtPageBuilder(QWidget* page, kyx::db::DataSource* source);

    // Makes the table's control (named, bound, shown unless the table hides it), with its caption, in its
    // group; returns it.
    QWidget* Add(const TRegtControl& control);
    // Shows the groups that have a shown control and hides the others.
    void Finish();
    // The column (0: left, 1: right) and a group's grid, for what a page adds beside the table.
    QVBoxLayout* Column(int index) const { return m_columns[index]; }
    QGridLayout* Grid(const QString& group) const;

private:
    struct TGroup {
        QGroupBox* Box = nullptr;
        QGridLayout* Grid = nullptr;
        int Column = 0;
        int Count = 0;
        bool AnyShown = false;
    };
    TGroup& GroupFor(const QString& group);

    QWidget* m_page;
    kyx::db::DataSource* m_source;
    QVBoxLayout* m_columns[2] = {nullptr, nullptr};
    int m_heights[2] = {0, 0}; // rows of controls and group headings in each column so far
    QHash<QString, TGroup> m_groups;
};

// The valid (green) and invalid (red) marks of the tabs, by the image index the engine shows.
QList<QIcon> RegtTabImages();
