/*
 * Runs a list screen: a grid over a query, with a view and search panel, toolbar actions, a saved
 * column layout and a polled deal import. The constructor builds the controls; SetListQuery must
 * then supply the query before InitList reads the layout, opens the query and joins the grid to
 * it. Sorting, searching and switching the view all go through the TListSource, which rewrites and
 * reopens the query. The selected rows are turned into control values for OpenSelectedRecords.
 * Import requests from the timer and from the action both arrive as a window message that event()
 * hands to ExecuteImport.
 */
#include "screens/lists/uCustomListForm.h"

#include "Lib/ddv/uDMDDV.h"
#include "framework/cCompany.h"
#include "framework/cCustomKyxAppl.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ini/IniFile.h"
#include "platform/wait/ExchangeWaiter.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/WindowMessage.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMenu>
#include <QRadioButton>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace
{

// Calls a handler when the watched control takes the focus.
class FocusWatch : public QObject
{
public:
    // The watched control is also the parent, so Qt deletes the watcher with it and the caller
    // need not keep a pointer.
    FocusWatch(QWidget* watched, std::function<void()> onFocus) : QObject(watched), m_onFocus(std::move(onFocus))
    {
        watched->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::FocusIn)
            m_onFocus();
        // False lets the event go on to the control, which still takes the focus as usual.
        return false;
    }

private:
    std::function<void()> m_onFocus;
};

// The actions every list offers, in the order they are made: name, caption, hint and key (0: none).
struct TCustomListActionRow {
    const char *name, *caption, *hint;
    int key;
};
// Each name becomes the object name that Action() searches for, so renaming a row means changing
// its lookups too. The keys are stored combined into an int, and BuildActions turns them back into
// a key sequence.
constexpr TCustomListActionRow kCustomListActions[] = {
    {"MaintNew", "&New", "Create new transaction", (Qt::ALT | Qt::Key_N).toCombined()},
    {"MaintOpen", "Open", "Open selected transaction(s) for editing", 0},
    {"MaintDelete", "&Delete", "Delete selected transaction(s)", (Qt::ALT | Qt::Key_D).toCombined()},
    {"MaintExit", "Exit", "Close window", (Qt::CTRL | Qt::Key_F4).toCombined()},
    {"MaintHelp", "&Help", "View help", (Qt::CTRL | Qt::Key_H).toCombined()},
    {"MaintContactUs", "Email X&OQ", "", 0},
    {"MaintStateLink", "Launch State Link", "", 0},
    {"MaintSupport", "XOQ Support", "", 0},
    {"MaintFeeCalc", "Calculate Fees", "", 0},
    {"actLinks", "&Links", "View links", (Qt::ALT | Qt::Key_L).toCombined()},
    {"actSearch", "", "", (Qt::CTRL | Qt::Key_S).toCombined()},
    {"actImport", "Import", "", 0},
    {"actPrint", "&Print", "Print selected transaction(s)", (Qt::ALT | Qt::Key_P).toCombined()},
};

// The actions that open a page of the program's settings, and the setting naming the page.
constexpr std::pair<const char*, const char*> kCustomListUrlActions[] = {{"MaintHelp", "HelpURL"},
                                                                         {"MaintContactUs", "ContactURL"},
                                                                         {"MaintStateLink", "StateLinkURL"},
                                                                         {"MaintSupport", "SupportURL"},
                                                                         {"MaintFeeCalc", "FeeCalcURL"}};

} // namespace

TCustomListForm::TCustomListForm(QWidget* parent)
    : TCustomChildForm(parent), m_querySource(new kyx::db::DataSource(this))
{
    ControlFldName = QStringLiteral("Control");
    ReadGridShowAll();
    BuildControls();
    BuildNav();
    BuildActions();
    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("tmImport"));
    m_timer->setInterval(1000);
    connect(m_timer, &QTimer::timeout, this, &TCustomListForm::ImportTick);
    // Without an application object the timer stays off; a later SetImport decides again from its
    // own settings.
    SetTimerOn(App() != nullptr && App()->UseSystemTray());
}

TCustomListForm::~TCustomListForm()
{
    // The grid lets go of the query before the source and the publisher of the shared filter go.
    m_grid->GridModel()->SetDataSource(nullptr);
    // The source's destructor calls the publisher, which runs PublishFilter on this form, so it
    // must go while the form's members still exist.
    m_source.reset();
}

// A missing application object or file leaves GridShowAll as it was.
void TCustomListForm::ReadGridShowAll()
{
    if (App() == nullptr)
        return;
    const QString file = App()->AppPath() + QStringLiteral("programmer.ini");
    if (!QFileInfo::exists(file))
        return;
    const QString value = kyx::IniFile(file).readString(u"CONFIG", u"gridshowall");
    // Only the first character counts: "True", "yes" and "t" switch it on, "1" and "on" do not.
    // The test for empty comes first because at(0) needs a character.
    GridShowAll = !value.isEmpty() && QStringLiteral("TYty").contains(value.at(0));
}

void TCustomListForm::BuildControls()
{
    auto* client = new QWidget(this);
    auto* layout = new QVBoxLayout(client);
    layout->setContentsMargins(0, 0, 0, 0);
    m_toolBar = new QToolBar(client);
    m_toolBar->setObjectName(QStringLiteral("tlbTop"));
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_grid = new TListGrid(client);
    m_grid->setObjectName(QStringLiteral("gridPickList"));
    m_errors = new QListWidget(client);
    m_errors->setObjectName(QStringLiteral("lbErrors"));
    m_errors->setMaximumHeight(60);
    layout->addWidget(m_toolBar);
    layout->addWidget(m_grid, 1);
    layout->addWidget(m_errors);
    SetClientWidget(client);
    // The model calls back into the form for row colours and before it reads rows, so the form
    // must still exist while the model is in use.
    m_grid->GridModel()->SetRowColour([this](kyx::db::Dataset& row) { return RowColour(row); });
    m_grid->GridModel()->SetBeforeReading([this] { BeforeReadingRows(); });
    connect(m_grid, &TListGrid::sortRequested, this, &TCustomListForm::SortOn);
    // The delete and open requests of the grid go through the actions, so whatever disables an
    // action in UpdateActions also stops its key or double click.
    connect(m_grid, &TListGrid::deletePressed, this, [this] {
        if (QAction* del = Action(QStringLiteral("MaintDelete")); del && del->isEnabled())
            del->trigger();
    });
    connect(m_grid, &TListGrid::openRequested, this, [this] {
        if (QAction* open = Action(QStringLiteral("MaintOpen")); open && open->isEnabled())
            open->trigger();
    });
    // Open, Delete and Print depend on there being a selection, so each change of it sets the
    // actions again.
    connect(m_grid, &TListGrid::selectionOrderChanged, this, &TCustomListForm::UpdateActions);
}

void TCustomListForm::BuildNav()
{
    m_navLayout = new QVBoxLayout(pnlNav());
    m_navLayout->setContentsMargins(4, 4, 4, 4);
    m_viewGroup = new QGroupBox(QStringLiteral("View"), pnlNav());
    m_viewGroup->setObjectName(QStringLiteral("grpView"));
    m_viewGroup->setToolTip(QStringLiteral("View current or archived Titles & Registrations"));
    auto* view = new QVBoxLayout(m_viewGroup);
    m_viewButtons[0] = new QRadioButton(QStringLiteral("Current"), m_viewGroup);
    m_viewButtons[1] = new QRadioButton(QStringLiteral("Archive"), m_viewGroup);
    m_viewButtons[0]->setChecked(true);
    for (QRadioButton* b : m_viewButtons)
        view->addWidget(b);
    auto* search = new QGroupBox(QStringLiteral("Search"), pnlNav());
    auto* box = new QVBoxLayout(search);
    m_searchFields = new QComboBox(search);
    m_searchFields->setObjectName(QStringLiteral("cbSearchFields"));
    m_searchFields->setEnabled(false);
    m_search = new QLineEdit(search);
    m_search->setObjectName(QStringLiteral("edtGenericFilterTerm"));
    m_search->setToolTip(QStringLiteral("Search the specified field for the given value"));
    box->addWidget(new QLabel(QStringLiteral("Select:"), search));
    box->addWidget(m_searchFields);
    box->addWidget(new QLabel(QStringLiteral("Starts with:"), search));
    box->addWidget(m_search);
    m_navLayout->addWidget(m_viewGroup);
    m_navLayout->addWidget(search);
    m_navLayout->addStretch(1);
    // Typed text is put in capitals. setText moves the cursor to the end, so its place is kept and
    // restored, or typing in the middle of a word would jump. setText does not emit textEdited, so
    // this handler does not call itself.
    connect(m_search, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (text != text.toUpper()) {
            const int cursor = m_search->cursorPosition();
            m_search->setText(text.toUpper());
            m_search->setCursorPosition(cursor);
        }
    });
    // textChanged also fires when the text is set by code, so the filter follows the capitals set
    // above as well as typing.
    connect(m_search, &QLineEdit::textChanged, this, &TCustomListForm::UpdateSearch);
    connect(m_searchFields, &QComboBox::currentIndexChanged, this, &TCustomListForm::UpdateSearch);
    // The field choice opens when the search box takes the focus and closes when the grid does.
    // Moving from the search box to the combo box changes nothing, so the clerk can reach it.
    new FocusWatch(m_search, [this] { m_searchFields->setEnabled(true); });
    new FocusWatch(m_grid, [this] { m_searchFields->setEnabled(false); });
}

// The action belongs to MaintenanceActions, where Action() finds it, and is also added to the
// form, because a shortcut works only through a widget that holds the action. The shortcut context
// limits the key to focus inside this form, so that two open lists with the same keys do not
// compete for it.
QAction* TCustomListForm::AddAction(const QString& name, const QString& caption, const QString& hint,
                                    const QKeySequence& shortcut)
{
    auto* action = new QAction(caption, MaintenanceActions());
    action->setObjectName(name);
    action->setToolTip(hint);
    action->setStatusTip(hint);
    action->setShortcut(shortcut);
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(action);
    return action;
}

// Gives nullptr for an unknown name. The Build methods use the result unchecked, so the names they
// ask for must be in kCustomListActions.
QAction* TCustomListForm::Action(const QString& name) const
{
    return MaintenanceActions()->findChild<QAction*>(name, Qt::FindDirectChildrenOnly);
}

// Each action goes in just before the separator, so several calls keep their order and land after
// Print and before Exit.
void TCustomListForm::AddToolAction(QAction* action)
{
    m_toolBar->insertAction(m_toolSeparator, action);
}

// The order matters: the menu, the toolbar and the connections all look up actions that the loop
// has to make first.
void TCustomListForm::BuildActions()
{
    for (const TCustomListActionRow& row : kCustomListActions)
        AddAction(QString::fromLatin1(row.name), QString::fromLatin1(row.caption), QString::fromLatin1(row.hint),
                  row.key != 0 ? QKeySequence(QKeyCombination::fromCombined(row.key)) : QKeySequence());
    BuildLinksMenu();
    BuildToolBarActions();
    ConnectActions();
}

void TCustomListForm::BuildLinksMenu()
{
    m_linksMenu = new QMenu(this);
    m_linksMenu->setObjectName(QStringLiteral("mnuLinks"));
    m_linksMenu->addActions({Action(QStringLiteral("MaintStateLink"))});
    m_linksMenu->addSeparator();
    m_linksMenu->addActions({Action(QStringLiteral("MaintContactUs")), Action(QStringLiteral("MaintSupport")),
                             Action(QStringLiteral("MaintFeeCalc"))});
    Action(QStringLiteral("actLinks"))->setMenu(m_linksMenu);
}

void TCustomListForm::BuildToolBarActions()
{
    QAction* links = Action(QStringLiteral("actLinks"));
    m_toolBar->addActions({Action(QStringLiteral("MaintNew")), Action(QStringLiteral("MaintOpen")),
                           Action(QStringLiteral("MaintDelete")), Action(QStringLiteral("actPrint"))});
    m_toolSeparator = m_toolBar->addSeparator();
    m_toolBar->addActions({Action(QStringLiteral("MaintExit")), links});
    // The toolbar has a button for the action only once it was added. InstantPopup makes a click
    // open the menu at once instead of triggering the action.
    if (auto* button = qobject_cast<QToolButton*>(m_toolBar->widgetForAction(links)))
        button->setPopupMode(QToolButton::InstantPopup);
}

void TCustomListForm::ConnectActions()
{
    connect(Action(QStringLiteral("MaintNew")), &QAction::triggered, this, &TCustomListForm::MaintNewExecute);
    connect(Action(QStringLiteral("MaintOpen")), &QAction::triggered, this, &TCustomListForm::MaintOpenExecute);
    connect(Action(QStringLiteral("MaintDelete")), &QAction::triggered, this, &TCustomListForm::MaintDeleteExecute);
    connect(Action(QStringLiteral("MaintExit")), &QAction::triggered, this, &QWidget::close);
    // The lambda copies only the pointer, which is good for the whole run because it points to a
    // string literal of the table.
    for (const auto& [name, setting] : kCustomListUrlActions)
        connect(Action(QString::fromLatin1(name)), &QAction::triggered, this,
                [this, setting] { OpenURL(QString::fromLatin1(setting)); });
    connect(Action(QStringLiteral("actSearch")), &QAction::triggered, this, [this] {
        // Focus is given only to a box that can be seen and used; otherwise the key does nothing.
        if (m_search->isEnabled() && m_search->isVisible())
            m_search->setFocus(Qt::ShortcutFocusReason);
    });
    // The action sends the same message as ImportTick, so both ways in end in ExecuteImport.
    connect(Action(QStringLiteral("actImport")), &QAction::triggered, this,
            [this] { SendWindowMessage(this, WM_IMPORTDEALS); });
    // clicked comes from the user alone, not from setChecked, so SetViewChecked can move the mark
    // without switching the table.
    for (int i = 0; i < 2; ++i)
        connect(m_viewButtons[i], &QRadioButton::clicked, this, [this, i] { i == 0 ? ViewCurrent() : ViewArchive(); });
}

void TCustomListForm::OpenURL(const QString& name)
{
    if (App() != nullptr)
        ShellOpenURL(App()->GetURL(name));
}

// Index 0 is the current view and 1 the archive; any other index gives nullptr.
QRadioButton* TCustomListForm::ViewButton(int index) const
{
    return index == 0 || index == 1 ? m_viewButtons[index] : nullptr;
}

// Moves the mark only. FInArchive and the query stay as they are, and an index out of range is
// ignored.
void TCustomListForm::SetViewChecked(int index)
{
    if (QRadioButton* b = ViewButton(index))
        b->setChecked(true);
}

// Must run before InitList. Neither the query nor the filter target is owned here: the source
// keeps a reference to the one and the publisher a pointer to the other, so both must outlive the
// source.
void TCustomListForm::SetListQuery(kyx::db::Query& query, const QString& mainQueryText, TdmDDV* filterTarget)
{
    m_query = &query;
    TListSource::FilterPublisher publisher;
    // Without a filter target the publisher stays empty, and the source then tests the rows
    // itself.
    if (filterTarget != nullptr)
        publisher = [this, filterTarget](kyx::db::Field* field, const QString& text) {
            PublishFilter(*filterTarget, field, text);
        };
    m_source = std::make_unique<TListSource>(query, std::move(publisher));
    m_source->Statement().SetMainQueryText(mainQueryText);
    m_querySource->SetDataSet(&query);
}

// Called by the source for each row it tests, and with no field before the query closes. Say list
// A published its field and list B then published its own: when A's query closes, the shared field
// is no longer the one in A's m_published, so B's filter is left standing. The text is written in
// either case.
void TCustomListForm::PublishFilter(TdmDDV& target, kyx::db::Field* field, const QString& text)
{
    // Another screen's field is left alone; this screen's is taken back before its query closes.
    if (field != nullptr)
        target.SetGenericFilterField(field);
    else if (m_published != nullptr && target.GenericFilterField() == m_published)
        target.SetGenericFilterField(nullptr);
    m_published = field;
    target.GenericFilterText = text;
}

QString TCustomListForm::ActiveQueryText() const
{
    return m_source ? m_source->Statement().ActiveQueryText(false) : QString();
}

// The folders passed in go before those of the application object. With neither, m_prefsFile stays
// empty: GetPrefs then starts from an empty layout and SetPrefs writes nothing.
void TCustomListForm::InitList(const QString& dataRoot, const QString& programFolder)
{
    // The assertion is compiled out of release builds, so calling SetListQuery first is a rule for
    // the caller.
    Q_ASSERT_X(m_query != nullptr, "TCustomListForm", "QuerySource.DataSet undefined");
    const QString root = !dataRoot.isEmpty() ? dataRoot : App() != nullptr ? App()->ExePath() : QString();
    if (!root.isEmpty())
        m_prefsFile = QDir(root).filePath(QStringLiteral("userprefs.ini"));
    m_prefs = std::make_unique<TListPrefs>(m_prefsFile, PrefsSection());
    const QString program = !programFolder.isEmpty() ? programFolder : App() != nullptr ? App()->AppPath() : QString();
    if (!program.isEmpty())
        m_shippedFile = QDir(program).filePath(QStringLiteral("userprefs.ini"));
    // Where the data root is the program's folder there is one file, and it is the clerk's.
    if (!m_shippedFile.isEmpty() && QFileInfo(m_shippedFile) != QFileInfo(m_prefsFile))
        m_shipped = std::make_unique<TListPrefs>(m_shippedFile, PrefsSection());
    // The layout (its sort among it) is read before the query opens, so that its rows are read once, in the order
    // the layout gives; a query still open from before is refreshed.
    GetPrefs();
    ResetQuery();
    // The grid is joined only once the query is open and has its order.
    m_grid->GridModel()->SetDataSource(m_querySource);
    UpdateActions();
}

bool TCustomListForm::HiddenColumn(const QString& fieldName) const
{
    // The host header's password is never shown.
    if (fieldName.compare(QLatin1String("Password"), Qt::CaseInsensitive) == 0)
        return true;
    // Without an application object or a company the clerk does not count as a tag agent, so the
    // cost and the two fees are hidden.
    const bool tagAgent = App() != nullptr && App()->Company() != nullptr && App()->Company()->CompanyType() == ctTagAgent;
    return !tagAgent && (fieldName == QLatin1String("Cost") || fieldName == QLatin1String("Fee3") ||
                         fieldName == QLatin1String("Fee1"));
}

void TCustomListForm::GetPrefs()
{
    TListLayout layout = m_prefsFile.isEmpty() ? TListLayout{} : m_prefs->Read();
    // A fresh installation has no layout of its own yet: it shows the one the program ships.
    m_showsShipped = layout.columns.isEmpty() && m_shipped;
    if (m_showsShipped)
        layout = m_shipped->Read();
    if (layout.columns.isEmpty() || GridShowAll) {
        // Without a section (or with the developer switch) every field is a column.
        layout.columns.clear();
        // The false marks a column without a saved layout, so ApplyLayout does not set the 64 as
        // its width.
        for (const QString& name : m_source->FieldNames())
            layout.columns << TListColumn{name, 64, QString(), false};
    }
    // A layout without a sort leaves the statement's sort alone. This has to come before
    // ResetQuery, which builds the order from the statement.
    if (!layout.sortColumn.isEmpty())
        m_source->Statement().SetSort(layout.sortColumn, layout.descending);
    ApplyLayout(layout);
}

void TCustomListForm::ApplyLayout(const TListLayout& layout)
{
    m_layout = layout;
    // Filling the combo box changes its index, and each change would otherwise run UpdateSearch
    // and filter the query on a field nobody chose.
    const QSignalBlocker block(m_searchFields);
    m_searchFields->clear();
    SearchFldList.clear();
    QList<TListColumn> shown;
    for (const TListColumn& column : layout.columns) {
        // Hidden columns are listed here too, so places in this list differ from those in the
        // combo box, and each item carries its own. With the columns A, Password and B, the item
        // for B is at index 1 and holds 2.
        SearchFldList << column.field;
        if (HiddenColumn(column.field))
            continue;
        shown << column;
        m_searchFields->addItem(column.title.isEmpty() ? column.field : column.title, int(SearchFldList.size() - 1));
        if (column.field.compare(fMyFilterFieldName, Qt::CaseInsensitive) == 0)
            m_searchFields->setCurrentIndex(m_searchFields->count() - 1);
    }
    // A combo box selects its first item by itself when it is filled. If the remembered filter
    // field is not among the items, that selection is taken off, or UpdateSearch would quietly
    // change the filter to the first column.
    if (m_searchFields->currentIndex() >= 0 && !fMyFilterFieldName.isEmpty() &&
        SearchFldList.value(m_searchFields->currentData().toInt()).compare(fMyFilterFieldName, Qt::CaseInsensitive) != 0)
        m_searchFields->setCurrentIndex(-1);
    m_grid->GridModel()->SetColumns(shown);
    // Widths are set by position, so the columns must be in the model first. A column without a
    // saved layout keeps the width the grid gives it.
    for (int c = 0; c < shown.size(); ++c)
        if (shown.at(c).hasLayout)
            m_grid->setColumnWidth(c, shown.at(c).width);
}

// Reads the layout back from the screen for SetPrefs, including the order the clerk dragged the
// columns into.
TListLayout TCustomListForm::CurrentLayout() const
{
    TListLayout layout;
    const QList<TListColumn>& shown = m_grid->GridModel()->Columns();
    const QHeaderView* header = m_grid->horizontalHeader();
    QList<TListColumn> ordered;
    for (int visual = 0; visual < shown.size(); ++visual) {
        // The header maps a place on screen to a column of the model: if the third column was
        // dragged to the front, logicalIndex(0) is 2 and it is saved first.
        TListColumn column = shown.at(header->logicalIndex(visual));
        column.width = m_grid->columnWidth(header->logicalIndex(visual));
        if (column.title.isEmpty())
            column.title = column.field;
        ordered << column;
    }
    // Hidden columns keep their lines, after the shown ones.
    for (const TListColumn& column : m_layout.columns)
        if (HiddenColumn(column.field))
            ordered << column;
    layout.columns = ordered;
    // The sort is taken from the statement, which is where GetPrefs put it and SortOn changes it.
    layout.sortColumn = m_source->Statement().SortColumn();
    layout.descending = m_source->Statement().Descending();
    return layout;
}

// False can mean that nothing had to be written as well as that writing was not possible. A closed
// query writes nothing.
bool TCustomListForm::SetPrefs()
{
    if (!m_prefs || m_prefsFile.isEmpty() || !m_source || !m_query->Active())
        return false;
    const TListLayout layout = CurrentLayout();
    // The shipped layout left as it is stays out of the data root, so that the layout a later version ships
    // reaches a clerk who never changed it.
    if (m_showsShipped &&
        FormatListPrefs(layout).join(u'\n').compare(m_shipped->LinesAsRead().join(u'\n'), Qt::CaseInsensitive) == 0)
        return false;
    return m_prefs->Write(layout, GridShowAll);
}

void TCustomListForm::ResetQuery()
{
    ChangeRows([this] {
        m_query->DisableControls();
        try {
            m_source->ResetQuery();
        } catch (...) {
            // The controls are switched on again before the error goes on, so that each
            // DisableControls has its EnableControls on both ways out.
            m_query->EnableControls();
            throw;
        }
        m_query->EnableControls();
    });
}

// The grid hears nothing while the query changes its rows (a reopen, a refresh, the filter switched off and on
// again), then reads them once: each notice would have it read its screenful again. A refresh of the same
// statement would look like a move to it anyway.
void TCustomListForm::ChangeRows(const std::function<void()>& change)
{
    m_querySource->SetEnabled(false);
    try {
        change();
    } catch (...) {
        // The grid is reloaded after a failure too, because the change may have closed the query
        // or altered its rows before it threw.
        m_grid->GridModel()->Reload();
        m_querySource->SetEnabled(true);
        throw;
    }
    m_grid->GridModel()->Reload();
    m_querySource->SetEnabled(true);
}

void TCustomListForm::SortOn(const QString& fieldName)
{
    // An empty name keeps the present sort and only runs the query again. The sort is set on the
    // statement, not through TListSource::SortOn, because that would reopen the query outside
    // ChangeRows.
    if (!fieldName.isEmpty())
        m_source->Statement().SortOn(fieldName);
    ResetQuery();
    // The rows have moved, so row numbers selected before would now point to other deals.
    m_grid->clearSelection();
}

void TCustomListForm::RemoveSort()
{
    m_source->Statement().RemoveSort();
    ResetQuery();
}

// Only stores the name. The next UpdateSearch filters by it if no field is chosen in the combo
// box, and ApplyLayout selects it there.
void TCustomListForm::SetMyFilterFieldName(const QString& name)
{
    fMyFilterFieldName = name;
}

void TCustomListForm::UpdateSearch()
{
    // The search controls are connected in the constructor, so their signals can arrive before
    // SetListQuery has made the source.
    if (m_source == nullptr)
        return;
    // With nothing chosen the earlier field name stays in force. The item's data, not its index,
    // is the place in SearchFldList.
    if (m_searchFields->currentIndex() >= 0)
        SetMyFilterFieldName(SearchFldList.value(m_searchFields->currentData().toInt()));
    ChangeRows([this] { m_source->SetQuickFilter(fMyFilterFieldName, m_search->text()); });
}

void TCustomListForm::ViewArchive()
{
    // Clicking the button that is already checked still emits clicked; without this test the table
    // name would be switched a second time.
    if (FInArchive)
        return;
    // Set before UpdateActions, which turns off New, Open, Delete and Import while the archive is
    // shown.
    FInArchive = true;
    UpdateQuerySQL(CurrentDB(), ArchiveDB());
    UpdateActions();
}

void TCustomListForm::ViewCurrent()
{
    if (!FInArchive)
        return;
    FInArchive = false;
    UpdateQuerySQL(ArchiveDB(), CurrentDB());
    UpdateActions();
}

void TCustomListForm::UpdateQuerySQL(const QString& fromName, const QString& toName)
{
    // This comes first, while the query still has its rows, because SwitchTable closes it.
    m_query->CheckBrowseMode();
    m_query->DisableControls();
    try {
        m_source->SwitchTable(fromName, toName);
    } catch (...) {
        // The selection is dropped whether or not the switch worked, since its row numbers belong
        // to the rows shown before.
        m_grid->clearSelection();
        m_query->EnableControls();
        throw;
    }
    m_grid->clearSelection();
    m_query->EnableControls();
}

void TCustomListForm::PopulateErrors()
{
    m_errors->clear();
    try {
        // Looks for Msg1 to Msg10 in the current row. A query without one of these columns, or
        // with it empty, just adds no line for it.
        for (int i = 1; i <= 10; ++i)
            if (const kyx::db::Field* f = m_query->FindField(QStringLiteral("Msg%1").arg(i)); f && !f->AsString().isEmpty())
                m_errors->addItem(f->AsString());
    } catch (const std::exception&) {
        // The messages are a help to the clerk; a row that cannot show them shows none.
    }
}

// Adds the control values in the order the rows were selected, each once, and skips those the
// caller's list already holds. It moves the query to each row in turn and leaves the selection
// empty.
void TCustomListForm::GetSelectedConrols(QStringList& list)
{
    for (int row : m_grid->SelectedRowsInOrder()) {
        m_grid->GridModel()->MoveTo(row);
        const QString control = m_query->FieldByName(ControlFldName)->AsString();
        if (!list.contains(control))
            list << control;
    }
    m_grid->clearSelection();
}

void TCustomListForm::MaintNewExecute()
{
    m_grid->clearSelection();
    // The null list tells this call from that of MaintOpenExecute, which always passes a list with
    // at least one entry.
    OpenSelectedRecords(nullptr);
}

void TCustomListForm::MaintOpenExecute()
{
    QStringList list;
    // Kept apart from the list because its entries carry a suffix: a control 1234 is stored as
    // "1234=TRUE", and a search for "1234" would not find it.
    QStringList seen;
    for (int row : m_grid->SelectedRowsInOrder()) {
        m_grid->GridModel()->MoveTo(row);
        const QString control = m_query->FieldByName(ControlFldName)->AsString();
        if (seen.contains(control))
            continue;
        seen << control;
        // IsItemReadyToSend gets the query itself, so MoveTo must already have put it on this row.
        list << control + (IsItemReadyToSend(*m_query) ? QStringLiteral("=TRUE") : QStringLiteral("=FALSE"));
    }
    // The entry screen checks the licence and the deal lock for the row it shows, each time it shows one.
    if (!list.isEmpty())
        OpenSelectedRecords(&list);
}

void TCustomListForm::MaintDeleteExecute()
{
    // The first word of the window title names what is deleted: a title starting with "Titles"
    // asks "Delete Titles?".
    const QString word = windowTitle().section(QLatin1Char(' '), 0, 0);
    if (MessageDlg(QStringLiteral("Delete %1?").arg(word), mtWarning, TMsgDlgButtons{mbYes, mbNo}) != mrYes)
        return;
    // All bookmarks are taken before the first deletion, because each deletion shifts the row
    // numbers after it. They also have to be read before the selection is cleared.
    QList<kyx::db::Bookmark> marks;
    for (int row : m_grid->SelectedRowsInOrder())
        marks << m_grid->GridModel()->BookmarkAt(row);
    m_grid->clearSelection();
    for (const kyx::db::Bookmark& mark : marks) {
        // A row that is gone by the time its turn comes is skipped, and the rest are still
        // deleted.
        if (!m_query->BookmarkValid(mark))
            continue;
        m_query->GotoBookmark(mark);
        m_query->Delete();
    }
}

bool TCustomListForm::IsActiveChild() const
{
    QMdiSubWindow* sub = SubWindow();
    // A form that is not inside an MDI subwindow counts as active, so its actions work when it
    // stands alone.
    return sub == nullptr || (sub->mdiArea() != nullptr && sub->mdiArea()->activeSubWindow() == sub);
}

void TCustomListForm::UpdateActions()
{
    if (Action(QStringLiteral("MaintNew")) == nullptr || m_query == nullptr)
        return; // still being built
    const bool active = IsActiveChild();
    const bool selected = !m_grid->SelectedRowsInOrder().isEmpty();
    const auto enable = [this](const char* name, bool on) {
        if (QAction* a = Action(QString::fromLatin1(name)))
            a->setEnabled(on);
    };
    const auto url = [this](const char* name) {
        return App() != nullptr && !App()->GetURL(QString::fromLatin1(name)).isEmpty();
    };
    // All of these need the active window. Print alone stays available in the archive, where deals
    // can be looked at but not made, opened, deleted or imported.
    enable("MaintNew", active && !FInArchive);
    enable("MaintOpen", active && !FInArchive && selected);
    enable("MaintDelete", active && !FInArchive && selected);
    enable("MaintFeeCalc", active && !FInArchive && url("FeeCalcURL"));
    enable("actImport", active && !FInArchive);
    enable("actPrint", active && selected);
    // A link without an address in the settings is hidden, while fee calculation is only disabled.
    Action(QStringLiteral("MaintContactUs"))->setVisible(url("ContactURL"));
    Action(QStringLiteral("MaintStateLink"))->setVisible(url("StateLinkURL"));
    Action(QStringLiteral("MaintSupport"))->setVisible(url("SupportURL"));
    // Runs last, so what a screen sets for its own actions is not overwritten here.
    UpdateOwnActions();
}

void TCustomListForm::SetImport(TListImportSettings settings, TImportRoads roads)
{
    // Fixed settings are wrapped in a function that returns the same copy each time, so both
    // overloads share one way in.
    SetImport([settings] { return settings; }, std::move(roads));
}

void TCustomListForm::SetImport(TListImport::SettingsSource settings, TImportRoads roads)
{
    // Read before settings is moved into the import below, after which it can no longer be called.
    // The function must not be empty, since it is called at once.
    const bool tray = settings().useSystemTray;
    // Only roads the caller left empty are filled in. The defaults hold a pointer to this form, so
    // the import must not outlive it.
    if (!roads.setTimer)
        roads.setTimer = [this](bool on) { SetTimerOn(on); };
    if (!roads.openDeals)
        roads.openDeals = [this](const QStringList& controls) { OpenSelectedRecords(&controls); };
    m_import = std::make_unique<TListImport>(std::move(settings), std::move(roads));
    SetTimerOn(tray);
}

void TCustomListForm::SetTimerOn(bool on)
{
    on ? m_timer->start() : m_timer->stop();
}

void TCustomListForm::ImportTick()
{
    QAction* import = Action(QStringLiteral("actImport"));
    // The exchange is asked about only when this screen polls and an import is set up. The
    // action's state is passed along, and UpdateActions keeps it off in the archive and in a
    // window that is not active.
    if (PollsImport && m_import && m_import->ShouldPoll(import->isEnabled(), kyx::ExchangeOpen()))
        SendWindowMessage(this, WM_IMPORTDEALS);
}

void TCustomListForm::ExecuteImport()
{
    if (!m_import) {
        // Reached through the action or another sender of the message; the timer sends none while
        // no import is set up.
        MessageDlg(QStringLiteral("Deal import is not set up on this workstation."), mtWarning, TMsgDlgButtons{mbOK});
        return;
    }
    m_import->Execute();
}

bool TCustomListForm::event(QEvent* event)
{
    // From gives null for events that are not window messages; these and other messages go on to
    // the base class.
    if (TWindowMessage* message = TWindowMessage::From(event); message && message->Msg() == WM_IMPORTDEALS) {
        ExecuteImport();
        return true;
    }
    return TCustomChildForm::event(event);
}

void TCustomListForm::Activate()
{
    // Every list and maintenance screen shares the one filter: this screen's search is put back.
    UpdateSearch();
    // The window has just changed its active state, on which most of the actions depend.
    UpdateActions();
    TCustomChildForm::Activate();
}

void TCustomListForm::Deactivate()
{
    if (m_grid->hasFocus())
        m_grid->clearFocus();
    TCustomChildForm::Deactivate();
}

void TCustomListForm::closeEvent(QCloseEvent* event)
{
    // The layout is saved before the base class handles the close, while the grid and the open
    // query can still be read. It is therefore written even if the close is then refused.
    SetPrefs();
    TCustomChildForm::closeEvent(event);
    // A refused close leaves the list on screen, so its filter is switched off only once the close
    // was accepted.
    if (event->isAccepted() && m_query != nullptr)
        m_query->SetFiltered(false);
}
