#pragma once
// The base of the list screens: one query of transaction rows in a read-only multi-select grid whose columns
// come from the screen's section of "userprefs.ini" (written back on close), a switch between the current
// table and its archive, a "Starts with" search on one chosen column through the shared filter, a sort by
// column title, opening the selected rows in the entry screen, and the deal import (message $BBF6 in, the
// count of new deals to the main window as $BBF5).
//
// A descendant gives the query (SetListQuery), the table names, the key column, the ready-to-send test and
// what opening rows does, then calls InitList once its own controls exist.
#include "framework/gui/uCustomChildForm.h"
#include "screens/lists/rules/uListImport.h"
#include "screens/lists/rules/uListPrefs.h"
#include "screens/lists/rules/uListSource.h"
#include "screens/lists/uListGrid.h"

#include <QPointer>
#include <functional>
#include <memory>

class QAction;
class QComboBox;
class TdmDDV;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QMenu;
class QRadioButton;
class QTimer;
class QToolBar;
class QVBoxLayout;

namespace kyx::db
{
class DataSource;
class Query;
} // namespace kyx::db

class TCustomListForm : public TCustomChildForm
{
public:
    explicit TCustomListForm(QWidget* parent = nullptr);
    ~TCustomListForm() override;

    // ---- what the descendant gives
    // filterTarget: the shared data module whose quick filter the query's filter event reads; the screen's filter
    // is published there (nullptr: the query filters by its statement alone).
    void SetListQuery(kyx::db::Query& query, const QString& mainQueryText, TdmDDV* filterTarget);
    void SetMainQueryText(const QString& text) { m_source->Statement().SetMainQueryText(text); }
    void SetAltQueryText(const QString& text) { m_source->Statement().SetAltQueryText(text); }
    QString ActiveQueryText() const;
    // Reads the layout from "userprefs.ini" in dataRoot (empty: the program's data root) and opens the list;
    // the descendant calls it once at the end of its constructor. While that file has no section for the screen,
    // the layout shipped beside the program (programFolder; empty: the program's folder) is shown instead.
    void InitList(const QString& dataRoot = {}, const QString& programFolder = {});
    // The import roads and settings (the owner of the screen fills them; nothing is imported without).
    void SetImport(TListImportSettings settings, TImportRoads roads);
    // The settings are read at every import, so that a change in Options needs no reopening of the screen.
    void SetImport(TListImport::SettingsSource settings, TImportRoads roads);

    // ---- the list
    TListGrid* Grid() const { return m_grid; }
    kyx::db::Query* ListQuery() const { return m_query; }
    TListSource& Source() { return *m_source; }
    bool InArchive() const { return FInArchive; }
    QString ControlFldName;
    // The section name in "userprefs.ini" (the screen's object name).
    QString PrefsSection() const { return objectName(); }
    QString PrefsFile() const { return m_prefsFile; }
    QString ShippedPrefsFile() const { return m_shippedFile; }

    // Rebuilds the statement from the active text and the sort.
    void ResetQuery();
    void SortOn(const QString& fieldName);
    void RemoveSort();
    void UpdateSearch();
    void SetMyFilterFieldName(const QString& name);
    QString MyFilterFieldName() const { return fMyFilterFieldName; }
    void GetPrefs();
    // Writes the layout to the data root's file unless unchanged (also when it is the shipped layout unchanged);
    // true when written.
    bool SetPrefs();
    // The layout as the grid shows it now (column order, widths, titles, sort).
    TListLayout CurrentLayout() const;
    void PopulateErrors();
    // The key of every selected row in selection order (each once); clears the selection.
    virtual void GetSelectedConrols(QStringList& list);
    // The selected rows' keys with "=TRUE" (ready to send) or "=FALSE"; opens them through the descendant.
    void MaintOpenExecute();
    void MaintNewExecute();
    // Handler of "import deals now".
    void ExecuteImport();
    bool ImportingDeals() const { return m_import && m_import->Importing(); }
    // Enables the actions for the current state (selection, view, active child).
    void UpdateActions();
    // The screen is the main window's active child (or stands alone).
    bool IsActiveChild() const;

    // ---- actions and controls by their names
    QAction* Action(const QString& name) const;
    QLineEdit* edtGenericFilterTerm() const { return m_search; }
    QComboBox* cbSearchFields() const { return m_searchFields; }
    QRadioButton* ViewButton(int index) const;
    QTimer* tmImport() const { return m_timer; }
    QListWidget* lbErrors() const { return m_errors; }
    QToolBar* tlbTop() const { return m_toolBar; }

protected:
    virtual void DoPostImports() {}
    virtual QString CurrentDB() const { return {}; }
    virtual QString ArchiveDB() const { return {}; }
    virtual void ViewCurrent();
    virtual void ViewArchive();
    // nullptr: a new transaction.
    virtual void OpenSelectedRecords(const QStringList* ctrlList) { Q_UNUSED(ctrlList) }
    virtual void UpdateQuerySQL(const QString& fromName, const QString& toName);
    virtual bool IsItemReadyToSend(kyx::db::Dataset& row) { Q_UNUSED(row) return true; }
    virtual void MaintDeleteExecute();
    virtual void AfterOpen() {}
    // Extra conditions of the descendant's actions.
    virtual void UpdateOwnActions() {}
    // Whether a column is hidden from the grid and the search (the messenger fee columns for companies
    // other than tag agents).
    virtual bool HiddenColumn(const QString& fieldName) const;
    // The row's text colour (none by default).
    virtual std::optional<QColor> RowColour(kyx::db::Dataset& row) { Q_UNUSED(row) return std::nullopt; }
    // Before the grid reads rows and their colours (see TListGridModel::SetBeforeReading).
    virtual void BeforeReadingRows() {}

    // Adds a tool button before the separator, Exit and Links.
    QAction* AddAction(const QString& name, const QString& caption, const QString& hint,
                       const QKeySequence& shortcut = {});
    void AddToolAction(QAction* action);
    QVBoxLayout* NavLayout() const { return m_navLayout; }
    QGroupBox* ViewGroup() const { return m_viewGroup; }
    void SetViewChecked(int index);
    // The program's application object; nullptr for a screen made outside the program.
    TCustomKYXApplication* App() const { return KyxCore().Application(); }

    void Activate() override;
    void Deactivate() override;
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;

    bool FInArchive = false;
    bool GridShowAll = false;
    // The import timer's tick starts an import (the registration list leaves that to the other roads).
    bool PollsImport = true;

private:
    void BuildControls();
    void BuildActions();
    void BuildLinksMenu();
    void BuildToolBarActions();
    void ConnectActions();
    void BuildNav();
    void ApplyLayout(const TListLayout& layout);
    void PublishFilter(TdmDDV& target, kyx::db::Field* field, const QString& text);
    void ImportTick();
    void SetTimerOn(bool on);
    void ReadGridShowAll();
    void OpenURL(const QString& name);
    void ChangeRows(const std::function<void()>& change);

    kyx::db::Query* m_query = nullptr;
    kyx::db::DataSource* m_querySource;
    std::unique_ptr<TListSource> m_source;
    std::unique_ptr<TListPrefs> m_prefs;
    std::unique_ptr<TListPrefs> m_shipped; // read only: the clerk's changes go to the data root
    bool m_showsShipped = false;
    std::unique_ptr<TListImport> m_import;
    TListLayout m_layout;
    QStringList SearchFldList;
    QString m_prefsFile;
    QString m_shippedFile;
    QString fMyFilterFieldName;
    kyx::db::Field* m_published = nullptr;

    TListGrid* m_grid;
    QToolBar* m_toolBar;
    QAction* m_toolSeparator = nullptr;
    QLineEdit* m_search;
    QComboBox* m_searchFields;
    QGroupBox* m_viewGroup;
    QRadioButton* m_viewButtons[2];
    QListWidget* m_errors;
    QTimer* m_timer;
    QMenu* m_linksMenu;
    QVBoxLayout* m_navLayout;
};
