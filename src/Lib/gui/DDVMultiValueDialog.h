#pragma once
// The dual-list dialog of the shared data module's multi-selection: descriptions move between "&Choose From"
// and "&Selected" (unsorted, in the order they were put there). The rules of the selection stay in the module.
#include <QDialog>
#include <QStringList>

class QListWidget;

class TdlgMultiValue : public QDialog
{
public:
    TdlgMultiValue(const QString& title, const QStringList& chooseFrom, const QStringList& selected,
                   QWidget* parent = nullptr);

    QStringList ChooseFrom() const;
    QStringList Selected() const;
    // Moves the highlighted entries (or all of them) from one side to the other.
    void MoveToSelected(bool all);
    void MoveToChooseFrom(bool all);

private:
    static void Move(QListWidget* from, QListWidget* to, bool all);

    QListWidget* m_from;
    QListWidget* m_selected;
};

// Runs the dialog modally through the dialog service; what the module installs as its multi-value dialog.
bool RunMultiValueDialog(const QString& title, QStringList& chooseFrom, QStringList& selected);
