#pragma once
// The windows of the two staged import roads: the pick list "Import Registration" of the XML road, the window
// "Direct Import Request" of the direct road and the progress window "Copying Imported Record ......"; and the
// program's implementation of IStagedImportUi that shows them.
#include "framework/gui/uCustomDialog.h"
#include "integration/StagedImport.h"

#include <memory>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QToolButton;
class TXOQListView;

class TdlgImportXML : public TCustomDialogForm
{
public:
    explicit TdlgImportXML(const QList<TStagedDeal>& deals, QWidget* parent = nullptr);

    TXOQListView* lvImport = nullptr;
    QToolButton *btnImport = nullptr, *btnDelete = nullptr, *btnExit = nullptr;
    // The controls chosen so far, in the order chosen.
    QStringList SelectedControls;

    void ImportClick();
    void DeleteClick();
};

class TfrmDUQDirectImport : public TCustomDialogForm
{
public:
    using Run = std::function<bool(std::function<void(int, int)>)>;
    TfrmDUQDirectImport(TDirectImportRequest& request, Run run, QWidget* parent = nullptr);

    QPlainTextEdit* memStockNum = nullptr;
    QLabel *lblDealNum = nullptr, *lblErrInfo = nullptr, *lblProgress = nullptr;
    QProgressBar* pbImportBar = nullptr;
    QPushButton *btnImport = nullptr, *btnCancel = nullptr;

    void btnImportClick();
    void UpdateImportProgress(int n, int total);

private:
    TDirectImportRequest& m_request;
    Run m_run;
};

class TfrmImpProgress : public QWidget
{
public:
    explicit TfrmImpProgress(QWidget* parent = nullptr);
    QLabel* lblprogressCap = nullptr;
    QLineEdit* edtDealNum = nullptr;
    QProgressBar* pbImportProgress = nullptr;
};

class TStagedImportGui : public IStagedImportUi
{
public:
    TStagedImportGui();
    ~TStagedImportGui() override;
    QStringList PickStaged(const QList<TStagedDeal>& deals) override;
    bool RunDirectRequest(TDirectImportRequest& request,
                          const std::function<bool(std::function<void(int, int)>)>& run) override;
    void CopyShow(int maximum) override;
    void CopyStep(int n, int total, const QString& control) override;
    void CopyHide() override;

private:
    std::unique_ptr<TfrmImpProgress> m_progress;
};
