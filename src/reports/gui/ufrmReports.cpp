/*
 * Runs the reports window: two lists of actions on the left, a parameter sheet on top and a panel
 * where previews dock. A choice in a list is remembered by Select and carried out by Execute when
 * a short timer fires, which triggers the action of that name; the action then runs a bundle, an
 * agreement list or a dated report. FReportSelected marks a clicked choice whose parameters are
 * only shown until Refresh, and FReportProcessed is false while a report is being produced, which
 * blocks new choices. FBundleList and FBundleIdx hold the bundle files that Previous and Next
 * walk.
 */
#include "reports/gui/ufrmReports.h"

#include "framework/cCompany.h"
#include "framework/cCustomKyxAppl.h"
#include "platform/text/Clock.h"
#include "platform/ui/DialogService.h"
#include "reports/gui/XOQ_prev.h"
#include "reports/gui/udlgBundle.h"
#include "reports/uBundleReports.h"
#include "reports/udmReports.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QShortcut>
#include <QSpinBox>
#include <QStackedWidget>
#include <QSysInfo>
#include <QTimer>
#include <QVBoxLayout>

namespace
{

const char* const kActionProperty = "reportAction";

QString Text(const char16_t* text)
{
    return QString::fromUtf16(text);
}

} // namespace

// Collects what the window needs to know from the running program. Without an application or a
// company the matching fields simply keep their defaults, and the window still opens.
TReportsWindowEnv ProgramReportsWindowEnv(TdmReports* reports, TCustomKYXApplication* app)
{
    TReportsWindowEnv env;
    env.reports = reports;
    if (app != nullptr) {
        if (TCompany* company = app->Company()) {
            env.companyType = company->CompanyType();
            env.cmf = company->XOQCode();
            env.companyPath = company->CompanyPath();
        }
        env.stationType = app->GetStationType();
        env.stateCode = app->StateCode();
        env.contractVersion = app->ConfidContractVersion();
        env.userId = app->GetUserId();
        env.dataRoot = app->ExePath(); // the data root
    }
    env.hardwareId = QString::fromLatin1(QSysInfo::machineUniqueId());
    // The chooser is a function in the environment, so that the window itself never creates the
    // dialog. It returns nothing both for Exit and when no date could be taken from the selection;
    // the latter is told to the clerk here, so the caller can stay silent.
    env.chooseBundle = [](const QStringList& entries, QWidget* parent) -> std::optional<TReportsWindowEnv::BundleChoice> {
        TBundleDialogForm dialog(entries, parent);
        const int result = TDialogService::Instance().ExecModal(dialog);
        if (result != mrYes && result != mrNo)
            return std::nullopt;
        const QString date = TBundleReports::ExtractBundleDate(dialog.FirstSelected());
        if (date.isEmpty()) {
            TDialogService::Instance().MessageBox(
                {QString(), QStringLiteral("No bundle date selected"), mtInformation, mbOK, parent});
            return std::nullopt;
        }
        return TReportsWindowEnv::BundleChoice{date, dialog.CopiesBox()->value(), result == mrYes};
    };
    return env;
}

TfrmReports::TfrmReports(TReportsWindowEnv env, QWidget* parent) : TCustomChildForm(parent), m_env(std::move(env))
{
    setObjectName(QStringLiteral("frmReports"));
    setWindowTitle(QStringLiteral("Reports"));
    // The order matters: BuildNav fills its lists from the actions and their enabled state, so the
    // actions must exist first.
    BuildActions();
    BuildNav();
    BuildClient();
    tmrExecute = new QTimer(this);
    tmrExecute->setObjectName(QStringLiteral("tmrExecute"));
    // Single shot with a 200 ms delay: each new choice restarts the wait, so moving quickly
    // through a list with the keys runs only the report it stops on.
    tmrExecute->setSingleShot(true);
    tmrExecute->setInterval(200);
    connect(tmrExecute, &QTimer::timeout, this, [this] { Execute(); });
    auto* system = new QShortcut(QKeySequence(QStringLiteral("Ctrl+M")), this);
    system->setObjectName(QStringLiteral("actSystem"));
    connect(system, &QShortcut::activated, this, [this] { FocusList(lvwSystem); });
    auto* titleReg = new QShortcut(QKeySequence(QStringLiteral("Ctrl+N")), this);
    titleReg->setObjectName(QStringLiteral("actTitleReg"));
    connect(titleReg, &QShortcut::activated, this, [this] { FocusList(lvwTitleReg); });
    pagReports->setCurrentWidget(shtBundle);
    AfterConstruction();
}

TfrmReports::~TfrmReports() = default;

QWidget* TfrmReports::MainPanel() const
{
    return pcMain;
}

// Finds an action by its object name among the direct children of the maintenance actions, which
// is where BuildActions puts them.
QAction* TfrmReports::Action(const QString& name) const
{
    return MaintenanceActions()->findChild<QAction*>(name, Qt::FindDirectChildrenOnly);
}

void TfrmReports::BuildActions()
{
    const auto add = [this](const TReportAction& a, std::function<void()> run) {
        auto* action = new QAction(Text(a.caption), MaintenanceActions());
        action->setObjectName(Text(a.name));
        // The handler holds its own copy of run, since the parameters of add are gone when the
        // action is triggered.
        connect(action, &QAction::triggered, this, [this, action, run] {
            // Every action first names the window after itself and clears what the last one showed.
            setWindowTitle(action->text() + QStringLiteral(" Reports"));
            CleanUp(false);
            run();
        });
    };
    // The first system action is the bundle and the next three are agreement lists, told apart by
    // name in RunAgreement. The title and registration actions all go through Process.
    add(kSystemActions[0], [this] { RunBundle(); });
    for (int i = 1; i < 4; ++i)
        add(kSystemActions[i], [this, i] { RunAgreement(Text(kSystemActions[i].name)); });
    for (const TReportAction& a : kTitleRegActions)
        add(a, [this, name = Text(a.name)] { Process(name); });
    // Only these two actions depend on the company and station type. They must be settled before
    // FillList runs, because it leaves out a disabled action altogether and is not run again when
    // the state changes.
    Action(QStringLiteral("actDailyComplete"))
        ->setEnabled(ReportActionEnabled(QStringLiteral("actDailyComplete"), m_env.companyType, m_env.stationType));
    Action(QStringLiteral("actConfidAgreeDtlRpt"))
        ->setEnabled(ReportActionEnabled(QStringLiteral("actConfidAgreeDtlRpt"), m_env.companyType, m_env.stationType));
}

void TfrmReports::BuildNav()
{
    auto* layout = new QVBoxLayout(pnlNav());
    layout->setContentsMargins(2, 2, 2, 2);
    const auto divider = [&](const QString& caption) {
        auto* label = new QLabel(caption, pnlNav());
        label->setStyleSheet(QStringLiteral("font-weight: bold;"));
        // The navigation pane is narrow: a caption wider than it goes on to a second line instead of pushing the
        // pane into scrolling sideways.
        label->setWordWrap(true);
        layout->addWidget(label);
    };
    divider(QStringLiteral("System"));
    lvwSystem = new QListWidget(pnlNav());
    lvwSystem->setObjectName(QStringLiteral("lvwSystem"));
    layout->addWidget(lvwSystem);
    divider(QStringLiteral("Title & Registration"));
    lvwTitleReg = new QListWidget(pnlNav());
    lvwTitleReg->setObjectName(QStringLiteral("lvwTitleReg"));
    layout->addWidget(lvwTitleReg);
    layout->addStretch(1);
    // The counts are used to index the action tables, so they must change together with the
    // tables.
    FillList(lvwSystem, kSystemActions, 4);
    FillList(lvwTitleReg, kTitleRegActions, 7);
    for (QListWidget* list : {lvwSystem, lvwTitleReg}) {
        // Mouse clicks arrive through this signal and keys through the event filter; changing the
        // row in code triggers neither, so it never starts a report.
        connect(list, &QListWidget::itemClicked, this, [this, list] { Select(list, true); });
        list->installEventFilter(this);
    }
}

// A key released in a list selects as a click does, without marking the choice as only prepared.
bool TfrmReports::eventFilter(QObject* watched, QEvent* event)
{
    // Acting on the release rather than the press means the list has already moved its current
    // row. The event is still passed on to the base class.
    if (event->type() == QEvent::KeyRelease && (watched == lvwSystem || watched == lvwTitleReg))
        Select(static_cast<QListWidget*>(watched), false);
    return TCustomChildForm::eventFilter(watched, event);
}

// One item per enabled action, in order, the action's name as the item's data.
void TfrmReports::FillList(QListWidget* list, const TReportAction* actions, int count)
{
    list->clear();
    // As tall as its items need, never more than the room an item per action was given; where the window is too
    // short for both lists they shrink and scroll rather than run out of the panel.
    list->setMaximumHeight(35 * count + 20);
    list->setMinimumHeight(2 * list->fontMetrics().height());
    list->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    // A report's name wider than the pane wraps on to a second line, whole, instead of being cut or scrolled.
    list->setWordWrap(true);
    list->setTextElideMode(Qt::ElideNone);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setResizeMode(QListView::Adjust);
    for (int i = 0; i < count; ++i) {
        QAction* action = Action(Text(actions[i].name));
        if (!action->isEnabled())
            continue;
        // Constructing the item with the list as parent both adds it and gives the list ownership.
        auto* item = new QListWidgetItem(action->icon(), action->text(), list);
        // Select finds the action through this name and not through the row, because skipped
        // actions make the rows differ from the table's positions.
        item->setData(Qt::UserRole, action->objectName());
    }
}

void TfrmReports::BuildClient()
{
    auto* client = new QWidget(this);
    auto* layout = new QVBoxLayout(client);
    layout->setContentsMargins(4, 4, 4, 4);
    auto* top = new QHBoxLayout;
    pagReports = new QStackedWidget(client);
    pagReports->setObjectName(QStringLiteral("pagReports"));
    pagReports->setFixedHeight(36);
    BuildBundleSheet();
    shtBlank = new QWidget(pagReports);
    shtBlank->setObjectName(QStringLiteral("shtBlank"));
    BuildDateRangeSheet();
    pagReports->addWidget(shtBundle);
    pagReports->addWidget(shtBlank);
    pagReports->addWidget(shtDateRange);

    btnRunReport = new QPushButton(QStringLiteral("Refresh"), client);
    btnRunReport->setObjectName(QStringLiteral("btnRunReport"));
    connect(btnRunReport, &QPushButton::clicked, this, [this] { Refresh(); });
    btnExit = new QPushButton(QStringLiteral("Exit"), client);
    btnExit->setObjectName(QStringLiteral("btnExit"));
    connect(btnExit, &QPushButton::clicked, this, [this] { close(); });
    top->addWidget(pagReports, 1);
    top->addWidget(btnRunReport);
    top->addWidget(btnExit);
    layout->addLayout(top);

    // Reports are given this box as the parent for their windows, and CleanUp looks for open
    // previews among its direct children.
    pcMain = new QGroupBox(QStringLiteral("Please select report, date ranges and click Refresh to view report"), client);
    pcMain->setObjectName(QStringLiteral("pcMain"));
    auto* panel = new QVBoxLayout(pcMain);
    panel->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pcMain, 1);
    SetClientWidget(client);
    // No bundle is loaded yet, so this disables both Previous and Next.
    UpdateBundleButtons();
}

// The bundle's sheet: Previous and Next walk the bundle's files.
void TfrmReports::BuildBundleSheet()
{
    shtBundle = new QWidget(pagReports);
    shtBundle->setObjectName(QStringLiteral("shtBundle"));
    auto* bundle = new QHBoxLayout(shtBundle);
    bundle->setContentsMargins(0, 0, 0, 0);
    btnPrev = new QPushButton(QStringLiteral("Previous"), shtBundle);
    btnPrev->setObjectName(QStringLiteral("actPrev"));
    btnNext = new QPushButton(QStringLiteral("Next "), shtBundle);
    btnNext->setObjectName(QStringLiteral("actNext"));
    bundle->addWidget(btnPrev);
    bundle->addWidget(btnNext);
    bundle->addStretch(1);
    connect(btnPrev, &QPushButton::clicked, this, [this] { StepBundle(-1); });
    connect(btnNext, &QPushButton::clicked, this, [this] { StepBundle(1); });
}

void TfrmReports::StepBundle(int step)
{
    const int index = FBundleIdx + step;
    // Steps past either end are ignored: with 3 files, stepping on from index 2 gives 3, which is
    // more than 2. An empty list makes the upper bound -1 and refuses every step.
    if (index < 0 || index > FBundleList.size() - 1)
        return;
    FBundleIdx = index;
    // The index must survive this call, hence false: true would set it back to 0 and the first
    // file would be shown again.
    CleanUp(false);
    ShowBundleFile();
}

// The date range's sheet: from and to dates, the sort order and what the dates select by.
void TfrmReports::BuildDateRangeSheet()
{
    shtDateRange = new QWidget(pagReports);
    shtDateRange->setObjectName(QStringLiteral("shtDateRange"));
    auto* range = new QHBoxLayout(shtDateRange);
    range->setContentsMargins(0, 0, 0, 0);
    const QDate today = kyx::Now().date();
    const auto dateEdit = [&](const char* name) {
        auto* edit = new QDateEdit(today, shtDateRange);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setDisplayFormat(QStringLiteral("MM/dd/yyyy"));
        edit->setCalendarPopup(true);
        edit->setFixedWidth(99);
        return edit;
    };
    range->addWidget(new QLabel(QStringLiteral("From:"), shtDateRange));
    edtFromDate = dateEdit("edtFromDate");
    range->addWidget(edtFromDate);
    lblTo = new QLabel(QStringLiteral("To:"), shtDateRange);
    range->addWidget(lblTo);
    edtToDate = dateEdit("edtToDate");
    range->addWidget(edtToDate);
    // Builds a label and its box side by side; the label is handed back through the reference so
    // that ShowDatePage can hide it along with the box.
    const auto combo = [&](const char* name, QLabel*& label, const QString& caption) {
        label = new QLabel(caption, shtDateRange);
        auto* box = new QComboBox(shtDateRange);
        box->setObjectName(QString::fromLatin1(name));
        box->addItems(ReportDateChoices());
        range->addWidget(label);
        range->addWidget(box);
        return box;
    };
    cmbSortOption = combo("cmbSortOption", lblSortOption, QStringLiteral("Sort Order:"));
    cbSelectBy = combo("cbSelectBy", lblSelectBy, QStringLiteral("Select By:"));
    range->addStretch(1);
}

// A click or key in a list: remembers a new choice and runs it from the timer.
void TfrmReports::Select(QListWidget* list, bool byClick)
{
    // A report still being produced can let events through, for instance while a message is open.
    // Starting a second one then is refused and the list's current row is set back.
    if (!FReportProcessed) {
        Tell(QStringLiteral("Please close the Previewer before selecting new report"), mtWarning);
        list->setCurrentRow(list->count() < 2 ? 0 : FLastReportIndex);
        return;
    }
    QListWidgetItem* item = list->currentItem();
    // An item can be current without being selected, as after CleanUp has cleared its list; that
    // is not a choice.
    if (item == nullptr || !item->isSelected())
        return;
    const QString action = item->data(Qt::UserRole).toString();
    const int index = list->row(item);
    // The same action chosen again does nothing, so a repeated click or a stray key does not run
    // the report twice. Refresh is the way to run it again.
    if (action == FSelAction && index == FSelIndex && list == FSelListView)
        return;
    FSelAction = action;
    FSelIndex = index;
    // The list has to be recorded before CleanUp, which clears the selection in every list but
    // this one.
    FSelListView = list;
    CleanUp(true);
    // Makes Process stop after showing the date sheet, so that the clerk can set the dates first;
    // Refresh lifts it. A key leaves the flag as it was.
    if (byClick)
        FReportSelected = true;
    tmrExecute->start();
    FLastReportIndex = index;
}

void TfrmReports::FocusList(QListWidget* list)
{
    list->setFocus();
    // Select ignores an unselected item, so the current one is selected again here; CleanUp may
    // have cleared it when the other list was used. With no current item the first row is taken.
    if (list->count() > 0 && list->currentItem() == nullptr)
        list->setCurrentRow(0);
    else if (list->currentItem() != nullptr)
        list->currentItem()->setSelected(true);
    Select(list, false);
}

void TfrmReports::Execute()
{
    tmrExecute->stop();
    if (QAction* action = Action(FSelAction))
        action->trigger();
}

void TfrmReports::CleanUp(bool resetBundleIdx)
{
    // The index is reset for a new choice or a new bundle, and kept while stepping through the
    // files of one.
    if (resetBundleIdx)
        FBundleIdx = 0;
    for (QListWidget* list : {lvwSystem, lvwTitleReg})
        if (list != FSelListView)
            list->clearSelection();
    // The search returns its own list of previews, so closing them does not disturb the loop. A
    // closed preview frees itself.
    for (TfrmPreview* preview : pcMain->findChildren<TfrmPreview*>(Qt::FindDirectChildrenOnly))
        preview->close();
}

void TfrmReports::Refresh()
{
    CleanUp(true);
    // Cleared before the timer starts, so that this time Process goes beyond the parameters and
    // produces the report with the dates now in the boxes.
    FReportSelected = false;
    tmrExecute->start();
}

void TfrmReports::ShowDatePage(bool sortBoxes, bool billingMonth)
{
    pagReports->setCurrentWidget(shtDateRange);
    for (QWidget* w : std::initializer_list<QWidget*>{lblSortOption, cmbSortOption, lblSelectBy, cbSelectBy})
        w->setVisible(sortBoxes);
    // Billing works on a single month, so the To date is hidden and From shows only month and
    // year. The hidden boxes keep their values for the next report that uses them.
    lblTo->setVisible(!billingMonth);
    edtToDate->setVisible(!billingMonth);
    edtFromDate->setDisplayFormat(billingMonth ? QStringLiteral("MM/yyyy") : QStringLiteral("MM/dd/yyyy"));
    edtFromDate->setFixedWidth(billingMonth ? 70 : 99);
}

void TfrmReports::Process(const QString& action)
{
    const QDate from = edtFromDate->date(), to = edtToDate->date();
    // The action's name and the boxes are turned into a report kind with its keys and sort order;
    // a name that yields no run leaves the sheet as it is.
    const std::optional<TReportRun> run =
        ReportRunFor(action, from, to, cbSelectBy->currentText(), cmbSortOption->currentText());
    if (!run)
        return;
    ShowDatePage(run->sortBoxes, run->billing);
    if (FReportSelected)
        return; // the click only prepared the parameters
    // From here to the end of the method Select refuses new choices. A path that returned early
    // without setting the flag back would leave the lists blocked.
    FReportProcessed = false;
    // Billing is tested before the date order, because its To date is hidden and may well lie
    // before the chosen month.
    if (run->billing) {
        RunBilling();
    } else if (from > to) {
        Tell(QStringLiteral("The From date is after the To date."), mtWarning);
    } else if (m_env.reports != nullptr) {
        m_env.reports->SetReportSource(rscCurrent);
        const TReportReturnStatus status =
            m_env.reports->ExecuteReport(run->kind, &run->keys, &run->sort, rdsWindow, 1, 1, 1, pcMain);
        if (status == rsEOF)
            Tell(QStringLiteral("No transaction(s) to report."), mtInformation);
    }
    FReportProcessed = true;
}

void TfrmReports::RunBilling()
{
    // The statement is fetched for the month in the From box and opened from the resulting file;
    // on failure the download's own message is shown and nothing is opened.
    const billing::Result result = billing::Download(m_env.dataRoot, m_env.cmf, edtFromDate->date(),
                                                     kyx::Now(), m_env.getRemoteFile);
    if (!result.ok) {
        Tell(result.message, mtError);
        return;
    }
    if (m_env.reports != nullptr)
        m_env.reports->OpenFile(result.fileName);
}

void TfrmReports::RunAgreement(const QString& action)
{
    // The single agreement needs no dates and gets the blank sheet; the other two list a date
    // range. Unlike Process, this does not look at FReportSelected, so a click runs the request as
    // soon as the timer fires.
    const bool single = action == QLatin1String("actConfidAgree");
    if (single) {
        pagReports->setCurrentWidget(shtBlank);
    } else {
        ShowDatePage(false, false);
    }
    IAgreementLists* service = m_env.agreements;
    if (service == nullptr) {
        Tell(QStringLiteral("The agreement service is not available."), mtError);
        return;
    }
    FReportProcessed = false;
    TAgreementListQuery query;
    query.cmf = m_env.cmf;
    query.jurisdiction = m_env.stateCode;
    const bool nmvtis = action == QLatin1String("actNMVTISAgreement");
    // The NMVTIS list asks for a fixed contract revision, while the others use the program's own.
    query.contractRev = nmvtis ? QStringLiteral("3.0") : m_env.contractVersion;
    // The single agreement is looked up by user and machine, the lists by the From and To dates.
    if (single) {
        query.userId = m_env.userId;
        query.hardwareId = m_env.hardwareId;
    } else {
        query.beginDate = edtFromDate->date();
        query.endDate = edtToDate->date();
    }
    QString message;
    const auto rows = nmvtis ? service->nmvtisAgreementList(query, &message) : service->confidAgreementList(query, &message);
    // No result means the call failed, and the service's message is preferred when it gave one. An
    // empty result is a valid answer and opens no report.
    if (!rows) {
        Tell(message.isEmpty() ? QStringLiteral("The agreement service did not answer.") : message, mtError);
    } else if (!rows->isEmpty() && m_env.reports != nullptr) {
        // The single form prints the first row only; the detail lists pass all rows on as keys.
        const QStringList keys = single ? ConfidAgreementKeys(rows->first()) : AgreementDetailRows(*rows);
        const TReportType kind = single ? rtpConfidentailAgreement : nmvtis ? rtpNMVTISAgreementDetail : rtpConfidAgreementDetail;
        m_env.reports->ExecuteReport(kind, &keys, nullptr, rdsWindow, 1, 1, 1, pcMain);
    }
    FReportProcessed = true;
}

void TfrmReports::RunBundle()
{
    pagReports->setCurrentWidget(shtBundle);
    UpdateBundleButtons();
    if (m_env.reports == nullptr || !m_env.chooseBundle)
        return;
    TBundleReports bundles(*m_env.reports, m_env.companyPath, m_env.stationType);
    const auto choice = m_env.chooseBundle(bundles.BundleList(), this);
    if (!choice)
        return;
    // Copies count only for printing: Print with 3 copies runs exeBundle three times, while a
    // displayed bundle is always opened once.
    for (int copy = 0; copy < (choice->print ? choice->copies : 1); ++copy)
        exeBundle(choice->date, choice->print ? rdsPrinter : rdsWindow);
}

void TfrmReports::exeBundle(const QString& bundleDate, TReportDestination dest)
{
    FReportProcessed = false;
    // Sets the index to 0, so that ShowBundleFile below starts with the first file of the new
    // bundle.
    CleanUp(true);
    FBundleList.clear();
    if (m_env.reports != nullptr) {
        TBundleReports bundles(*m_env.reports, m_env.companyPath, m_env.stationType);
        // The list's entries start with the date as mm/dd/yyyy.
        const QDate date = QDate::fromString(bundleDate, QStringLiteral("yyyyMMdd"));
        // Converts the date to the form the list's entries start with: 20240315 becomes
        // 03/15/2024.
        FBundleList = bundles.BuildBundleFileList(date.toString(QStringLiteral("MM/dd/yyyy")));
    }
    if (!FBundleList.isEmpty()) {
        if (dest == rdsPrinter) {
            // At most the first two files are printed; mid copes with a shorter list and returns
            // what there is.
            for (const QString& file : FBundleList.mid(0, 2))
                m_env.reports->ExecuteNDR(file, rdsPrinter, pcMain);
        } else {
            ShowBundleFile();
        }
    }
    UpdateBundleButtons();
    FReportProcessed = true;
}

void TfrmReports::ShowBundleFile()
{
    // The index is checked against the list here as well, so the method can be called with an
    // empty bundle.
    if (m_env.reports != nullptr && FBundleIdx >= 0 && FBundleIdx < FBundleList.size())
        m_env.reports->ExecuteNDR(FBundleList.at(FBundleIdx), rdsWindow, pcMain);
    UpdateBundleButtons();
}

void TfrmReports::UpdateBundleButtons()
{
    // With 3 files, index 0 allows only Next, index 1 both and index 2 only Previous.
    btnPrev->setEnabled(!FBundleList.isEmpty() && FBundleIdx > 0);
    btnNext->setEnabled(!FBundleList.isEmpty() && FBundleIdx < FBundleList.size() - 1);
}

void TfrmReports::Tell(const QString& text, TMsgDlgType type)
{
    TDialogService::Instance().MessageBox({QString(), text, type, mbOK, this});
}

void TfrmReports::closeEvent(QCloseEvent* event)
{
    // Docked previews are closed first, and the bundle is forgotten before the base class handles
    // the event.
    CleanUp(true);
    FBundleList.clear();
    TCustomChildForm::closeEvent(event);
}
