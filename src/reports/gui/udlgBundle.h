#pragma once
// The "Bundle Reports" dialog: the saved bundle dates, newest first, a number of copies, and Print (Yes),
// Display (No) or Exit (Cancel). SelectBundle runs it and prints or shows the first selected date's files.
#include <QDialog>

class QListWidget;
class QSpinBox;
class TBundleReports;

class TBundleDialogForm : public QDialog
{
    Q_OBJECT
public:
    TBundleDialogForm(const QStringList& entries, QWidget* parent = nullptr);
    QListWidget* ReportList() const { return m_list; }
    QSpinBox* CopiesBox() const { return m_copies; }
    // The first selected entry in list order; empty when none is selected.
    QString FirstSelected() const;

private:
    QListWidget* m_list;
    QSpinBox* m_copies;
};

// Runs the dialog; panel is where a displayed bundle docks and the window printing starts from.
void SelectBundle(TBundleReports& bundles, QWidget* panel);
