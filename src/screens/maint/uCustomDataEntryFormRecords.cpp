// The maintenance screens' base: the record actions, the requery with its sort, the search and the column
// preferences.
#include "screens/maint/uCustomDataEntryForm.h"

#include "Lib/ddv/uDMDDV.h"
#include "Lib/validation/CDVEngine.h"
#include "framework/cCustomKyxAppl.h"
#include "framework/gui/cKyxGrid.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/SqlTranslator.h"
#include "platform/ui/DialogService.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QToolButton>

#include <exception>

namespace
{
// A refusal the data module has already explained passes silently; anything else is shown.
void ShowFailure(const std::exception& e)
{
    if (dynamic_cast<const EDDVAbort*>(&e) == nullptr)
        MessageDlg(QString::fromUtf8(e.what()), mtError, mbOK);
}

// A text column is ordered by its text without regard to case, as the tables' name indexes hold it: SQLite then
// reads the list a page at a time from the index, where an order by the stored text alone has it sort every row
// of the table for each page (seconds of sorting for a clerk's click on a large owner list). Names that differ
// only in case follow in the order of their stored text. Any other column orders by itself.
QStringList SortTerms(const kyx::db::Query& query, const QString& column)
{
    const kyx::db::Field* field = query.FindField(column);
    if (field == nullptr || !kyx::db::IsTextType(field->DataType()))
        return {};
    const QString quoted = kyx::db::QuoteIdent(column);
    return {quoted + QStringLiteral(" COLLATE NOCASE"), quoted}; // the server engine writes its own collation
}
} // namespace

// ---- enabling -------------------------------------------------------------------------------------------------

void TCustomDataEntryForm::UpdateActions()
{
    TMaintActionState state;
    kyx::db::Dataset* edited = EditDataSet();
    state.engineOnPickList = m_engine != nullptr && m_query != nullptr && edited == m_query;
    state.editing = Editing();
    state.valid = m_engine == nullptr || m_engine->Valid();
    state.hasCurrentRow = m_query != nullptr && m_query->Active() && !m_query->IsEmpty();
    const int current = gridPickList->DatasetModel()->CurrentRow();
    state.currentSelected = current >= 0 && gridPickList->SelectedRows().contains(current);
    const TMaintEnabled enabled = MaintEnabling(state);
    MaintNew->setEnabled(enabled.newRecord);
    MaintSave->setEnabled(enabled.save);
    MaintCancel->setEnabled(enabled.cancel);
    MaintDelete->setEnabled(enabled.remove);
}

void TCustomDataEntryForm::DoValidation(TCDV* engine)
{
    TCustomChildForm::DoValidation(engine);
    UpdateActions();
}

// ---- record actions -------------------------------------------------------------------------------------------

void TCustomDataEntryForm::MaintNewExecute()
{
    kyx::db::Dataset* ds = EditDataSet();
    if (ds == nullptr || (m_engine != nullptr && !m_engine->Valid()))
        return;
    CheckDBBrowseMode(*ds);
    if (Editing())
        return; // the pending row could not be stored
    try {
        const QScopedValueRollback<bool> synch(m_ddv.SynchTableToQuery, false);
        pnlEntry->show();
        if (FocusMe != nullptr) {
            TKyxFormCore::FocusRecursively(FocusMe);
            FocusMe->setFocus();
        }
        ds->Append();
    } catch (const std::exception& e) {
        ShowFailure(e);
    }
    gridPickList->clearSelection();
    UpdateActions();
}

void TCustomDataEntryForm::MaintSaveExecute()
{
    kyx::db::Dataset* ds = EditDataSet();
    if (ds == nullptr)
        return;
    LastEditedID = CurrentID();
    if (Editing()) {
        // A row that cannot be stored stays in the edit area, as the clerk typed it.
        try {
            ds->Post();
        } catch (const std::exception& e) {
            ShowFailure(e);
            UpdateActions();
            return;
        }
    }
    // The key is read again after the post: a new row's id is drawn when it is stored.
    LastEditedID = CurrentID();
    ResetQuery();
    UpdateSearch();
}

void TCustomDataEntryForm::MaintCancelExecute()
{
    kyx::db::Dataset* ds = EditDataSet();
    if (ds == nullptr)
        return;
    if (Editing())
        ds->Cancel();
    LastEditedID = CurrentID();
    if (m_engine != nullptr)
        m_engine->RecordValidations(false);
    UpdateSearch();
    UpdateActions();
}

void TCustomDataEntryForm::MaintDeleteExecute()
{
    if (EditDataSet() == nullptr)
        return;
    CheckDBBrowseMode(*EditDataSet());
    if (Editing())
        return;
    LastEditedID = CurrentID();
    const QStringList ids = SelectedIDs();
    if (ids.isEmpty() || !AskDelete())
        return;
    DeleteRows(ids);
}

bool TCustomDataEntryForm::AskDelete()
{
    return MessageDlg(MaintDeleteQuestion(windowTitle()), mtWarning, mbYesNo) == mrYes;
}

QStringList TCustomDataEntryForm::SelectedIDs() const
{
    QStringList ids;
    TKyxDatasetModel* model = gridPickList->DatasetModel();
    const int current = model->CurrentRow();
    QList<int> rows = gridPickList->MultiSelect() ? gridPickList->SelectedRows() : QList<int>{};
    if (rows.isEmpty() && current >= 0)
        rows << current;
    for (int row : rows) {
        model->MoveTo(row);
        ids << CurrentID();
    }
    if (current >= 0)
        model->MoveTo(current);
    ids.removeAll(QString());
    return ids;
}

void TCustomDataEntryForm::DeleteRows(const QStringList& ids)
{
    try {
        for (const QString& id : ids) {
            if (m_query->Locate(m_idFieldName, id))
                m_query->Delete();
        }
    } catch (const std::exception& e) {
        ShowFailure(e);
    }
    gridPickList->clearSelection();
    if (m_engine != nullptr)
        m_engine->RecordValidations(true);
    UpdateActions();
}

// ---- requery and sort -----------------------------------------------------------------------------------------

void TCustomDataEntryForm::ResetQuery()
{
    if (m_engine == nullptr || m_query == nullptr || !m_ddv.SynchTableToQuery)
        return;
    if (LastEditedID.isEmpty())
        LastEditedID = CurrentID();
    if (EditDataSet() != nullptr)
        CheckDBBrowseMode(*EditDataSet());
    ReopenPickList();
    LocateLastEdited();
    UpdateActions();
}

// The grid reads its rows once, after the list is reopened, sorted, its columns chosen and filtered again.
void TCustomDataEntryForm::ReopenPickList()
{
    const TKyxDatasetModel::Hold hold(*gridPickList->DatasetModel());
    const bool filtered = m_query->Filtered();
    if (filtered)
        m_query->SetFiltered(false);
    // The controls stay enabled: a list reopened while they are disabled would leave the grid holding the
    // fields of the closed one.
    try {
        // The column's type is read before a change of statement closes the list.
        const QStringList terms = SortTerms(*m_query, m_sort.Column());
        const QString text = ActiveQueryText();
        if (!text.isEmpty() && text != m_query->SQL())
            m_query->SetSQL(text);
        // The sort column was matched against the list's own fields when it was chosen; the query quotes it.
        if (m_sort.Column() != m_query->OrderColumn() || m_sort.Descending() != m_query->OrderDescending())
            m_query->SetOrderBy(m_sort.Column(), m_sort.Descending(), terms);
        m_query->Active() ? m_query->Refresh() : m_query->Open();
    } catch (const std::exception& e) {
        ShowFailure(e);
    }
    ApplyColumns();
    SetMyFilterFieldName(m_filterFieldName);
    if (filtered && m_query->Active())
        m_query->SetFiltered(true);
}

void TCustomDataEntryForm::LocateLastEdited()
{
    if (!LastEditedID.isEmpty() && m_query->Active() && CurrentID() != LastEditedID &&
        m_query->FindField(m_idFieldName) != nullptr) {
        try {
            m_query->Locate(m_idFieldName, LastEditedID);
        } catch (const std::exception&) {
            // A key that no longer reads as the key field's type: the list stays where it is.
        }
    }
    const int current = gridPickList->DatasetModel()->CurrentRow();
    gridPickList->clearSelection();
    if (current >= 0)
        gridPickList->selectRow(current);
}

void TCustomDataEntryForm::SortOn(const QString& fieldName)
{
    if (m_query == nullptr)
        return;
    const QString field = MatchFieldName(m_query->GetFieldNames(), fieldName);
    if (field.isEmpty())
        return;
    m_sort.SortOn(field);
    ResetQuery();
}

void TCustomDataEntryForm::UserSort(const QString& sortString)
{
    LastEditedID = CurrentID();
    SortOn(SortFieldOfTitle(sortString));
}

// ---- search ---------------------------------------------------------------------------------------------------

void TCustomDataEntryForm::UpdateSearch()
{
    if (m_query == nullptr || !m_query->Active() || !MaintSearchAllowed(Editing()))
        return;
    const int item = cbSearchFields->currentIndex();
    if (item >= 0 && item < m_searchFields.size())
        SetMyFilterFieldName(m_searchFields.at(item));
    const QString text = edtGenericFilterTerm->text();
    m_ddv.GenericFilterText = text;
    try {
        // Turned off and on again, so that a changed text filters the rows anew; the grid reads them once.
        const TKyxDatasetModel::Hold hold(*gridPickList->DatasetModel());
        m_query->SetFiltered(false);
        if (!text.trimmed().isEmpty() && m_ddv.GenericFilterField() != nullptr)
            m_query->SetFiltered(true);
    } catch (const std::exception& e) {
        ShowFailure(e);
    }
    UpdateActions();
}

bool TCustomDataEntryForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == edtGenericFilterTerm && event->type() == QEvent::MouseButtonPress && !m_searchFields.isEmpty())
        cbSearchFields->setEnabled(true);
    if (watched == gridPickList && event->type() == QEvent::FocusIn)
        cbSearchFields->setEnabled(false);
    if (watched == gridPickList && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete && MaintDelete->isEnabled()) {
        MaintDeleteExecute();
        return true;
    }
    return TCustomChildForm::eventFilter(watched, event);
}

// ---- column preferences ---------------------------------------------------------------------------------------

void TCustomDataEntryForm::ReadPrefs()
{
    const QString file = m_prefsFile;
    if (file.isEmpty() || FormName().isEmpty())
        return;
    m_prefs = std::make_unique<TMaintPrefs>(file, FormName());
    QList<TMaintColumn> columns = m_prefs->ReadColumns();
    // Until the clerk arranged the columns, the layout shipped beside the program applies.
    if (columns.isEmpty() && App() != nullptr)
        columns = TMaintPrefs(QDir(App()->AppPath()).filePath(QStringLiteral("userprefs.ini")), FormName())
                      .ReadColumns();
    if (m_query != nullptr && m_query->Active()) {
        const QStringList unknown = UnknownMaintFields(columns, m_query->GetFieldNames());
        if (!unknown.isEmpty()) {
            MessageDlg(QStringLiteral("The column preferences of %1 in %2 name fields the list does not have: %3. "
                                      "Those columns are left out.")
                           .arg(windowTitle(), file, unknown.join(QStringLiteral(", "))),
                       mtWarning, mbOK);
            columns.erase(std::remove_if(columns.begin(), columns.end(),
                                         [&](const TMaintColumn& c) { return unknown.contains(c.field); }),
                          columns.end());
        }
    }
    m_columns = columns;
    m_searchFields.clear();
    cbSearchFields->clear();
    for (const TMaintColumn& column : m_columns) {
        m_searchFields << column.field;
        cbSearchFields->addItem(column.title.isEmpty() ? column.field : column.title);
        if (column.field.compare(m_filterFieldName, Qt::CaseInsensitive) == 0)
            cbSearchFields->setCurrentIndex(int(m_searchFields.size()) - 1);
    }
    const int hidden = m_prefs->ReadAreaHidden();
    btnSavePreferences->setChecked(hidden == 0 || hidden == 1);
    btnEditAreaHidden->setChecked(hidden == 1);
}

void TCustomDataEntryForm::WritePrefs()
{
    if (m_prefs == nullptr)
        return;
    try {
        m_prefs->WriteColumns(CurrentColumns(), Switches.gridShowAll);
        m_prefs->WriteAreaHidden(btnSavePreferences->isChecked() ? int(btnEditAreaHidden->isChecked())
                                                                 : kAreaHiddenNone);
    } catch (const std::exception& e) {
        ShowFailure(e);
    }
}

// The fields of the preferences are the grid's columns, with their titles; the others are not shown.
void TCustomDataEntryForm::ApplyColumns()
{
    if (m_query == nullptr || !m_query->Active())
        return;
    if (Switches.gridShowAll) {
        gridPickList->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
        gridPickList->setSelectionBehavior(QAbstractItemView::SelectItems);
    } else if (!m_columns.isEmpty()) {
        for (kyx::db::Field* field : m_query->FieldList()) {
            const auto it = std::find_if(m_columns.begin(), m_columns.end(), [&](const TMaintColumn& c) {
                return c.field.compare(field->FieldName(), Qt::CaseInsensitive) == 0;
            });
            field->SetVisible(it != m_columns.end());
            if (it != m_columns.end() && !it->title.isEmpty())
                field->SetDisplayLabel(it->title);
        }
    }
    gridPickList->DatasetModel()->Reload();
    ApplyColumnOrder();
}

void TCustomDataEntryForm::ApplyColumnOrder()
{
    if (m_columns.isEmpty() || Switches.gridShowAll)
        return;
    TKyxDatasetModel* model = gridPickList->DatasetModel();
    QHeaderView* header = gridPickList->horizontalHeader();
    int visual = 0;
    for (const TMaintColumn& column : m_columns) {
        for (int logical = 0; logical < model->columnCount(); ++logical) {
            const kyx::db::Field* field = model->FieldAt(logical);
            if (field == nullptr || field->FieldName().compare(column.field, Qt::CaseInsensitive) != 0)
                continue;
            header->moveSection(header->visualIndex(logical), visual++);
            header->resizeSection(logical, column.width);
        }
    }
}

QList<TMaintColumn> TCustomDataEntryForm::CurrentColumns() const
{
    QList<TMaintColumn> columns;
    TKyxDatasetModel* model = gridPickList->DatasetModel();
    const QHeaderView* header = gridPickList->horizontalHeader();
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        const kyx::db::Field* field = model->FieldAt(logical);
        if (field == nullptr || header->isSectionHidden(logical))
            continue;
        const auto known = std::find_if(m_columns.begin(), m_columns.end(), [&](const TMaintColumn& c) {
            return c.field.compare(field->FieldName(), Qt::CaseInsensitive) == 0;
        });
        TMaintColumn column;
        column.field = known != m_columns.end() ? known->field : field->FieldName();
        column.width = std::max(header->sectionSize(logical), kMaintMinColumnWidth);
        column.title = known != m_columns.end() ? known->title : field->DisplayLabel();
        columns << column;
    }
    return columns;
}
