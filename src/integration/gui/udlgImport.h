#pragma once
// The "Import Registration" dialog: the deals of the import buffer in a list (Control, Name, VIN, Status) and
// a tool bar with Import, Delete and Exit. The list may be sorted by any column; every item carries the
// identity of its buffer line, so Import and Delete act on the lines of the items picked, wherever they show.
// Also the program's implementation of the import's user interface: the file picker, this dialog and the
// progress window.
#include "framework/gui/uCustomDialog.h"
#include "integration/ImportServices.h"

#include <QPointer>
#include <memory>

class QProgressDialog;
class QToolButton;
class QTreeWidgetItem;
class TXOQListView;
class TImportSelection;

class TdlgImport : public TCustomDialogForm
{
public:
    explicit TdlgImport(TImportSelection& selection, QWidget* parent = nullptr);

    TXOQListView* lvImport = nullptr;
    QToolButton *btnImport = nullptr, *btnDelete = nullptr, *btnExit = nullptr;

    void ImportClick();
    void DeleteClick();
    void ExitClick();

private:
    void AddEntries();
    QList<int> PickedLines() const;
    void ShowStatuses();

    TImportSelection& m_selection;
};

class TImportGui : public IImportUi
{
public:
    TImportGui();
    ~TImportGui() override;
    QStringList PickFiles(const QString& startDir, const QString& defaultSuffix) override;
    void RunSelection(TImportSelection& selection) override;
    void ProgressShow(int maximum) override;
    void ProgressPosition(int position) override;
    void ProgressHide() override;

private:
    std::unique_ptr<QProgressDialog> m_progress;
};
