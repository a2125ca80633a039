// The maintenance screens' base: its controls, actions, preferences and showing and closing.
#include "screens/maint/uCustomDataEntryForm.h"

#include "Lib/ddv/uDMDDV.h"
#include "Lib/validation/CDVEngine.h"
#include "framework/cCustomKyxAppl.h"
#include "framework/gui/cXOQToolBtn.h"
#include "framework/gui/cKyxGrid.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/DialogService.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QScopedValueRollback>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace
{
constexpr int kRowHeight = 17;
// "INIT " takes five of these characters, so 15 are left for the form's name. Forms whose names
// share their first 15 characters get the same default profile.
constexpr int kProfileNameLength = 20;
} // namespace

TCustomDataEntryForm::TCustomDataEntryForm(TdmDDV& ddv, QWidget* parent)
    : TCustomChildForm(parent), m_ddv(ddv), m_querySource(new kyx::db::DataSource(this)),
      m_editSource(new kyx::db::DataSource(this))
{
    // Without an application object there is no program folder to read from, and the switches keep
    // their defaults, all off.
    if (App() != nullptr)
        Switches = TProgrammerSwitches::Read(App()->AppPath());
    // The actions come before the layout because the tool bar is filled with them. The edit source
    // is connected last, when the controls exist, so no update of the actions runs against a
    // half-built window.
    BuildActions();
    BuildLayout();
    connect(m_editSource, &kyx::db::DataSource::stateChanged, this, [this] { UpdateActions(); });
    connect(m_editSource, &kyx::db::DataSource::dataChanged, this, [this] { UpdateActions(); });
}

TCustomDataEntryForm::~TCustomDataEntryForm()
{
    // The data sources go with the window's children, after this part of it: they must not call back into it.
    m_editSource->disconnect(this);
    m_querySource->disconnect(this);
    // The grid lets go of its source before the sources let go of their datasets.
    gridPickList->SetDataSource(nullptr);
    m_editSource->SetDataSet(nullptr);
    m_querySource->SetDataSet(nullptr);
    // The engine is not deleted here, so it must not keep a pointer to this window. closeEvent
    // does the same, but a screen can also be destroyed without having been closed.
    if (m_engine != nullptr) {
        m_engine->SetActive(false);
        m_engine->SetRootContainer(nullptr);
    }
    if (m_query != nullptr && m_ddv.GenericFilterField() != nullptr)
        m_query->SetFiltered(false);
}

// ---- what the descendant gives -------------------------------------------------------------------------------

void TCustomDataEntryForm::InitializeDataSet(TCDV* engine, kyx::db::Query* query, kyx::db::Dataset* editDataSet)
{
    // The query must not be null, since it is used below without a test; the engine and the edit
    // dataset may be.
    m_engine = engine;
    m_query = query;
    m_querySource->SetDataSet(query);
    // Without a dataset of its own the edit area works on the query itself, so the pick list and
    // the edit area share one current row.
    m_editSource->SetDataSet(editDataSet != nullptr ? editDataSet : query);
    if (!query->Active())
        query->Open();
    if (editDataSet != nullptr && !editDataSet->Active())
        editDataSet->Open();
    if (engine != nullptr) {
        // A table the descendant has already given the engine is kept. A query that is no
        // TCDVQuery has no validated dataset to offer, and the engine's table then stays as it is.
        if (auto* validated = dynamic_cast<TCDVQuery*>(query); validated != nullptr && engine->Table() == nullptr)
            engine->SetTable(validated->CDVDataSet());
        // The engine is switched on only after the datasets are open and its table has been filled
        // in.
        engine->SetActive(true);
    }
    gridPickList->SetDataSource(m_querySource);
    UpdateActions();
}

void TCustomDataEntryForm::SetMyFilterFieldName(const QString& name)
{
    // The name is kept even when the query is missing or closed; Activate passes it in again, and
    // the field is looked up then.
    m_filterFieldName = name;
    if (name.trimmed().isEmpty() || m_query == nullptr || !m_query->Active())
        return;
    m_ddv.SetGenericFilterField(m_query->FindField(name));
}

kyx::db::Dataset* TCustomDataEntryForm::EditDataSet() const
{
    return m_editSource->DataSet();
}

QString TCustomDataEntryForm::CurrentID() const
{
    kyx::db::Dataset* ds = EditDataSet();
    // Empty stands for several cases alike: no key field name, no dataset, a closed or empty one,
    // or a key name the dataset does not know. Callers cannot tell them apart.
    if (m_idFieldName.isEmpty() || ds == nullptr || !ds->Active() || ds->IsEmpty())
        return {};
    kyx::db::Field* field = ds->FindField(m_idFieldName);
    return field != nullptr ? field->AsString() : QString();
}

QString TCustomDataEntryForm::ActiveQueryText() const
{
    // The alternate query is offered only when both texts are set. The method is const, yet it
    // changes the button, so asking for the text also refreshes the panel.
    btnAlternateQuery->setVisible(!m_mainQueryText.isEmpty() && !m_altQueryText.isEmpty());
    // isVisible is also false while a parent is hidden, so the main text is the answer until the
    // window is on screen.
    if (btnAlternateQuery->isVisible() && btnAlternateQuery->isChecked())
        return m_altQueryText;
    return m_mainQueryText;
}

bool TCustomDataEntryForm::Editing() const
{
    // The state is that of the edit area's dataset, which need not be the pick list's query.
    kyx::db::Dataset* ds = EditDataSet();
    return ds != nullptr && (ds->State() == kyx::db::dsEdit || ds->State() == kyx::db::dsInsert);
}

QString TCustomDataEntryForm::PrefsFile() const
{
    // This also gives m_prefsFile its first value while the object is being constructed, so it may
    // use only what the base class provides, not members declared after that one.
    return App() != nullptr ? QDir(App()->ExePath()).filePath(QStringLiteral("userprefs.ini")) : QString();
}

QString TCustomDataEntryForm::FormName() const
{
    return objectName();
}

// ---- building -------------------------------------------------------------------------------------------------

void TCustomDataEntryForm::BuildActions()
{
    // The action members hold no valid pointer until these two calls have filled them; everything
    // below relies on that.
    BuildRecordActions();
    BuildPanelActions();
    actErrors->setEnabled(false);
    actErrors->setCheckable(true);
    MaintFilterToggle->setCheckable(true);
    for (QAction* hidden : {MaintToggleRecord, MaintHide, MaintShow, MaintReport}) {
        hidden->setVisible(false);
        hidden->setEnabled(false);
    }
    ConnectActions();
    mnuLinks = new QMenu(this);
    mnuLinks->setObjectName(QStringLiteral("mnuLinks"));
    mnuLinks->addAction(MaintStateLink);
    mnuLinks->addAction(MaintContactUs);
    actLinks->setMenu(mnuLinks);
}

void TCustomDataEntryForm::MakeMaintActions(std::initializer_list<MaintActionRow> rows)
{
    // Each row names the member that receives its action, so a new action needs a member in the
    // class and a row in one of the tables.
    for (const MaintActionRow& row : rows) {
        auto* a = new QAction(row.caption, MaintenanceActions());
        a->setObjectName(QString::fromLatin1(row.name));
        a->setShortcut(row.key);
        // The key works only while the focus is in this window or one of its children, so two open
        // maintenance screens do not compete for Ctrl+S.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        a->setToolTip(row.hint);
        // A shortcut with this context needs a widget that holds the action. Help, for one, is not
        // put on the tool bar, and its key works through the window.
        addAction(a);
        this->*row.action = a;
    }
}

// What the clerk does to a record, each with its key and hint. Ctrl+S is Save's and Ctrl+A Cancel's: a key
// with two actions would fire neither, so the search box and the edit-area switch have none (the search box is
// a click away on the navigation panel).
void TCustomDataEntryForm::BuildRecordActions()
{
    MakeMaintActions({
        {&TCustomDataEntryForm::MaintNew, "MaintNew", QStringLiteral("&New"), QKeySequence(Qt::CTRL | Qt::Key_N),
         QStringLiteral("Create new record")},
        {&TCustomDataEntryForm::MaintSave, "MaintSave", QStringLiteral("&Save"), QKeySequence(Qt::CTRL | Qt::Key_S),
         QStringLiteral("Save changes")},
        {&TCustomDataEntryForm::MaintCancel, "MaintCancel", QStringLiteral("C&ancel"),
         QKeySequence(Qt::CTRL | Qt::Key_A), QStringLiteral("Cancel changes")},
        {&TCustomDataEntryForm::MaintDelete, "MaintDelete", QStringLiteral("&Delete"),
         QKeySequence(Qt::CTRL | Qt::Key_D), QStringLiteral("Delete selected record(s)")},
        {&TCustomDataEntryForm::MaintExit, "MaintExit", QStringLiteral("Exit"), QKeySequence(Qt::CTRL | Qt::Key_F4),
         QStringLiteral("Close window")},
        {&TCustomDataEntryForm::MaintHelp, "MaintHelp", QStringLiteral("&Help"), QKeySequence(Qt::CTRL | Qt::Key_H),
         QStringLiteral("View help")},
    });
}

// The links, the search and edit-area switches, the error list, the filter and the record marks (hidden until
// a screen offers them) and the fee calculator.
void TCustomDataEntryForm::BuildPanelActions()
{
    MakeMaintActions({
        {&TCustomDataEntryForm::MaintContactUs, "MaintContactUs", QStringLiteral("Email X&OQ"), {}, {}},
        {&TCustomDataEntryForm::MaintStateLink, "MaintStateLink", QStringLiteral("Launch State Link"), {}, {}},
        {&TCustomDataEntryForm::actLinks, "actLinks", QStringLiteral("&Links"), QKeySequence(Qt::CTRL | Qt::Key_L),
         QStringLiteral("View links")},
        {&TCustomDataEntryForm::actSearch, "actSearch", QString(), {}, {}},
        {&TCustomDataEntryForm::actToggleEditDisplay, "actToggleEditDisplay", QString(), {}, {}},
        {&TCustomDataEntryForm::actErrors, "actErrors", QString(), QKeySequence(Qt::CTRL | Qt::Key_E), {}},
        {&TCustomDataEntryForm::MaintFilterToggle, "MaintFilterToggle", QStringLiteral("All"), {}, {}},
        {&TCustomDataEntryForm::MaintToggleRecord, "MaintToggleRecord", QStringLiteral("Toggle Current Record"), {},
         {}},
        {&TCustomDataEntryForm::MaintHide, "MaintHide", QStringLiteral("Hide Current Record"), {}, {}},
        {&TCustomDataEntryForm::MaintShow, "MaintShow", QStringLiteral("Show Current Record"), {}, {}},
        {&TCustomDataEntryForm::MaintReport, "MaintReport", QStringLiteral("Report"), {}, {}},
        {&TCustomDataEntryForm::MaintFeeCalc, "MaintFeeCalc", QStringLiteral("Calculate Fees"), {}, {}},
    });
}

void TCustomDataEntryForm::ConnectActions()
{
    // The handlers go through member calls, so a descendant's override of the virtual
    // MaintDeleteExecute is the one that runs.
    connect(MaintNew, &QAction::triggered, this, [this] { MaintNewExecute(); });
    connect(MaintSave, &QAction::triggered, this, [this] { MaintSaveExecute(); });
    connect(MaintCancel, &QAction::triggered, this, [this] { MaintCancelExecute(); });
    connect(MaintDelete, &QAction::triggered, this, [this] { MaintDeleteExecute(); });
    connect(MaintExit, &QAction::triggered, this, [this] {
        // A screen inside a sub window is closed through it, so that the frame goes along with the
        // content.
        if (SubWindow() != nullptr)
            SubWindow()->close();
        else
            close();
    });
    connect(MaintHelp, &QAction::triggered, this, [this] { OpenURL(QStringLiteral("HelpURL")); });
    connect(MaintContactUs, &QAction::triggered, this, [this] { OpenURL(QStringLiteral("ContactURL")); });
    connect(actSearch, &QAction::triggered, this, [this] { edtGenericFilterTerm->setFocus(); });
    // The row's key is noted so that the next ResetQuery can return to it. Qt calls handlers in
    // the order they were connected, so this one runs before any that a descendant adds later,
    // while the row is still current.
    for (QAction* keep : {MaintToggleRecord, MaintHide, MaintShow})
        connect(keep, &QAction::triggered, this, [this] { LastEditedID = CurrentID(); });
}

void TCustomDataEntryForm::BuildLayout()
{
    BuildNavPanel();
    auto* client = new QWidget(this);
    auto* layout = new QVBoxLayout(client);
    layout->setContentsMargins(0, 0, 0, 0);
    // This call sets tlbTop, so it must come before the bar is added to the layout.
    BuildToolBar(client);
    layout->addWidget(tlbTop);
    auto* split = new QSplitter(Qt::Vertical, client);
    split->setObjectName(QStringLiteral("splMaint"));
    split->addWidget(BuildPickList(split));
    pnlEntry = new QWidget(split);
    pnlEntry->setObjectName(QStringLiteral("pnlEntry"));
    // EntryLayout() hands this out. It exists once the base constructor is done, so a descendant
    // can add controls from its own constructor.
    m_entryLayout = new QVBoxLayout(pnlEntry);
    m_entryLayout->setContentsMargins(4, 4, 4, 4);
    split->addWidget(pnlEntry);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 1);
    // Only the splitter stretches: it takes the height the tool bar leaves and shares it evenly
    // between the list and the edit area.
    layout->addWidget(split, 1);
    // The preferences' hidden buttons: the edit area's saved state.
    btnEditAreaHidden = new QToolButton(client);
    btnEditAreaHidden->setObjectName(QStringLiteral("btnEditAreaHidden"));
    btnSavePreferences = new QToolButton(client);
    btnSavePreferences->setObjectName(QStringLiteral("btnSavePreferences"));
    for (QToolButton* b : {btnEditAreaHidden, btnSavePreferences}) {
        b->setCheckable(true);
        b->hide();
    }
    SetClientWidget(client);
}

QWidget* TCustomDataEntryForm::BuildPickList(QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    gridPickList = new TKyxDBGrid(box);
    gridPickList->setObjectName(QStringLiteral("gridPickList"));
    // Cells are not edited in place; changes to a row go through the edit area and the engine.
    gridPickList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gridPickList->setSelectionBehavior(QAbstractItemView::SelectRows);
    gridPickList->SetMultiSelect(true);
    gridPickList->verticalHeader()->setDefaultSectionSize(kRowHeight);
    gridPickList->verticalHeader()->hide();
    gridPickList->horizontalHeader()->setSectionsMovable(true);
    // The clerk cannot drag a column narrower than the least width the preferences hold, so a
    // width comes back as it was saved.
    gridPickList->horizontalHeader()->setMinimumSectionSize(kMaintMinColumnWidth);
    gridPickList->horizontalHeader()->setSectionsClickable(true);
    // The grid's events pass through this window's eventFilter first.
    gridPickList->installEventFilter(this);
    // The section is the logical index, so a column the clerk has moved still leads to its own
    // field. The name is wrapped as "[NAME]", the form UserSort takes; a section without a field
    // is ignored.
    connect(gridPickList->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        if (kyx::db::Field* f = gridPickList->DatasetModel()->FieldAt(section))
            UserSort(QStringLiteral("[") + f->FieldName() + QStringLiteral("]"));
    });
    // The grid sizes its columns from the fields after every reading of the rows; the clerk's widths and order
    // are put back after it.
    connect(gridPickList->DatasetModel(), &QAbstractItemModel::modelReset, this, [this] { ApplyColumnOrder(); });
    // This is tied to the grid's present selection model. Giving the grid another model would
    // replace that one and silence this connection, so the model has to be in place before this
    // line.
    connect(gridPickList->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { UpdateActions(); });
    row->addWidget(gridPickList, 1);
    pnlErrors = new QListWidget(box);
    pnlErrors->setObjectName(QStringLiteral("pnlErrors"));
    pnlErrors->setFixedWidth(0);
    pnlErrors->hide();
    row->addWidget(pnlErrors);
    return box;
}

void TCustomDataEntryForm::BuildNavPanel()
{
    auto* nav = new QVBoxLayout(pnlNav());
    nav->setContentsMargins(4, 4, 4, 4);
    auto* search = new QLabel(QStringLiteral("Search"), pnlNav());
    search->setObjectName(QStringLiteral("lblSearch"));
    nav->addWidget(search);
    nav->addWidget(new QLabel(QStringLiteral("Starts with:"), pnlNav()));
    edtGenericFilterTerm = new QLineEdit(pnlNav());
    edtGenericFilterTerm->setObjectName(QStringLiteral("edtGenericFilterTerm"));
    edtGenericFilterTerm->setToolTip(QStringLiteral("Search the specified field for the given value"));
    edtGenericFilterTerm->installEventFilter(this);
    nav->addWidget(edtGenericFilterTerm);
    nav->addWidget(new QLabel(QStringLiteral("Select:"), pnlNav()));
    cbSearchFields = new QComboBox(pnlNav());
    cbSearchFields->setObjectName(QStringLiteral("cbSearchFields"));
    cbSearchFields->setEnabled(false);
    nav->addWidget(cbSearchFields);
    btnAlternateQuery = new QToolButton(pnlNav());
    btnAlternateQuery->setObjectName(QStringLiteral("btnAlternateQuery"));
    btnAlternateQuery->setCheckable(true);
    btnAlternateQuery->hide();
    nav->addWidget(btnAlternateQuery);
    nav->addStretch(1);
    // textEdited reports only the clerk's typing, not setText, so the upper-casing below does not
    // call this handler again.
    connect(edtGenericFilterTerm, &QLineEdit::textEdited, this, [this](const QString& text) {
        // The search is in upper case, as the stored names are.
        if (text != text.toUpper()) {
            // setText moves the cursor to the end. With an "i" typed into "SMTH" the text is
            // "SMiTH" and the cursor at 3; it is put back there instead of staying at 5.
            const int pos = edtGenericFilterTerm->cursorPosition();
            edtGenericFilterTerm->setText(text.toUpper());
            edtGenericFilterTerm->setCursorPosition(pos);
        }
        UpdateSearch();
    });
    // activated reports only a choice made by the user, so filling the box from code starts no
    // search.
    connect(cbSearchFields, &QComboBox::activated, this, [this] { UpdateSearch(); });
}

void TCustomDataEntryForm::BuildToolBar(QWidget* client)
{
    tlbTop = new QToolBar(client);
    tlbTop->setObjectName(QStringLiteral("tlbTop"));
    tlbTop->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // There is no spacer yet, so these four are simply appended in this order; the spacer, Exit
    // and Links follow them.
    for (QAction* a : {MaintNew, MaintSave, MaintCancel, MaintDelete})
        AddToolAction(a);
    AddExitAndLinks(tlbTop, MaintExit, actLinks, QStringLiteral("btnSpacerMaint"));
}

QToolButton* TCustomDataEntryForm::AddToolAction(QAction* action)
{
    // The spacer is found by its widget's object name, which must stay the one BuildToolBar passes
    // to AddExitAndLinks. If it is not found, the action goes to the end of the bar.
    const QList<QAction*> actions = tlbTop->actions();
    QAction* before = nullptr;
    for (QAction* a : actions) {
        if (auto* w = tlbTop->widgetForAction(a); w != nullptr && w->objectName() == QStringLiteral("btnSpacerMaint"))
            before = a;
    }
    before != nullptr ? tlbTop->insertAction(before, action) : tlbTop->addAction(action);
    // The result is null when the bar shows the action with something other than a tool button.
    return qobject_cast<QToolButton*>(tlbTop->widgetForAction(action));
}

// ---- made, shown, activated, closed ---------------------------------------------------------------------------

void TCustomDataEntryForm::AfterConstruction()
{
    // The preferences are read before the list, because the first reading of the rows can reset
    // the grid's model, and that reset calls ApplyColumnOrder.
    ReadPrefs();
    ResetQuery();
    UpdateActions();
    TCustomChildForm::AfterConstruction();
}

void TCustomDataEntryForm::showEvent(QShowEvent* event)
{
    TCustomChildForm::showEvent(event);
    // A window gets this event each time it is shown, but the profile is applied once. Without an
    // engine the flag stays false, so an engine given later is still bound at the next showing.
    if (m_shownOnce || m_engine == nullptr)
        return;
    m_shownOnce = true;
    // The container is set here and not in the constructor, since the descendant's controls have
    // been added by now.
    m_engine->SetRootContainer(this);
    if (ProfileName.isEmpty())
        ProfileName = (QStringLiteral("INIT ") + FormName()).left(kProfileNameLength);
    m_engine->ApplyProfile(ProfileName);
    UpdateActions();
}

void TCustomDataEntryForm::Activate()
{
    TCustomChildForm::Activate();
    // The data module holds a single filter field, and another screen may have put its own there
    // in the meantime, so this one is set again whenever the screen becomes active.
    SetMyFilterFieldName(m_filterFieldName);
}

void TCustomDataEntryForm::closeEvent(QCloseEvent* event)
{
    // The flag keeps a close that arrives while one is already under way from asking the clerk a
    // second time.
    if (!m_closing && !ConfirmClose()) {
        event->ignore();
        return;
    }
    // The flag falls back on every way out, so a window that stays open asks again at the next
    // attempt.
    const QScopedValueRollback<bool> closing(m_closing, true);
    TCustomChildForm::closeEvent(event);
    // The base class may still refuse. Then nothing is saved or unbound, and the screen goes on
    // working.
    if (!event->isAccepted())
        return;
    WritePrefs();
    if (m_engine != nullptr) {
        m_engine->SetActive(false);
        m_engine->SetRootContainer(nullptr);
    }
    // The quick filter is lifted from the query, which outlives this event, so its rows are not
    // left narrowed by this screen's search.
    if (m_query != nullptr && m_query->Filtered())
        m_query->SetFiltered(false);
}

// A pending edit is stored when it may be; an invalid one is either finished by the clerk or dropped.
bool TCustomDataEntryForm::ConfirmClose()
{
    if (!Editing())
        return true;
    kyx::db::Dataset* ds = EditDataSet();
    // AllowDDVErrs is tested first and lets even an invalid row be stored; without an engine
    // nothing can object to the row.
    if (AllowDDVErrs || m_engine == nullptr || m_engine->Valid()) {
        CheckDBBrowseMode(*ds);
        return true;
    }
    // Only Ignore drops the changes. Yes, or closing the question in another way, keeps the window
    // open with the edit pending.
    if (MessageDlg(kMaintCloseQuestion, mtConfirmation, TMsgDlgButtons(mbYes | mbIgnore)) != mrIgnore)
        return false;
    ds->Cancel();
    return true;
}

void TCustomDataEntryForm::OpenURL(const QString& name)
{
    // The name is a key the application looks up, such as "HelpURL", and not an address. Without
    // an application object the call does nothing.
    if (App() != nullptr)
        ShellOpenURL(App()->GetURL(name));
}
