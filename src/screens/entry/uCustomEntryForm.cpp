/*
 * Provides the frame of an entry screen: a checkable list of deals, a tool bar of actions, a
 * status strip, an editing area and a message list, around one dataset and one validation engine.
 * The constructor builds the actions and layout; InitializeDataSet then attaches the table and the
 * engine. Choosing a deal in the list leads through OpenCurrent, and OpenControl moves the dataset
 * to a deal with the engine switched off. Host messages and validation messages are kept apart and
 * shown together. The event filter and focusNextPrevChild turn pages when Tab leaves the editing
 * area.
 */
#include "screens/entry/uCustomEntryForm.h"

#include "Lib/validation/CDVEngine.h"
#include "framework/cCustomKyxAppl.h"
#include "framework/gui/cXOQToolBtn.h"
#include "platform/db/DataSource.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbError.h"
#include "platform/db/Field.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/DialogService.h"
#include "processing/host/uDMHost.h"
#include "processing/records/udmProcess.h"
#include "screens/entry/TDBLabel.h"
#include "screens/rules/RegtEntryRules.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMenu>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using kyx::db::Dataset;

TCustomEntryForm::TCustomEntryForm(TdmProcess* process, QWidget* parent)
    : TCustomChildForm(parent), m_source(new kyx::db::DataSource(this))
{
    // The callback keeps the bare process pointer, so the process must live as long as the form
    // may ask. Without a process or host the answer is that no session runs.
    SessionInProgress = [process] {
        const TdmHost* host = process != nullptr ? process->Host.Get() : nullptr;
        return host != nullptr && host->InTransmit();
    };
    // The actions must exist before the layout, which puts them on the tool bar, and both before
    // the first UpdateActions.
    ReadDeveloperSwitches();
    BuildActions();
    BuildLayout();
    // Save and Cancel follow the row's state as the clerk starts and ends an edit.
    connect(m_source, &kyx::db::DataSource::stateChanged, this, [this] { UpdateActions(); });
    UpdateActions();
}

TCustomEntryForm::~TCustomEntryForm() = default;

// Without an application or a programmer.ini the switches keep their values. With the file there
// all three are set from it, and a missing or empty entry means off. The first letter decides:
// "Yes" and "true" are on, "1" is off.
void TCustomEntryForm::ReadDeveloperSwitches()
{
    if (App() == nullptr)
        return;
    const kyx::IniFile ini(App()->AppPath() + QStringLiteral("programmer.ini"));
    if (!QFileInfo::exists(ini.pathOnDisk()))
        return;
    const auto on = [&](const char* key) {
        const QString v = ini.readString(u"CONFIG", QString::fromLatin1(key));
        return !v.isEmpty() && QStringView(u"TYty").contains(v.at(0));
    };
    ProgrammerFeedback = on("ddvFeedback");
    AlwaysCanSend = on("alwayscansend");
    ValidationList = on("validationlist");
}

void TCustomEntryForm::BuildActions()
{
    // Both sets of actions come first, since the Cancel shortcuts and the links below use their
    // pointers. The Cancel shortcut list replaces the one set with the action, which is why Alt+A
    // is named in it again.
    BuildRecordActions();
    BuildHelpActions();
    // Esc on the screen is Cancel.
    MaintCancel->setShortcuts({QKeySequence(Qt::ALT | Qt::Key_A), QKeySequence(Qt::Key_Escape)});
    qApp->installEventFilter(this); // an Esc that closes an open list is not Cancel (see eventFilter)
    BuildLinks();
}

// Each row names the member that receives its action, so the member pointers stay null until their
// row has been run.
void TCustomEntryForm::MakeActions(std::initializer_list<EntryActionRow> rows)
{
    for (const EntryActionRow& row : rows)
        this->*row.action = MakeAction(row.name, row.caption, row.key, row.hint, row.slot);
}

// What the clerk does to a transaction, each with its key and hint.
void TCustomEntryForm::BuildRecordActions()
{
    MakeActions({
        {&TCustomEntryForm::MaintNew, "MaintNew", QStringLiteral("&New"), QKeySequence(Qt::ALT | Qt::Key_N),
         QStringLiteral("Create new transaction"), &TCustomEntryForm::MaintNewExecute},
        {&TCustomEntryForm::MaintSave, "MaintSave", QStringLiteral("&Save"), QKeySequence(Qt::ALT | Qt::Key_S),
         QStringLiteral("Save changes"), &TCustomEntryForm::MaintSaveExecute},
        {&TCustomEntryForm::MaintCancel, "MaintCancel", QStringLiteral("C&ancel"), QKeySequence(Qt::ALT | Qt::Key_A),
         QStringLiteral("Cancel changes"), &TCustomEntryForm::MaintCancelExecute},
        {&TCustomEntryForm::MaintDelete, "MaintDelete", QStringLiteral("&Delete"), QKeySequence(Qt::ALT | Qt::Key_D),
         QStringLiteral("Delete selected transaction(s)"), &TCustomEntryForm::MaintDeleteExecute},
        {&TCustomEntryForm::MaintRemove, "MaintRemove", QStringLiteral("&Remove"), QKeySequence(Qt::ALT | Qt::Key_R),
         QStringLiteral("Remove active transaction from selected edit list"), &TCustomEntryForm::MaintRemoveExecute},
        {&TCustomEntryForm::MaintTransmit, "MaintTransmit", QStringLiteral("&Transmit"),
         QKeySequence(Qt::ALT | Qt::Key_T), QStringLiteral("Transmit transaction"),
         &TCustomEntryForm::MaintTransmitExecute},
        {&TCustomEntryForm::MaintExit, "MaintExit", QStringLiteral("Exit"), QKeySequence(Qt::CTRL | Qt::Key_F4),
         QStringLiteral("Close window"), &TCustomEntryForm::CloseScreen},
    });
}

// Help, the links menu's entries and the fee calculator. Alt+L is the Lessee page's key: Links takes Alt+K.
void TCustomEntryForm::BuildHelpActions()
{
    // The rows have no slot because BuildLinks connects the help and link actions itself; they
    // therefore run without asking BeforeAction.
    MakeActions({
        {&TCustomEntryForm::MaintHelp, "MaintHelp", QStringLiteral("&Help"), QKeySequence(Qt::CTRL | Qt::Key_H),
         QStringLiteral("View help"), nullptr},
        {&TCustomEntryForm::MaintContactUs, "MaintContactUs", QStringLiteral("Email X&OQ"), {}, {}, nullptr},
        {&TCustomEntryForm::MaintSupport, "MaintSupport", QStringLiteral("XOQ Support"), {}, {}, nullptr},
        {&TCustomEntryForm::MaintStateLink, "MaintStateLink", QStringLiteral("Launch State Link"), {}, {}, nullptr},
        {&TCustomEntryForm::MaintFeeCalc, "MaintFeeCalc", QStringLiteral("Calculate Fees"), {}, {}, nullptr},
        {&TCustomEntryForm::actLinks, "actLinks", QStringLiteral("Lin&ks"), QKeySequence(Qt::ALT | Qt::Key_K),
         QStringLiteral("View links"), nullptr},
    });
}

QAction* TCustomEntryForm::MakeAction(const char* name, const QString& caption, const QKeySequence& key,
                                      const QString& hint, void (TCustomEntryForm::*slot)())
{
    auto* a = new QAction(caption, MaintenanceActions());
    a->setObjectName(QString::fromLatin1(name));
    a->setShortcut(key);
    // This context limits the key to the time when the focus is in this form, so several open
    // screens can use the same keys. It works through the widget the action is added to, hence
    // addAction below.
    a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    a->setToolTip(hint);
    addAction(a);
    // Every action with a slot passes BeforeAction first, and a false answer drops the click or
    // key. The check for an Esc meant for a list comes before that, so closing a list does not set
    // off BeforeAction either.
    if (slot != nullptr)
        connect(a, &QAction::triggered, this, [this, slot] {
            // An Esc while a drop-down list is open is meant for the list: it closes the list and nothing
            // else, never Cancel's question or the loss of what was typed.
            if (slot == &TCustomEntryForm::MaintCancelExecute && ListTookEscape())
                return;
            if (BeforeAction())
                (this->*slot)();
        });
    return a;
}

// Help and the links open the addresses of those names; the links are also Links' menu.
void TCustomEntryForm::BuildLinks()
{
    connect(MaintHelp, &QAction::triggered, this, [this] { OpenURL(QStringLiteral("HelpURL")); });
    const std::pair<QAction*, const char*> links[] = {{MaintContactUs, "ContactURL"}, {MaintSupport, "SupportURL"},
                                                      {MaintStateLink, "StateLinkURL"}, {MaintFeeCalc, "FeeCalcURL"}};
    // The name is captured as a QString of its own, and the address is looked up when the action
    // runs, not when the menu is built.
    for (const auto& [action, url] : links)
        connect(action, &QAction::triggered, this, [this, name = QString::fromLatin1(url)] { OpenURL(name); });
    mnuLinks = new QMenu(this);
    mnuLinks->setObjectName(QStringLiteral("mnuLinks"));
    mnuLinks->addAction(MaintStateLink);
    mnuLinks->addSeparator();
    mnuLinks->addAction(MaintContactUs);
    mnuLinks->addAction(MaintSupport);
    mnuLinks->addAction(MaintFeeCalc);
    // The menu shares the action objects, so an entry that UpdateLinks hides disappears from the
    // menu as well.
    actLinks->setMenu(mnuLinks);
    UpdateLinks();
}

// The deal list on the navigation panel; the tool bar, the editing area and the error list in the client area.
void TCustomEntryForm::BuildLayout()
{
    BuildNavPanel();
    auto* client = new QWidget(this);
    auto* layout = new QVBoxLayout(client);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(BuildToolBar(client));
    layout->addWidget(BuildEntryPanel(client), 1);
    m_lbErrors = new QListWidget(client);
    m_lbErrors->setObjectName(QStringLiteral("lbErrors"));
    m_lbErrors->setMaximumHeight(90);
    // A list widget gets its mouse presses on the viewport, so the filter for the report click has
    // to sit there and not on the list.
    m_lbErrors->viewport()->installEventFilter(this);
    layout->addWidget(m_lbErrors);
    SetClientWidget(client);
}

void TCustomEntryForm::BuildNavPanel()
{
    auto* navLayout = new QVBoxLayout(pnlNav());
    navLayout->setContentsMargins(2, 2, 2, 2);
    m_clbControls = new QListWidget(pnlNav());
    m_clbControls->setObjectName(QStringLiteral("clbControls"));
    navLayout->addWidget(m_clbControls, 1);
    pnlControlStatus = new QLabel(pnlNav());
    pnlControlStatus->setObjectName(QStringLiteral("pnlControlStatus"));
    pnlControlStatus->setWordWrap(true);
    navLayout->addWidget(pnlControlStatus);
    // Both signals also fire when the program fills or changes the list; the handlers tell those
    // cases apart by m_filling.
    connect(m_clbControls, &QListWidget::currentRowChanged, this, [this](int row) { ListClicked(row); });
    connect(m_clbControls, &QListWidget::itemChanged, this, [this] { ListItemChanged(); });
}

// The maintenance actions on the left; Exit and the links menu kept to the right by a spacer.
QToolBar* TCustomEntryForm::BuildToolBar(QWidget* client)
{
    tlbTop = new QToolBar(client);
    tlbTop->setObjectName(QStringLiteral("tlbTop"));
    tlbTop->setToolButtonStyle(Qt::ToolButtonTextOnly);
    for (QAction* a : {MaintNew, MaintSave, MaintCancel, MaintDelete, MaintRemove, MaintTransmit})
        AddToolAction(a);
    // AddToolAction looks the spacer up by this name, so the two strings must stay the same.
    AddExitAndLinks(tlbTop, MaintExit, actLinks, QStringLiteral("btnSpacerEdit"));
    return tlbTop;
}

// The deal's control number and status above whatever the screen edits.
QWidget* TCustomEntryForm::BuildEntryPanel(QWidget* client)
{
    pnlEntry = new QWidget(client);
    pnlEntry->setObjectName(QStringLiteral("pnlEntry"));
    m_entryLayout = new QVBoxLayout(pnlEntry);
    m_entryLayout->setContentsMargins(4, 0, 4, 0);
    m_entryLayout->addWidget(BuildStatusPanel());
    // Zero-height focus sentinels around the editing area: tabbing onto one turns the page.
    pnlPrior = new QWidget(pnlEntry);
    pnlPrior->setObjectName(QStringLiteral("pnlPrior"));
    pnlNext = new QWidget(pnlEntry);
    pnlNext->setObjectName(QStringLiteral("pnlNext"));
    for (QWidget* w : {pnlPrior, pnlNext}) {
        w->setFixedHeight(0);
        // Tab focus alone lets the keyboard reach a sentinel but not a mouse click; the event
        // filter then sees its FocusIn.
        w->setFocusPolicy(Qt::TabFocus);
        w->installEventFilter(this);
    }
    m_entryLayout->addWidget(pnlPrior);
    return pnlEntry;
}

QWidget* TCustomEntryForm::BuildStatusPanel()
{
    auto* pnlStatus = new QWidget(pnlEntry);
    pnlStatus->setObjectName(QStringLiteral("pnlStatus"));
    auto* statusLayout = new QHBoxLayout(pnlStatus);
    statusLayout->setContentsMargins(0, 2, 0, 2);
    dbtControl = new TDBLabel(pnlStatus);
    dbtControl->setObjectName(QStringLiteral("dbtControl"));
    dbtStatus = new TDBLabel(pnlStatus);
    dbtStatus->setObjectName(QStringLiteral("dbtStatus"));
    QFont bold = dbtControl->font();
    bold.setBold(true);
    dbtControl->setFont(bold);
    dbtStatus->setFont(bold);
    statusLayout->addWidget(new QLabel(QStringLiteral("Control No:"), pnlStatus));
    statusLayout->addWidget(dbtControl);
    statusLayout->addSpacing(24);
    statusLayout->addWidget(new QLabel(QStringLiteral("Record Status:"), pnlStatus));
    statusLayout->addWidget(dbtStatus);
    statusLayout->addStretch(1);
    return pnlStatus;
}

// Puts an action before the spacer, or at the end while there is no spacer yet. The first actions
// are thus appended in order, and one added later still lands left of Exit and the links. The
// result is null if the bar shows the action with something other than a tool button.
QToolButton* TCustomEntryForm::AddToolAction(QAction* action)
{
    QAction* before = nullptr;
    for (QAction* a : tlbTop->actions()) {
        if (auto* w = tlbTop->widgetForAction(a); w && w->objectName() == u"btnSpacerEdit") {
            before = a;
            break;
        }
    }
    if (before != nullptr)
        tlbTop->insertAction(before, action);
    else
        tlbTop->addAction(action);
    return qobject_cast<QToolButton*>(tlbTop->widgetForAction(action));
}

void TCustomEntryForm::UpdateLinks()
{
    const std::pair<QAction*, const char*> links[] = {{MaintContactUs, "ContactURL"}, {MaintSupport, "SupportURL"},
                                                      {MaintStateLink, "StateLinkURL"}, {MaintFeeCalc, "FeeCalcURL"}};
    // A link without an address is hidden rather than left to open nothing; without an application
    // they all are.
    for (const auto& [action, url] : links)
        action->setVisible(App() != nullptr && !App()->GetURL(QString::fromLatin1(url)).isEmpty());
}

void TCustomEntryForm::OpenURL(const QString& name)
{
    if (App() != nullptr)
        ShellOpenURL(App()->GetURL(name));
}

// ---- binding ------------------------------------------------------------------------------------------------

void TCustomEntryForm::InitializeDataSet(TCDV* engine, Dataset* table)
{
    // The source gets the table first and the table is opened before the engine goes active, so
    // the engine starts on open data. A null table is accepted and leaves the source without data.
    m_source->SetDataSet(table);
    if (table != nullptr && !table->Active())
        table->Open();
    SetMaintDDV(engine);
    dbtControl->Bind(m_source, ControlFldName);
    dbtStatus->Bind(m_source, ControlFldDescName);
}

// A null engine is allowed, and the methods that use the engine test for it. The engine held
// before is not switched off here.
void TCustomEntryForm::SetMaintDDV(TCDV* engine)
{
    m_engine = engine;
    if (engine != nullptr)
        engine->SetActive(true);
}

Dataset* TCustomEntryForm::DataSet() const
{
    return m_source->DataSet();
}

bool TCustomEntryForm::HasCurrentRow() const
{
    Dataset* d = DataSet();
    // A row being inserted counts as current even while the table is still empty, since IsEmpty
    // alone would deny it.
    return d != nullptr && d->Active() && (d->State() == kyx::db::dsInsert || !d->IsEmpty());
}

// Returns an empty string when the screen names no ID field, the table is closed or the field does
// not exist, so a caller cannot tell these from an empty ID.
QString TCustomEntryForm::CurrentID() const
{
    const QString name = IDFieldName();
    Dataset* d = DataSet();
    if (name.isEmpty() || d == nullptr || !d->Active())
        return {};
    kyx::db::Field* f = d->FindField(name);
    return f != nullptr ? f->AsString() : QString();
}

// Needs a matching EnableAll. Both act only with an engine and a dataset present, so neither may
// be attached or removed between the two calls.
void TCustomEntryForm::DisableAll()
{
    if (m_engine != nullptr && DataSet() != nullptr)
        DataSet()->DisableControls();
}

void TCustomEntryForm::EnableAll()
{
    if (m_engine != nullptr && DataSet() != nullptr)
        DataSet()->EnableControls();
}

// Settles an edit in progress and returns whether that worked; with no open dataset there is
// nothing to settle and the answer is true. On failure the clerk sees the error and the edit is
// cancelled, which drops what was typed but leaves the dataset able to move to another row.
bool TCustomEntryForm::PostPending()
{
    Dataset* d = DataSet();
    if (d == nullptr || !d->Active())
        return true;
    try {
        d->CheckBrowseMode();
        return true;
    } catch (const std::exception& e) {
        MessageDlg(QStringLiteral("Error captured: ") + QString::fromUtf8(e.what()), mtError, mbOK);
        if (d->State() == kyx::db::dsEdit || d->State() == kyx::db::dsInsert)
            d->Cancel();
        return false;
    }
}

// ---- the edit list ------------------------------------------------------------------------------------------

void TCustomEntryForm::RefreshList()
{
    // Clearing, adding and selecting all raise list signals. The flag keeps ListClicked from
    // opening a deal and ListItemChanged from copying half-filled check marks back into m_list.
    m_filling = true;
    m_clbControls->clear();
    for (const TEditListItem& item : m_list.Items()) {
        auto* w = new QListWidgetItem(item.Control, m_clbControls);
        w->setFlags(w->flags() | Qt::ItemIsUserCheckable);
        w->setCheckState(item.Checked ? Qt::Checked : Qt::Unchecked);
    }
    m_clbControls->setCurrentRow(m_list.Selected());
    m_filling = false;
}

// Moves the selection without opening the deal; the caller does that. The row is read back from
// m_list, so the widget shows what the list accepted and not merely what was asked for.
void TCustomEntryForm::SelectInList(int index)
{
    m_list.Select(index);
    m_filling = true;
    m_clbControls->setCurrentRow(m_list.Selected());
    m_filling = false;
}

void TCustomEntryForm::MarkInList(int index, bool checked)
{
    m_list.SetChecked(index, checked);
    // With no widget row at this index, only the call on m_list is made.
    if (QListWidgetItem* item = m_clbControls->item(index)) {
        m_filling = true;
        item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
        m_filling = false;
    }
}

void TCustomEntryForm::ListClicked(int row)
{
    // Clearing the list reports row -1, and a click on the deal already selected must not open it
    // again.
    if (m_filling || row < 0 || row == m_list.Selected())
        return;
    m_list.Select(row);
    OpenCurrent();
}

void TCustomEntryForm::ListItemChanged()
{
    if (m_filling)
        return;
    // The signal is taken as a prompt to copy every check mark, by position. This relies on the
    // widget rows standing in the same order as the items of m_list, as RefreshList creates them.
    for (int i = 0; i < m_clbControls->count(); ++i)
        m_list.SetChecked(i, m_clbControls->item(i)->checkState() == Qt::Checked);
}

// Gives the selected entry a new control number in m_list and in the widget. Changing the text
// raises itemChanged just as a check mark does, so the flag is needed here too.
void TCustomEntryForm::SetCurrentControl(const QString& value)
{
    m_list.SetCurrent(value);
    if (QListWidgetItem* item = m_clbControls->currentItem()) {
        m_filling = true;
        item->setText(value);
        m_filling = false;
    }
}

void TCustomEntryForm::OpenControl(const QString& control)
{
    Dataset* d = DataSet();
    if (m_engine == nullptr || d == nullptr)
        return;
    // The engine is off while the old row is settled and the new one is found, and comes on again
    // once the new row and its host messages are in place.
    m_engine->SetActive(false);
    if (d->Active())
        PostPending();
    else
        d->Open();
    d->Locate(ControlFldName, control);
    PopulateErrors();
    m_engine->SetActive(true);
    // Settles an edit that may have begun since the row was found, so the deal does not open with
    // changes pending.
    PostPending();
    repaint(); // the deal is shown before its checks run, which may ask the clerk
    UpdateActions();
}

void TCustomEntryForm::AddControls(const QStringList* list)
{
    // No list at all means a new transaction; an empty list is a different case and goes on to
    // OpenCurrent.
    if (list == nullptr) {
        MaintNewExecute();
        return;
    }
    // The source is disabled while the list changes and enabled again before OpenCurrent, so the
    // bound controls can follow the deal that is opened.
    m_source->SetEnabled(false);
    m_list.AddControls(*list);
    RefreshList();
    m_source->SetEnabled(true);
    OpenCurrent();
}

void TCustomEntryForm::AddControl(const QString& control)
{
    m_source->SetEnabled(false);
    m_list.AddControl(control);
    RefreshList();
    m_source->SetEnabled(true);
    OpenCurrent();
}

void TCustomEntryForm::PopulateErrors()
{
    if (FormClosed)
        return;
    // The old lines go first, so a screen without a current row ends up with no host messages
    // instead of those of the last deal.
    m_hostLines.clear();
    Dataset* d = DataSet();
    if (d != nullptr && d->Active() && (!d->IsEmpty() || d->State() == kyx::db::dsInsert)) {
        // Reads the fields Msg1 to Msg10 and skips missing or empty ones: with text in Msg1 and
        // Msg4 alone, the list gets two lines in that order.
        for (int i = 1; i <= 10; ++i) {
            kyx::db::Field* f = d->FindField(QStringLiteral("Msg") + QString::number(i));
            if (f != nullptr && !f->AsString().isEmpty())
                m_hostLines << f->AsString();
        }
    }
    ShowMessages();
}

void TCustomEntryForm::ClearErrors()
{
    m_hostLines.clear();
    ShowMessages();
}

void TCustomEntryForm::SetValidationMessages(const QStringList& lines)
{
    // An unchanged set of lines returns early, as rebuilding the list would lose its selection and
    // scroll position for nothing.
    if (lines == m_validationLines)
        return;
    m_validationLines = lines;
    ShowMessages();
}

// Rebuilds the list from both stores, host lines first, so a change to one kind of message does
// not wipe out the other.
void TCustomEntryForm::ShowMessages()
{
    m_lbErrors->clear();
    m_lbErrors->addItems(m_hostLines);
    m_lbErrors->addItems(m_validationLines);
}

// ---- pages, showing and closing ------------------------------------------------------------------------------

void TCustomEntryForm::ShowFirstTabSheet(QTabWidget* pages)
{
    // The panel is hidden during the switch so the clerk does not see the pages change. If no tab
    // is visible, the current one stays.
    pnlEntry->hide();
    if (pages != nullptr) {
        for (int i = 0; i < pages->count(); ++i) {
            if (pages->isTabVisible(i)) {
                pages->setCurrentIndex(i);
                break;
            }
        }
    }
    pnlEntry->show();
}

bool TCustomEntryForm::eventFilter(QObject* watched, QEvent* event)
{
    // A key is first offered as a shortcut override while a list it closes is still open: that is when an Esc
    // meant for the list can be told from one meant for the screen. The mark lasts until the key is let go,
    // as the list may close before the shortcut runs.
    if (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyRelease) {
        // Any other key, or the release of any key, clears the mark. An Esc pressed with no list
        // open leaves it as it is, and the release of the key before has already cleared it.
        const bool escape = static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape;
        if (!escape || event->type() == QEvent::KeyRelease)
            m_escapeForList = false;
        else if (OpenList() != nullptr)
            m_escapeForList = true;
    }
    // Focus on a sentinel means that Tab ran off the editing area: pnlNext turns forward, pnlPrior
    // back. The page is turned first, because the control to focus is looked up on the new page.
    if (event->type() == QEvent::FocusIn && (watched == pnlNext || watched == pnlPrior)) {
        const bool forward = watched == pnlNext;
        forward ? DoNext() : DoPrior();
        if (QWidget* edge = EdgeControl(forward)) {
            edge->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return false;
        }
        // With no edge control given, the search starts at the opposite sentinel: after a forward
        // turn it goes from pnlPrior along the focus chain to the first visible, enabled control
        // that takes Tab. Both sentinels are skipped, as focusing one would turn the page again,
        // and coming round to the start ends the search without moving the focus.
        QWidget* from = forward ? pnlPrior : pnlNext;
        QWidget* to = forward ? from->nextInFocusChain() : from->previousInFocusChain();
        while (to != nullptr && to != from && (!(to->focusPolicy() & Qt::TabFocus) || !to->isVisibleTo(this) ||
                                               !to->isEnabled() || to == pnlNext || to == pnlPrior))
            to = forward ? to->nextInFocusChain() : to->previousInFocusChain();
        if (to != nullptr && to != from)
            to->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return false;
    }
    if (event->type() == QEvent::MouseButtonPress && watched == m_lbErrors->viewport() && ValidationList) {
        const auto* m = static_cast<QMouseEvent*>(event);
        // Ctrl+Alt and a click on the messages swaps them for the engine's report, if the
        // validationlist switch is on. The messages themselves are kept and return the next time
        // ShowMessages runs.
        if ((m->modifiers() & Qt::AltModifier) && (m->modifiers() & Qt::ControlModifier) && m_engine != nullptr) {
            QStringList report;
            m_engine->DebugReport(true, QString(), &report);
            m_lbErrors->clear();
            m_lbErrors->addItems(report);
            return true;
        }
    }
    return TCustomChildForm::eventFilter(watched, event);
}

bool TCustomEntryForm::focusNextPrevChild(bool next)
{
    // Turning the page hides the control that has the focus, and Qt then asks for the next one itself; so
    // does hiding a page for any other reason. Only a Tab from a control the clerk sees turns the page.
    if (m_turning)
        return true;
    QWidget* focus = QApplication::focusWidget();
    // Going forward, the page is left at its last control and entered at the first one of the
    // next, so the edge asked for here is the opposite of the one asked for after the turn.
    QWidget* edge = EdgeControl(!next);
    // The focus may sit in a child of the edge control, such as the line edit inside a combo box,
    // so its descendants count as the edge too.
    if (focus != nullptr && focus->isVisible() && edge != nullptr && (focus == edge || edge->isAncestorOf(focus))) {
        // The flag goes back to its old value at the end of this block, also on the early return
        // or an exception.
        const QScopedValueRollback<bool> turning(m_turning, true);
        next ? DoNext() : DoPrior();
        if (QWidget* target = EdgeControl(next)) {
            target->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    return TCustomChildForm::focusNextPrevChild(next);
}

void TCustomEntryForm::showEvent(QShowEvent* event)
{
    TCustomChildForm::showEvent(event);
    // The first show with an engine applies the profile; a show before an engine is set leaves the
    // mark unset, so a later one still does it.
    if (m_shownOnce || m_engine == nullptr)
        return;
    m_shownOnce = true;
    // The engine gets its root container before the profile, whose rules concern the controls in
    // it. Without a ProfileName, a form named "frmEntry" would use "INIT frmEntry".
    m_engine->SetRootContainer(this);
    m_engine->ApplyProfile(ProfileName.isEmpty() ? QStringLiteral("INIT ") + objectName() : ProfileName);
}

void TCustomEntryForm::closeEvent(QCloseEvent* event)
{
    // Pending changes are settled before the base class decides on the close, so they are settled
    // even if the close is then refused.
    PostPending();
    TCustomChildForm::closeEvent(event);
    if (!event->isAccepted())
        return;
    // Only an accepted close switches the engine off, since a refused one leaves the screen in
    // use. Dropping the root container keeps the engine from holding on to a closed form.
    if (m_engine != nullptr) {
        m_engine->SetActive(false);
        m_engine->SetRootContainer(nullptr);
    }
}

// Inside the main window the surrounding subwindow is closed, so the frame goes along with the
// form; standing alone, the form closes itself.
void TCustomEntryForm::CloseScreen()
{
    if (SubWindow() != nullptr)
        SubWindow()->close();
    else
        close();
}
