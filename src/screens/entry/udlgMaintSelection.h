#pragma once
// The pick list: one saved owner, lienholder, insurance company or other reference row chosen from a grid that
// narrows to the rows whose sort column starts with the text typed in the filter (see MaintSelectQuery.h).
// The arrow keys move the grid while the clerk types; a double click or Enter takes the row. The grid's columns
// come from the type's section of "userprefs.ini" in the data root (else of the one the program ships), which
// this dialog only reads.
#include "framework/gui/uCustomDialog.h"
#include "screens/rules/MaintSelectQuery.h"

#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TListGrid;
namespace kyx::db
{
class DataSource;
class Query;
class Session;
} // namespace kyx::db

class TdlgMaintSelectionForm : public TCustomDialogForm
{
public:
    // session: where the tables are; dataRoot: where "userprefs.ini" lies (empty: the program's data root).
    TdlgMaintSelectionForm(QWidget* parent, kyx::db::Session* session, const QString& dataRoot = {});
    ~TdlgMaintSelectionForm() override;

    // Applies the type's presets (nothing when the type does not change), then loads the columns.
    void SetMaintType(TMaintType type);
    TMaintType MaintType() const { return FMaintType; }
    void SetDataBase(const QString& name) { m_dataBase = name; }
    void SetSortFN(const QString& field) { m_statement.SortField = field; }
    void SetMainSQL(const QString& sql) { m_statement.BaseSQL = sql; }
    void SetINISectionName(const QString& section) { FINISectionName = section; }
    void SetCurVal(const QString& value) { FCurVal = value; }
    QString CurVal() const { return FCurVal; }
    const TMaintSelectQuery& Statement() const { return m_statement; }

    // Runs the statement for the filter text, sort and favourites as they are now.
    void OpenMaintSQL();
    // A click on the title of a field's column; a field the result lacks changes nothing.
    void SortBy(const QString& field);
    void LoadColumns();

    kyx::db::Query* qryMaintSel() const { return m_query.get(); }
    QLineEdit* edtFilter;
    QCheckBox* chkFavorites;
    TListGrid* gridPickList;
    QPushButton* btnOk;
    QPushButton* btnCancel;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FindPrefsFiles(const QString& dataRoot);
    void BuildSelectionControls();
    void LaySelectionControls();
    void OpenSelectionQuery();
    void ConnectSelectionControls();
    QStringList ResultColumns() const;

    QLabel* lblFilter = nullptr;

    TMaintType FMaintType = TMaintType::mtNone;
    TMaintSelectQuery m_statement;
    QString m_dataBase;
    QString FINISectionName;
    QString FCurVal;
    QString m_prefsFile;
    QString m_shippedFile; // the program's own userprefs.ini
    int m_spareColumn = -1;
    bool m_favouritesOffered = false;
    kyx::db::Session* m_session;
    std::unique_ptr<kyx::db::Query> m_query;
    kyx::db::DataSource* m_source;
};

class TMaintSelectDialog : public TCustomDialog
{
public:
    TMaintSelectDialog(QObject* parent, kyx::db::Session* session, const QString& dataRoot = {});

    void SetMaintenanceType(TMaintType type) { Form()->SetMaintType(type); }
    void SetCaption(const QString& caption);
    void SetMaintSQL(const QString& sql) { Form()->SetMainSQL(sql); }
    void SetSortFN(const QString& field) { Form()->SetSortFN(field); }
    void SetDataBase(const QString& name) { Form()->SetDataBase(name); }
    void SetINISection(const QString& section) { Form()->SetINISectionName(section); }
    void SetCurrentValue(const QString& value) { Form()->SetCurVal(value); }
    // Positioned on the chosen row after OK.
    kyx::db::Query* MaintQuery() { return Form()->qryMaintSel(); }
    TdlgMaintSelectionForm* Form() { return static_cast<TdlgMaintSelectionForm*>(DialogForm()); }

protected:
    TCustomDialogForm* CreateDialogForm() override;
    void DoBeforeExecute() override;

private:
    kyx::db::Session* m_session;
    QString m_dataRoot;
};
