/*
 * Runs a pick-list query and shows its rows in a grid, running it again whenever the filter text,
 * the favourites box or the sort changes. The setters and SetMaintType only prepare the statement,
 * database and ini section; DoBeforeExecute of the dialog object then fills the filter and calls
 * OpenMaintSQL, the one place that opens the query. Columns depend on the fields of an open
 * result, so they are loaded after the first opening and kept while the clerk types. The query,
 * its data source and the grid model stay linked until the form's destructor separates them.
 */
#include "screens/entry/udlgMaintSelection.h"

#include "framework/cCustomKyxAppl.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/Session.h"
#include "platform/ini/IniFile.h"
#include "screens/lists/uListGrid.h"

#include <QCheckBox>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using kyx::db::Query;
using kyx::db::Session;

// The order matters: the query step sets a row colour on the grid, and the connect step uses all
// the controls, so both need the controls built first.
TdlgMaintSelectionForm::TdlgMaintSelectionForm(QWidget* parent, Session* session, const QString& dataRoot)
    : TCustomDialogForm(parent), m_session(session)
{
    setObjectName(QStringLiteral("dlgMaintSelectionForm"));
    FindPrefsFiles(dataRoot);
    m_dataBase = Session::dbData;
    BuildSelectionControls();
    LaySelectionControls();
    OpenSelectionQuery();
    ConnectSelectionControls();
}

// An explicit data root wins over the application's ExePath. With neither, m_prefsFile stays empty
// and LoadColumns treats it as a file without lines.
void TdlgMaintSelectionForm::FindPrefsFiles(const QString& dataRoot)
{
    TCustomKYXApplication* const app = KyxCore().Application();
    const QString root = !dataRoot.isEmpty() ? dataRoot : app != nullptr ? app->ExePath() : QString();
    if (!root.isEmpty())
        m_prefsFile = QDir(root).filePath(QStringLiteral("userprefs.ini"));
    // The sections the program ships stand in for those the data root's file lacks, as on the list screens.
    if (app != nullptr && !app->AppPath().isEmpty())
        m_shippedFile = QDir(app->AppPath()).filePath(QStringLiteral("userprefs.ini"));
}

void TdlgMaintSelectionForm::BuildSelectionControls()
{
    lblFilter = new QLabel(QStringLiteral("Filter:"), this);
    edtFilter = new QLineEdit(this);
    edtFilter->setObjectName(QStringLiteral("edtFilter"));
    lblFilter->setBuddy(edtFilter);
    btnOk = new QPushButton(QStringLiteral("Ok"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    chkFavorites = new QCheckBox(QStringLiteral("Show favorites on top"), this);
    chkFavorites->setObjectName(QStringLiteral("chkFavorites"));
    // Checked although hidden, so favourites come first as soon as a preset offers them. Until
    // then m_favouritesOffered keeps the checked box from affecting the statement.
    chkFavorites->setChecked(true);
    chkFavorites->setVisible(false);
    gridPickList = new TListGrid(this);
    gridPickList->setObjectName(QStringLiteral("gridPickList"));
    gridPickList->setSelectionMode(QAbstractItemView::SingleSelection);
    gridPickList->setSelectionBehavior(QAbstractItemView::SelectRows);
}

void TdlgMaintSelectionForm::LaySelectionControls()
{
    auto* top = new QHBoxLayout;
    top->addWidget(lblFilter);
    top->addWidget(edtFilter, 1);
    top->addWidget(chkFavorites);
    top->addWidget(btnOk);
    top->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(gridPickList, 1);
    resize(760, 420);
}

void TdlgMaintSelectionForm::OpenSelectionQuery()
{
    m_query = std::make_unique<Query>(m_session, m_dataBase);
    m_query->SetName(QStringLiteral("qryMaintSel"));
    m_source = new kyx::db::DataSource(this);
    m_source->SetDataSet(m_query.get());
    // Called for a row of whichever statement is open. Not every result need have a "Favorite"
    // field, so a missing one means no special colour, just like a false one.
    gridPickList->GridModel()->SetRowColour([](kyx::db::Dataset& row) -> std::optional<QColor> {
        const kyx::db::Field* favourite = row.FindField(QStringLiteral("Favorite"));
        if (favourite != nullptr && favourite->AsBoolean())
            return QColor(Qt::darkGreen);
        return std::nullopt;
    });
}

void TdlgMaintSelectionForm::ConnectSelectionControls()
{
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(edtFilter, &QLineEdit::textChanged, this, [this] { OpenMaintSQL(); });
    // clicked comes from the user only, unlike toggled, so setting the box in code does not run
    // the query. While the query is closed the new state just waits for OpenMaintSQL to read it.
    connect(chkFavorites, &QCheckBox::clicked, this, [this] {
        if (m_query->Active())
            OpenMaintSQL();
    });
    connect(gridPickList, &TListGrid::sortRequested, this, &TdlgMaintSelectionForm::SortBy);
    connect(gridPickList, &TListGrid::openRequested, this, &QDialog::accept);
    edtFilter->installEventFilter(this);
}

// The member m_query is destroyed before the QWidget base deletes the child grid and data source.
// Detaching the model and closing the query first keeps the grid from reaching a dataset that is
// gone.
TdlgMaintSelectionForm::~TdlgMaintSelectionForm()
{
    gridPickList->GridModel()->SetDataSource(nullptr);
    m_query->Close();
}

void TdlgMaintSelectionForm::SetMaintType(TMaintType type)
{
    // Setting the same type again must not overwrite values that the single setters changed since.
    // As the form starts with mtNone, passing mtNone at first does nothing either.
    if (type == FMaintType)
        return;
    FMaintType = type;
    const TMaintPreset preset = MaintPreset(type);
    // An empty text in the preset means "keep what is there": a preset without a database, for
    // example, leaves m_dataBase at dbData or at the name given to SetDataBase. The spare column
    // and the favourites flag have no such empty state and are always taken over.
    if (!preset.caption.isEmpty())
        setWindowTitle(preset.caption);
    if (!preset.sql.isEmpty())
        m_statement.BaseSQL = preset.sql;
    if (!preset.sortField.isEmpty())
        m_statement.SortField = preset.sortField;
    if (!preset.database.isEmpty())
        m_dataBase = preset.database;
    if (!preset.section.isEmpty())
        FINISectionName = preset.section;
    m_spareColumn = preset.spareWidthColumn;
    m_favouritesOffered = preset.favourites;
    chkFavorites->setVisible(preset.favourites);
    LoadColumns();
}

// Field names in result order. They describe the open result, so callers test Active() or have
// just opened the query.
QStringList TdlgMaintSelectionForm::ResultColumns() const
{
    QStringList names;
    for (int i = 0; i < m_query->FieldCount(); ++i)
        names << m_query->Fields(i)->FieldName();
    return names;
}

// Takes all its input from the current state of the form, so callers change a setting first and
// then call this. The statement and database name must be settled before PrepareMaintQuery and
// Open.
void TdlgMaintSelectionForm::OpenMaintSQL()
{
    m_statement.FavouritesFirst = m_favouritesOffered && chkFavorites->isChecked();
    if (m_query->DatabaseName() != m_dataBase)
        m_query->SetDatabaseName(m_dataBase);
    PrepareMaintQuery(*m_query, m_statement, edtFilter->text());
    m_query->Open();
    // Done once, since the columns survive a new filter text. It has to follow Open, because
    // LoadColumns returns at once on a closed query.
    if (gridPickList->GridModel()->Columns().isEmpty())
        LoadColumns();
    gridPickList->GridModel()->Reload();
    // Selecting the first match lets the clerk type a few letters and press OK; an empty result
    // has no row to select.
    if (gridPickList->GridModel()->rowCount() > 0)
        gridPickList->selectRow(0);
}

void TdlgMaintSelectionForm::SortBy(const QString& field)
{
    // ResultColumns needs an open query, so a closed one is simply opened. Otherwise the
    // statement's own SortBy decides whether the query has to run again.
    if (!m_query->Active() || m_statement.SortBy(field, ResultColumns()))
        OpenMaintSQL();
    gridPickList->setFocus();
}

void TdlgMaintSelectionForm::LoadColumns()
{
    if (!m_query->Active())
        return; // the columns need the result's fields; they are loaded when the query opens
    const QStringList fields = ResultColumns();
    // Gives no lines when either the file or the section name is unknown, which leads on to the
    // next fallback.
    const auto section = [this](const QString& file) {
        return file.isEmpty() || FINISectionName.isEmpty() ? QStringList()
                                                           : kyx::IniFile(file).readSectionValues(FINISectionName);
    };
    QStringList lines = section(m_prefsFile);
    // The fallback is for the section as a whole: a single line in the data root's file is enough
    // for the shipped section to be ignored.
    if (lines.isEmpty())
        lines = section(m_shippedFile);
    QList<TPickColumn> picked = ParsePickColumns(lines, fields);
    if (picked.isEmpty()) // without a section (or none of its fields) every column shows
        for (const QString& field : fields)
            picked << TPickColumn{field, 64, field};
    QList<TListColumn> columns;
    for (const TPickColumn& c : picked)
        columns << TListColumn{c.field, c.width, c.title, true};
    gridPickList->GridModel()->SetDataSource(m_source);
    gridPickList->GridModel()->SetColumns(columns);
    const int charWidth = fontMetrics().averageCharWidth();
    // Widths scale with the font, where an average character of 6 pixels keeps the number as it
    // is, plus 8 pixels. Multiplying before dividing matters in integers: width 64 at 7 pixels
    // gives 448 / 6 = 74, plus 8 is 82, while 7 / 6 taken first would be 1 and lose the scaling.
    for (int i = 0; i < columns.size(); ++i)
        gridPickList->setColumnWidth(i, columns.at(i).width * charWidth / 6 + 8);
    // -1 stands for no spare column, and a section may list fewer columns than the preset expects;
    // both leave the widths from the loop. Otherwise this column gives up its width and fills the
    // remaining room.
    if (m_spareColumn >= 0 && m_spareColumn < columns.size())
        gridPickList->horizontalHeader()->setSectionResizeMode(m_spareColumn, QHeaderView::Stretch);
}

bool TdlgMaintSelectionForm::eventFilter(QObject* watched, QEvent* event)
{
    // Up and Down move the grid while the clerk types in the filter.
    if (watched == edtFilter && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // On a closed or empty result there is no row to go to, so the key goes on to the normal
        // handling.
        if ((key == Qt::Key_Up || key == Qt::Key_Down) && m_query->Active() && !m_query->IsEmpty()) {
            const int rows = gridPickList->GridModel()->rowCount();
            int row = gridPickList->currentIndex().isValid() ? gridPickList->currentIndex().row() : 0;
            row = key == Qt::Key_Up ? qMax(0, row - 1) : row + 1;
            // The model loads rows in portions. With 50 rows loaded and row 49 current, Down asks
            // for row 50: if more rows can be fetched it exists afterwards, if not the qMin below
            // brings it back to 49.
            if (row >= rows && gridPickList->GridModel()->canFetchMore({}))
                gridPickList->GridModel()->fetchMore({});
            row = qMin(row, gridPickList->GridModel()->rowCount() - 1);
            gridPickList->selectRow(row);
            // Consumes the key, so the edit does not act on it as well and the focus stays in the
            // filter.
            return true;
        }
    }
    return TCustomDialogForm::eventFilter(watched, event);
}

// ---- the dialog object -----------------------------------------------------------------------------------------------

TMaintSelectDialog::TMaintSelectDialog(QObject* parent, Session* session, const QString& dataRoot)
    : TCustomDialog(parent), m_session(session), m_dataRoot(dataRoot)
{
}

TCustomDialogForm* TMaintSelectDialog::CreateDialogForm()
{
    return new TdlgMaintSelectionForm(nullptr, m_session, m_dataRoot);
}

// A type's preset may also set the title, so call this after SetMaintenanceType or the caption can
// be replaced.
void TMaintSelectDialog::SetCaption(const QString& caption)
{
    Form()->setWindowTitle(caption);
}

void TMaintSelectDialog::DoBeforeExecute()
{
    TdlgMaintSelectionForm* form = Form();
    if (!form->CurVal().isEmpty()) {
        // Without the blocker setText would emit textChanged and open the query here, and then a
        // second time at the end of this method.
        const QSignalBlocker quiet(form->edtFilter);
        form->edtFilter->setText(form->CurVal());
    }
    // The text is selected so that typing replaces the old value instead of adding to it.
    form->edtFilter->selectAll();
    form->edtFilter->setFocus();
    form->OpenMaintSQL();
}
