#pragma once
// The base of the table-maintenance screens: a read-only pick list of the table's rows (several selectable,
// sorted by a click on a column title), an edit area below it for the descendant's controls, a search box with
// its field choice on the navigation panel, and the tool bar New, Save, Cancel, Delete, Exit and Links. The
// screen edits one query through the validation engine bound to it; the query's own events store, number and
// default its rows.
//
// A descendant, from its constructor: InitializeDataSet (engine and query), SetMainQueryText,
// SetMyFilterFieldName, its caption (the delete question takes its first word), its object name (the section
// of "userprefs.ini" and the validation profile "INIT <name>", cut to 20 characters) and its controls in
// EntryLayout(); optionally FocusMe, ConfirmDeletion, AllowDDVErrs and ProfileName. The pick list is read and
// the column preferences applied when the screen is made.
#include "framework/gui/uCustomChildForm.h"
#include "screens/maint/rules/MaintPrefs.h"
#include "screens/maint/rules/MaintRules.h"

#include <QKeySequence>
#include <QPointer>
#include <initializer_list>
#include <memory>

class QAction;
class QComboBox;
class QLineEdit;
class QListWidget;
class QMenu;
class QToolBar;
class QToolButton;
class QVBoxLayout;
class TCDV;
class TKyxDBGrid;
class TdmDDV;
namespace kyx::db
{
class Dataset;
class DataSource;
class Query;
} // namespace kyx::db

class TCustomDataEntryForm : public TCustomChildForm
{
public:
    // The data module owns the quick filter the search box drives.
    explicit TCustomDataEntryForm(TdmDDV& ddv, QWidget* parent = nullptr);
    ~TCustomDataEntryForm() override;

    // ---- what the descendant gives
    // The engine edits the query (switched on); the pick list and the edit area show it (or the edit area the
    // given dataset); the query is opened.
    void InitializeDataSet(TCDV* engine, kyx::db::Query* query, kyx::db::Dataset* editDataSet = nullptr);
    void SetMainQueryText(const QString& text) { m_mainQueryText = text; }
    QString MainQueryText() const { return m_mainQueryText; }
    void SetAltQueryText(const QString& text) { m_altQueryText = text; }
    QString AltQueryText() const { return m_altQueryText; }
    void SetIDFieldName(const QString& name) { m_idFieldName = name; }
    QString IDFieldName() const { return m_idFieldName; }
    // The field the search box searches (the data module's quick-filter field).
    void SetMyFilterFieldName(const QString& name);
    QString MyFilterFieldName() const { return m_filterFieldName; }
    // The body of the edit area, where the descendant puts its controls.
    QVBoxLayout* EntryLayout() const { return m_entryLayout; }

    QPointer<QWidget> FocusMe;
    bool ConfirmDeletion = false;
    bool AllowDDVErrs = false;
    QString ProfileName;

    // ---- state
    TCDV* MaintDDV() const { return m_engine; }
    TdmDDV& Ddv() const { return m_ddv; }
    kyx::db::Query* PickList() const { return m_query; }
    kyx::db::Dataset* EditDataSet() const;
    kyx::db::DataSource* QuerySource() const { return m_querySource; }
    kyx::db::DataSource* EditSource() const { return m_editSource; }
    // The key of the edited row as text; empty without a row or without a key field.
    QString CurrentID() const;
    QString ActiveQueryText() const;
    bool Editing() const;
    const TMaintSort& Sort() const { return m_sort; }
    // The columns as the clerk arranged them (field, width, title), in the grid's order.
    QList<TMaintColumn> CurrentColumns() const;
    QStringList SearchFldList() const { return m_searchFields; }
    TProgrammerSwitches Switches;
    QString LastEditedID;

    // ---- operations
    // Reads the pick list again (with the sort) and returns to the row last edited.
    void ResetQuery();
    // A new column sorts ascending, the same again descending; a name that is no field of the list is ignored.
    void SortOn(const QString& fieldName);
    // The grid's sort string "<char><field>]...": sort, clear the selection, select the current row.
    void UserSort(const QString& sortString);
    void UpdateSearch();
    virtual void UpdateActions();
    // "userprefs.ini" of this workstation's data root; another file may be set before the screen is made.
    QString PrefsFile() const;
    void SetPrefsFile(const QString& fileName) { m_prefsFile = fileName; }

    // ---- actions
    void MaintNewExecute();
    void MaintSaveExecute();
    void MaintCancelExecute();
    virtual void MaintDeleteExecute();

    QAction *MaintNew, *MaintSave, *MaintCancel, *MaintDelete, *MaintExit, *MaintHelp, *MaintContactUs;
    QAction *MaintStateLink, *actLinks, *actSearch, *actToggleEditDisplay, *actErrors, *MaintFilterToggle;
    QAction *MaintToggleRecord, *MaintHide, *MaintShow, *MaintReport, *MaintFeeCalc;
    QMenu* mnuLinks;
    QToolBar* tlbTop;
    TKyxDBGrid* gridPickList;
    QWidget* pnlEntry;
    QListWidget* pnlErrors;
    QLineEdit* edtGenericFilterTerm;
    QComboBox* cbSearchFields;
    QToolButton *btnAlternateQuery, *btnEditAreaHidden, *btnSavePreferences;

    void AfterConstruction() override;
    // The engine validated the edited row: Save follows its validity.
    void DoValidation(TCDV* engine) override;

protected:
    // The program's application object; nullptr for a screen made outside the program.
    TCustomKYXApplication* App() const { return KyxCore().Application(); }
    // The rows the Delete action removes: every selected row's key (the current row's when none is selected).
    QStringList SelectedIDs() const;
    // Deletes the rows after the question has been answered Yes; then a record pass.
    void DeleteRows(const QStringList& ids);
    // Asks "Delete <caption word>?"; true for Yes.
    bool AskDelete();
    // Adds a tool button for an action before the spacer, Exit and Links (which stay at the far end).
    QToolButton* AddToolAction(QAction* action);
    void Activate() override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // An action the screen makes: the member that holds it, its name, caption, key and hint.
    struct MaintActionRow {
        QAction* TCustomDataEntryForm::*action;
        const char* name;
        QString caption;
        QKeySequence key;
        QString hint;
    };
    void BuildActions();
    void MakeMaintActions(std::initializer_list<MaintActionRow> rows);
    void BuildRecordActions();
    void BuildPanelActions();
    void ConnectActions();
    void BuildLayout();
    void BuildNavPanel();
    void BuildToolBar(QWidget* client);
    QWidget* BuildPickList(QWidget* client);
    void ReadPrefs();
    void WritePrefs();
    void ApplyColumns();
    void ApplyColumnOrder();
    void ReopenPickList();
    void LocateLastEdited();
    void OpenURL(const QString& name);
    bool ConfirmClose();
    QString FormName() const;

    TdmDDV& m_ddv;
    TCDV* m_engine = nullptr;
    kyx::db::Query* m_query = nullptr;
    kyx::db::DataSource* m_querySource;
    kyx::db::DataSource* m_editSource;
    QString m_mainQueryText, m_altQueryText, m_filterFieldName;
    QString m_idFieldName = QStringLiteral("ID");
    QString m_prefsFile = PrefsFile();
    QVBoxLayout* m_entryLayout = nullptr;
    TMaintSort m_sort;
    std::unique_ptr<TMaintPrefs> m_prefs;
    QList<TMaintColumn> m_columns;
    QStringList m_searchFields;
    bool m_shownOnce = false;
    bool m_closing = false;
};
