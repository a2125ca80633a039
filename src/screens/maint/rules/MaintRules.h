#pragma once
// The rules of the maintenance screens' tool bar, search, sort and questions, apart from any window.
#include <QList>
#include <QString>
#include <QStringList>

// The developer switches of "programmer.ini" (program folder), section CONFIG: a value beginning with T, Y, t or
// y switches one on. A missing file leaves them all off.
struct TProgrammerSwitches {
    bool ddvFeedback = false;
    bool alwaysCanSend = false;
    bool gridShowAll = false;
    bool validationList = false;
    static TProgrammerSwitches Read(const QString& programFolder);
};
bool IniSwitchOn(const QString& value);

// The pick list's sort: a new column sorts ascending, the same column again toggles descending.
class TMaintSort
{
public:
    void SortOn(const QString& column);
    QString Column() const { return m_column; }
    bool Descending() const { return m_descending; }
    // Column and " desc" or nothing; empty without a column or for "N/A".
    QString SortText() const;
    void Clear() { m_column.clear(), m_descending = false; }

private:
    QString m_column;
    bool m_descending = false;
};

// The column named by the grid's sort string "<char><field>]...": the text after the first character up to the
// first "]" (the rest when there is none).
QString SortFieldOfTitle(const QString& sortString);
// The list's own spelling of a field name (compared without regard to case); empty when the list has no such
// field, so a name from a file or a grid header never reaches the statement unless it is a column.
QString MatchFieldName(const QStringList& fieldNames, const QString& name);

// What the tool bar's enabling depends on.
struct TMaintActionState {
    bool engineOnPickList = false; // the validation engine is set and edits the pick list's dataset
    bool editing = false;          // the edited row is in edit or insert state
    bool valid = false;            // the engine reports the row valid
    bool hasCurrentRow = false;
    bool currentSelected = false; // the current row is among the grid's selected rows
};
struct TMaintEnabled {
    bool newRecord = false, save = false, cancel = false, remove = false;
    bool operator==(const TMaintEnabled&) const = default;
};
TMaintEnabled MaintEnabling(const TMaintActionState& state);
// The search never moves the pick list under a pending edit, valid or not: the edit is saved or cancelled first.
bool MaintSearchAllowed(bool editing);

// "Delete " + the caption up to its first blank + "?" ("Delete ?" for a caption without a blank).
QString MaintDeleteQuestion(const QString& caption);
inline const QString kMaintCloseQuestion =
    QStringLiteral("All required fields must be entered\r\nto be able to save this record\r\n\r\nClick YES to complete "
                   "required information\r\nClick IGNORE to lose changes.");

// ---- company maintenance
inline const QString kActiveCompanyRefusal = QStringLiteral("Cannot currently delete the active company.");
struct TCompanyRow {
    int id = 0;
    QString name;
};
// True when any of the rows is the active company (every selected row is checked, not only the current one).
bool RowsHoldActiveCompany(const QList<TCompanyRow>& rows, int activeCompanyId);
// The second question before companies are deleted: it names each company, since its data goes with it.
QString CompanyDeleteConfirmation(const QList<TCompanyRow>& rows);
