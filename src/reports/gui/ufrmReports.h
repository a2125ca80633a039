#pragma once
// The "Reports" child screen: the System list (bundles, agreement reports) and the Title & Registration list
// (the dealer activity reports and the monthly billing download), a page of parameters per kind, Refresh to
// run, and the preview docked in the main panel. A click on a Title & Registration item only prepares its
// parameters; Refresh runs it. The choice runs from a short one-shot timer so the list finishes its own click
// handling first.
#include "framework/cKyxTypes.h"
#include "framework/cServices.h"
#include "framework/gui/uCustomChildForm.h"
#include "reports/uReportsWindowRules.h"

#include <QPointer>

class QAction;
class QDateEdit;
class QComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QStackedWidget;
class QTimer;
class TdmReports;

// What the screen reads of the workstation; the program fills it from the application, tests by hand.
class TCustomKYXApplication;

struct TReportsWindowEnv {
    TdmReports* reports = nullptr;
    TCompanyType companyType = ctDealer;
    TStationType stationType = stSingle;
    QString cmf, stateCode, contractVersion, userId, hardwareId;
    QString dataRoot;    // the billing reports' folder lies under it
    QString companyPath; // the bundles' company folder
    billing::GetRemoteFile getRemoteFile;
    // The user-agreement service's acceptance lists; nullptr: the service is not available.
    IAgreementLists* agreements = nullptr;
    // Runs the bundle dialog: the chosen bundle date (yyyymmdd), the copies, and whether to print; nullopt:
    // nothing chosen.
    struct BundleChoice {
        QString date;
        int copies = 1;
        bool print = false;
    };
    std::function<std::optional<BundleChoice>(const QStringList& entries, QWidget* parent)> chooseBundle;
};
// The running program's workstation read from its application object (nullptr: none), with the report module the
// screen runs its reports through.
TReportsWindowEnv ProgramReportsWindowEnv(TdmReports* reports, TCustomKYXApplication* app);

class TfrmReports : public TCustomChildForm
{
public:
    explicit TfrmReports(TReportsWindowEnv env, QWidget* parent = nullptr);
    ~TfrmReports() override;

    // Shows (or prints) the saved bundle files of a date (yyyymmdd).
    void exeBundle(const QString& bundleDate, TReportDestination dest);

    QListWidget* SystemList() const { return lvwSystem; }
    QListWidget* TitleRegList() const { return lvwTitleReg; }
    QWidget* MainPanel() const;
    bool ReportProcessed() const { return FReportProcessed; }
    int BundleIndex() const { return FBundleIdx; }
    const QStringList& BundleList() const { return FBundleList; }

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildNav();
    void BuildClient();
    void BuildBundleSheet();
    void StepBundle(int step);
    void BuildDateRangeSheet();
    void BuildActions();
    void FillList(QListWidget* list, const TReportAction* actions, int count);
    void Select(QListWidget* list, bool byClick);
    void FocusList(QListWidget* list);
    void Execute();
    void CleanUp(bool resetBundleIdx);
    void Refresh();
    void Process(const QString& action);
    void RunBilling();
    void RunAgreement(const QString& action);
    void RunBundle();
    void ShowBundleFile();
    void UpdateBundleButtons();
    void ShowDatePage(bool sortBoxes, bool billingMonth);
    void Tell(const QString& text, TMsgDlgType type);
    QAction* Action(const QString& name) const;

    TReportsWindowEnv m_env;
    int FBundleIdx = 0;
    QStringList FBundleList;
    bool FReportProcessed = true;
    bool FReportSelected = false;
    QString FSelAction;
    int FSelIndex = -1;
    QListWidget* FSelListView = nullptr;
    int FLastReportIndex = 0;

    QListWidget* lvwSystem = nullptr;
    QListWidget* lvwTitleReg = nullptr;
    QStackedWidget* pagReports = nullptr;
    QWidget *shtBundle = nullptr, *shtBlank = nullptr, *shtDateRange = nullptr;
    QDateEdit *edtFromDate = nullptr, *edtToDate = nullptr;
    QLabel *lblTo = nullptr, *lblSortOption = nullptr, *lblSelectBy = nullptr;
    QComboBox *cmbSortOption = nullptr, *cbSelectBy = nullptr;
    QPushButton *btnPrev = nullptr, *btnNext = nullptr, *btnRunReport = nullptr, *btnExit = nullptr;
    QGroupBox* pcMain = nullptr;
    QTimer* tmrExecute = nullptr;
};
