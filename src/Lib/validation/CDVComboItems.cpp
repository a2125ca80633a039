/*
 * Keeps code/description lists filled from database queries, and a registry that finds them by
 * name. A list clears itself, runs its query through the registry's runner and pushes the result
 * to its attached combo boxes and radio groups; text lookups use hash indexes rebuilt on demand.
 * The registry reads the lines of a file early but turns them into lists at the first access,
 * which is why its methods go through Registered() before touching the entries. It owns the lists
 * it creates or takes over, including those whose name was already taken, and Clear() deletes them
 * all.
 */
#include "Lib/validation/CDVComboItems.h"

#include "Lib/validation/CDVCommaText.h"
#include "Lib/validation/CDVErrorLog.h"
#include "Lib/validation/CDVFiles.h"
#include "Lib/validation/CDVInterface.h"
#include "Lib/validation/CDVQueryRunner.h"

#include <QDir>

#include <utility>

// Linear search that ignores letter case and gives the first match, or -1: "B" in the codes "a",
// "b" gives 1.
int CDVIndexOfCode(const QStringList& codes, const QString& code)
{
    for (int i = 0; i < codes.size(); ++i) {
        if (codes.at(i).compare(code, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// ---------------------------------------------------------------------------------------------
// One list

TCDVComboItem::TCDVComboItem(TCDVComboItemList* owner, const TQueryParams& params)
    : QObject(owner), m_owner(owner), m_params(params)
{
}

bool TCDVComboItem::SetSQL(const QString& sql, QString* error)
{
    // An unchanged statement returns true without running the query, so true here does not tell
    // whether the last load succeeded. LoadFromQuery forces a new run.
    if (sql == m_params.SQL)
        return true;
    m_params.SQL = sql;
    return LoadFromQuery(error);
}

bool TCDVComboItem::SetParameter(const QString& parameter, QString* error)
{
    if (parameter == m_params.Parameter)
        return true;
    m_params.Parameter = parameter;
    return LoadFromQuery(error);
}

bool TCDVComboItem::SetQueryParams(const TQueryParams& params, QString* error)
{
    // Unlike the single setters, this reloads even when nothing differs. The new parameters stay
    // in place when the load fails.
    m_params = params;
    return LoadFromQuery(error);
}

bool TCDVComboItem::LoadFromQuery(QString* error)
{
    // The old entries go before the query runs, so a missing runner leaves an empty list and not
    // outdated entries.
    m_codes.clear();
    m_descs.clear();
    m_indexed = false;
    QString message;
    bool ok = false;
    ICDVQueryRunner* runner = m_owner ? m_owner->QueryRunner() : nullptr;
    if (!runner) {
        message = QStringLiteral("No database connection for list %1").arg(m_params.QueryName);
    } else {
        // The parameter is set only on a query that has exactly one.
        QStringList values;
        if (!m_params.Parameter.isEmpty() && runner->ParameterCount(m_params.dbName, m_params.SQL, nullptr) == 1)
            values << m_params.Parameter;
        QList<QVariantList> rows;
        ok = runner->Run(m_params.dbName, m_params.SQL, values, &rows, &message);
        for (const QVariantList& row : std::as_const(rows)) {
            // One row with fewer than two columns rejects the whole result: the pairs taken so far
            // are dropped, so that a partly filled list never passes for a loaded one.
            if (row.size() < 2) {
                ok = false;
                message = QStringLiteral("Query of list %1 gives no description column").arg(m_params.QueryName);
                m_codes.clear();
                m_descs.clear();
                break;
            }
            m_codes << row.at(0).toString();
            m_descs << row.at(1).toString();
        }
    }
    // The message is emptied on success, so callers such as LoadLine can test the text alone.
    if (error)
        *error = ok ? QString() : message;
    // The state is set before the controls are told, so a control that asks Loaded() while taking
    // the list sees the new answer. They are told after a failure too.
    m_loaded = ok;
    NotifyChanges();
    return ok;
}

// Builds both hash indexes at the first lookup after a change. Each method that alters the texts
// must reset m_indexed, or lookups would return old positions.
void TCDVComboItem::Reindex() const
{
    if (m_indexed)
        return;
    m_codeIndex.clear();
    m_descIndex.clear();
    // The first match wins: walk backwards so that earlier positions overwrite later ones.
    for (int i = int(m_codes.size()) - 1; i >= 0; --i) {
        m_codeIndex.insert(m_codes.at(i).toCaseFolded(), i);
        m_descIndex.insert(m_descs.at(i).toCaseFolded(), i);
    }
    m_indexed = true;
}

int TCDVComboItem::IndexOfCode(const QString& code) const
{
    // The key is case-folded exactly as in Reindex; a different folding on either side would miss
    // entries.
    Reindex();
    return m_codeIndex.value(code.toCaseFolded(), -1);
}

int TCDVComboItem::IndexOfDesc(const QString& desc) const
{
    Reindex();
    return m_descIndex.value(desc.toCaseFolded(), -1);
}

QString TCDVComboItem::GetDesc(const QString& code) const
{
    const int i = IndexOfCode(code);
    // The position found in the codes is used directly in the descriptions, which works because
    // both lists have equal length.
    return i < 0 ? QString() : m_descs.at(i);
}

QString TCDVComboItem::GetCode(const QString& desc) const
{
    const int i = IndexOfDesc(desc);
    return i < 0 ? QString() : m_codes.at(i);
}

void TCDVComboItem::AddItem(const QString& code, const QString& desc)
{
    if (code.isEmpty() || desc.isEmpty())
        return;
    // A code already present is appended again. Lookups keep finding the earlier entry, so the new
    // description does not show up through GetDesc.
    m_codes << code;
    m_descs << desc;
    m_indexed = false;
    NotifyChanges();
}

void TCDVComboItem::EditItem(const QString& code, const QString& desc)
{
    if (code.isEmpty() || desc.isEmpty())
        return;
    // With duplicate codes only the first entry is changed.
    const int i = IndexOfCode(code);
    if (i < 0)
        return;
    m_descs[i] = desc;
    m_indexed = false;
    NotifyChanges();
}

void TCDVComboItem::DeleteItem(const QString& code)
{
    const int i = IndexOfCode(code);
    if (i < 0)
        return;
    // Both lists lose the same position to stay paired. If the code was there twice, the later
    // entry is now the one that lookups find.
    m_codes.removeAt(i);
    m_descs.removeAt(i);
    m_indexed = false;
    NotifyChanges();
}

void TCDVComboItem::AddControl(QObject* control)
{
    if (!control)
        return;
    for (const QPointer<QObject>& c : std::as_const(m_controls)) {
        if (c == control)
            return;
    }
    m_controls << QPointer<QObject>(control);
    // The list goes out at once, so the control need not wait for the next change.
    NotifyControl(control);
}

void TCDVComboItem::RemoveControl(const QObject* control)
{
    m_controls.removeIf([control](const QPointer<QObject>& c) { return c.isNull() || c == control; });
}

int TCDVComboItem::ControlCount() const
{
    int n = 0;
    for (const QPointer<QObject>& c : m_controls)
        n += c ? 1 : 0;
    return n;
}

// The controls are detached without being sent the empty list.
void TCDVComboItem::Clear()
{
    m_codes.clear();
    m_descs.clear();
    m_indexed = false;
    m_controls.clear();
}

void TCDVComboItem::NotifyControl(QObject* control) const
{
    auto* cdv = dynamic_cast<ICDVInterface*>(control);
    if (!cdv)
        return;
    // Only these two kinds take a lookup list. The stored combo type travels with it, so the
    // control can decide how to show code and description.
    const TCDVCompType type = cdv->CDVCompontType();
    if (type == cctCombo || type == cctRadio)
        cdv->CDVAssignLookup(m_codes, m_descs, m_params.ComboType);
}

void TCDVComboItem::NotifyChanges()
{
    m_controls.removeAll(QPointer<QObject>());
    // A control may be destroyed by what another one does with the list: copy the pointers.
    const QList<QPointer<QObject>> controls = m_controls;
    for (const QPointer<QObject>& c : controls) {
        if (c)
            NotifyControl(c);
    }
}

// ---------------------------------------------------------------------------------------------
// The file

CDVQueryLine CDVParseQueryLine(const QString& line, TQueryParams* params)
{
    // Only a "*" in the very first column makes a comment: the line is not stripped first.
    if (line.startsWith(u'*'))
        return CDVQueryLine::Comment;
    // SQL without quotes falls apart here: L,db,0,select a gives five items, so the statement
    // becomes "select" and the parameter "a".
    const QStringList items = CDVSplitCommaText(line);
    if (items.isEmpty())
        return CDVQueryLine::Blank;
    // The parameters are written only for a valid line; for the other results the caller's
    // structure stays as it was.
    if (items.size() < 4)
        return CDVQueryLine::TooFewItems;
    bool ok = false;
    // Text that is no number leaves ok false, and the type then falls back to cbtNormal below.
    const int type = items.at(2).trimmed().toInt(&ok);
    *params = TQueryParams();
    params->QueryName = items.at(0);
    params->dbName = items.at(1);
    // A number that names no combo type shows the list plainly.
    params->ComboType = ok && type >= cbtNormal && type <= cbtDescCode ? TCDVComboType(type) : cbtNormal;
    params->SQL = items.at(3);
    params->Parameter = items.size() > 4 ? items.at(4) : QString();
    return CDVQueryLine::Valid;
}

// ---------------------------------------------------------------------------------------------
// The registry

TCDVComboItemList::TCDVComboItemList(QObject* parent) : QObject(parent) {}

TCDVComboItemList::~TCDVComboItemList() = default;

void TCDVComboItemList::SetQueryFileName(const QString& name)
{
    if (name == m_queryFileName)
        return;
    // This must also come before the name changes, because MakeLists puts m_queryFileName into its
    // log messages and would blame the new file for errors in the old one.
    Registered(); // a file named before is loaded first, so that the registry ends as if each had loaded at once
    m_queryFileName = name;
    // An empty name or a file that cannot be read leaves the lists made so far in place.
    if (!name.isEmpty() && ReadQueryFile(&m_waitingLines))
        m_fileWaiting = true;
}

// Gives the entries after making any lists still waiting. The lines are moved out with
// std::exchange first, because MakeLists calls Clear(), which empties m_waitingLines; passed
// directly, they would be gone before the loop reads them.
const QList<TCDVComboItemList::Entry>& TCDVComboItemList::Registered() const
{
    // The registry is never a const object of its own: only the loading it put off is done here.
    if (m_fileWaiting)
        const_cast<TCDVComboItemList*>(this)->MakeLists(std::exchange(m_waitingLines, {}));
    return m_registered;
}

// Grammar of the file, one list per line:
//   name, database, combo type number, "SQL statement"[, parameter]
// split as comma text (so SQL with blanks must be quoted). A "*" in the first column makes a
// comment. A line with fewer than four items defines nothing.
void TCDVComboItemList::LoadQueries()
{
    // The lines are local, so nothing changes unless the read succeeds. MakeLists then also
    // cancels a file still waiting.
    QStringList lines;
    if (ReadQueryFile(&lines))
        MakeLists(lines);
}

bool TCDVComboItemList::ReadQueryFile(QStringList* lines) const
{
    const QString path = CDVFindFile(CDVProgramFolder(), m_queryFileName);
    // A missing file is not logged, whereas a file that is found but cannot be read is.
    if (path.isEmpty())
        return false;
    QString error;
    if (!CDVReadLines(path, lines, &error)) {
        LogCDVError(QStringLiteral("LoadQueries"), error);
        return false;
    }
    return true;
}

void TCDVComboItemList::MakeLists(const QStringList& lines)
{
    // Clear() also resets m_fileWaiting. LoadLine gets back to Registered() through IndexOf and
    // SetQuery, and with the flag still set that would start MakeLists again without end.
    Clear();
    for (int i = 0; i < lines.size(); ++i)
        LoadLine(m_queryFileName, i + 1, lines.at(i));
}

void TCDVComboItemList::LoadLine(const QString& fileName, int lineNo, const QString& line)
{
    const auto where = [&] { return QStringLiteral(" (%1 line %2: %3)").arg(fileName).arg(lineNo).arg(line); };
    TQueryParams params;
    switch (CDVParseQueryLine(line, &params)) {
    case CDVQueryLine::Comment:
    case CDVQueryLine::Blank:
        return;
    case CDVQueryLine::TooFewItems:
        LogCDVError(QStringLiteral("LoadQueries"), QStringLiteral("fewer than four items; line ignored") + where());
        return;
    case CDVQueryLine::Valid:
        break;
    }
    // The repeated list is still created and its query run below; AddLookupItem then refuses the
    // name, so the list is owned but cannot be found by name.
    if (IndexOf(params.QueryName) >= 0) {
        LogCDVError(QStringLiteral("LoadQueries"),
                    QStringLiteral("list %1 is defined again; the first definition stays").arg(params.QueryName)
                        + where());
    }
    QString error;
    SetQuery(params, &error);
    if (!error.isEmpty())
        LogCDVError(QStringLiteral("LoadQueries"), error + where());
}

TCDVComboItem* TCDVComboItemList::SetQuery(const TQueryParams& params, QString* error)
{
    Registered(); // the file's lists come first, their queries run first
    auto* item = new TCDVComboItem(this, params);
    // The list is recorded as owned before registration, so it is deleted by Clear() even when its
    // name is taken. The caller gets the new list in that case too.
    m_owned.append(item);
    item->LoadFromQuery(error);
    AddLookupItem(params.QueryName, item);
    return item;
}

TCDVComboItem* TCDVComboItemList::AddAQuery(const TQueryParams& params, QString* error)
{
    TCDVComboItem* item = LookupListByName(params.QueryName);
    if (!item)
        return SetQuery(params, error);
    // The existing object is kept and reloaded, so pointers to it and its attached controls stay
    // valid.
    item->SetQueryParams(params, error);
    return item;
}

bool TCDVComboItemList::LoadAQuery(const QString& name, QString* error)
{
    TCDVComboItem* item = LookupListByName(name);
    if (!item) {
        if (error)
            *error = QStringLiteral("List %1 not found").arg(name);
        return false;
    }
    return item->LoadFromQuery(error);
}

int TCDVComboItemList::AddLookupItem(const QString& name, TCDVComboItem* item)
{
    Registered();
    // Ownership passes before the name is checked: a result of -1 still means that the registry
    // now owns the list and will delete it.
    if (item && !m_owned.contains(item)) {
        item->setParent(this);
        m_owned.append(item);
    }
    const QString key = name.toCaseFolded();
    if (m_index.contains(key))
        return -1;
    m_registered.append(Entry{name, item});
    // Stored positions stay right because entries are only ever appended, and both containers are
    // emptied together.
    m_index.insert(key, int(m_registered.size()) - 1);
    return int(m_registered.size()) - 1;
}

int TCDVComboItemList::IndexOf(const QString& name) const
{
    Registered();
    return m_index.value(name.toCaseFolded(), -1);
}

TCDVComboItem* TCDVComboItemList::LookupListByName(const QString& name) const
{
    const int i = IndexOf(name);
    return i < 0 ? nullptr : m_registered.at(i).Item;
}

const TCDVComboItem& TCDVComboItemList::ListOrEmpty(const QString& name) const
{
    if (TCDVComboItem* item = LookupListByName(name))
        return *item;
    LogCDVError(QStringLiteral("LookupListByName"), QStringLiteral("list %1 is not defined").arg(name));
    // One empty list is made on first need and shared by all failed lookups. The reference lasts
    // until Clear() deletes it.
    if (!m_empty)
        m_empty = new TCDVComboItem(const_cast<TCDVComboItemList*>(this), TQueryParams());
    return *m_empty;
}

TCDVComboItem* TCDVComboItemList::LookupLists(int index) const
{
    const QList<Entry>& registered = Registered();
    return index >= 0 && index < registered.size() ? registered.at(index).Item : nullptr;
}

QString TCDVComboItemList::PairName(int index) const
{
    const QList<Entry>& registered = Registered();
    return index >= 0 && index < registered.size() ? registered.at(index).Name : QString();
}

QString TCDVComboItemList::GetDescription(const QString& listName, const QString& code) const
{
    const TCDVComboItem* item = LookupListByName(listName);
    return item ? item->GetDesc(code) : QString();
}

QString TCDVComboItemList::GetCode(const QString& listName, const QString& desc) const
{
    const TCDVComboItem* item = LookupListByName(listName);
    return item ? item->GetCode(desc) : QString();
}

bool TCDVComboItemList::GetQueryParams(const QString& name, TQueryParams* params) const
{
    const TCDVComboItem* item = LookupListByName(name);
    if (!item)
        return false;
    *params = item->QueryParams();
    return true;
}

void TCDVComboItemList::Clear()
{
    // The flag and lines go first, so a cleared registry does not load the waiting file later.
    // Pointers and references to lists given out earlier are invalid afterwards.
    m_fileWaiting = false;
    m_waitingLines.clear();
    m_registered.clear();
    m_index.clear();
    // Lists whose name was taken belong to the registry too.
    qDeleteAll(m_owned);
    m_owned.clear();
    delete m_empty;
    m_empty = nullptr;
}
