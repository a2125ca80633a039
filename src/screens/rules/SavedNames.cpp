/*
 * Keeps owners, lienholders and insurers for reuse in later deals. TSavedFlags tracks, for each
 * group of columns, what was typed and entered. To save, a TSavedEntry holds the values under
 * their table column names; StoreSaved looks for a matching row with FindSaved, lets StoreStep
 * choose between insert, update and nothing, asks the user, and runs the built statement in a
 * transaction. Table and column names come from the fixed texts in this code and are put into the
 * SQL directly, while the values travel as parameters.
 */
#include "screens/rules/SavedNames.h"

#include "platform/db/Session.h"
#include "platform/db/Transaction.h"
#include "platform/db/WorkstationLocks.h"

using kyx::db::Session;

// ---- groups

const QStringList& SavedInfoColumns()
{
    // The order is part of the logic: SavedGroupOf finds the group by index. Adding or moving a
    // column means adjusting the end indexes there.
    static const QStringList columns{
        QStringLiteral("InsCode"),       QStringLiteral("InsAgent"),     QStringLiteral("Own1Type"),
        QStringLiteral("Own1LastName"),  QStringLiteral("OwnAddress1"),  QStringLiteral("OwnAddress2"),
        QStringLiteral("OwnZIP"),        QStringLiteral("OwnCity"),      QStringLiteral("Lien1FirstName"),
        QStringLiteral("Lien1LastName"), QStringLiteral("Lien1Address"), QStringLiteral("LienA1MiddleName"),
        QStringLiteral("Lien1ZIP"),      QStringLiteral("Lien1City"),    QStringLiteral("Lien2FirstName"),
        QStringLiteral("Lien2LastName"), QStringLiteral("Lien2Address"), QStringLiteral("LienA2MiddleName"),
        QStringLiteral("Lien2ZIP"),      QStringLiteral("Lien2City")};
    return columns;
}

// Finds the column without regard to case, then takes the first group whose last index is not
// below the column's. "ownzip" is at index 6, past Insurance (1) and within Owner (7), so it gives
// Owner; an unlisted column gives None.
TSavedGroup SavedGroupOf(const QString& column)
{
    // The last index of each group in the column list.
    static const std::pair<int, TSavedGroup> ends[] = {
        {1, TSavedGroup::Insurance}, {7, TSavedGroup::Owner}, {13, TSavedGroup::Lien1}, {19, TSavedGroup::Lien2}};
    const QStringList& columns = SavedInfoColumns();
    for (int i = 0; i < columns.size(); ++i) {
        if (columns[i].compare(column, Qt::CaseInsensitive) != 0)
            continue;
        for (const auto& [last, group] : ends)
            if (last >= i)
                return group;
    }
    return TSavedGroup::None;
}

void TSavedFlags::Enter(TSavedGroup g, bool setEntered)
{
    // Entering a group settles what was typed in it. With setEntered false the entered flag keeps
    // its earlier value rather than being reset.
    m_typed[int(g)] = false;
    if (setEntered)
        m_entered[int(g)] = true;
}

void TSavedFlags::Clear(TSavedGroup g)
{
    m_typed[int(g)] = false;
    m_entered[int(g)] = false;
}

// Gives one group at a time in a fixed order: with both Owner and Lien2 typed, the answer is
// Owner.
TSavedGroup TSavedFlags::Pending() const
{
    for (TSavedGroup g : {TSavedGroup::Insurance, TSavedGroup::Owner, TSavedGroup::Lien1, TSavedGroup::Lien2})
        if (Typed(g))
            return g;
    return TSavedGroup::None;
}

// ---- copy maps

void ApplyCopyMap(const QStringList& map, const std::function<std::optional<QVariant>(const QString&)>& source,
                  const std::function<bool(const QString&, const QVariant&)>& put,
                  const std::function<void(const QString&)>& tell)
{
    for (const QString& line : map) {
        const qsizetype eq = line.indexOf(u'=');
        // A line without "=" or with nothing before it is skipped silently. Only the first "="
        // separates, so the target may itself contain one.
        if (eq <= 0)
            continue;
        const QString from = line.left(eq).trimmed();
        const QString to = line.mid(eq + 1).trimmed();
        const std::optional<QVariant> value = source(from);
        // When the source has no value, put is not called at all. Either failure is told and the
        // loop goes on, so one bad line does not stop the rest of the map.
        if (!value || !put(to, *value))
            tell(QStringLiteral("One of field is missing: FromField:") + from + QStringLiteral(" ToField: ") + to);
    }
}

// ---- entries and statements

namespace
{
struct TTable {
    const char* name;
    const char* key;     // the column a saved row is known by
    QStringList updated; // the columns an update writes
};

// The updated lists leave out the column a row is looked up by, so an update never changes a saved
// name or code. OwnerIdNo is also absent: it is stored on insert and stays as it was on update.
const TTable& TableOf(TSavedKind kind)
{
    static const TTable owner{"Owner.db",
                              "Name",
                              {QStringLiteral("Owner2Name"), QStringLiteral("Owner3Name"),
                               QStringLiteral("ResAddress1"), QStringLiteral("ResAddress2"), QStringLiteral("ResCity"),
                               QStringLiteral("ResState"), QStringLiteral("ResZIP"), QStringLiteral("OwnerType")}};
    // The state follows the ZIP code on the screen: an address moved to another ZIP keeps its state with it.
    static const TTable lien{"Lien.db",
                             "LienCode",
                             {QStringLiteral("Name"), QStringLiteral("Address1"), QStringLiteral("Address2"),
                              QStringLiteral("City"), QStringLiteral("State"), QStringLiteral("ZIP")}};
    static const TTable insurer{"InsCo.db", "Code", {QStringLiteral("Name")}};
    switch (kind) {
    case TSavedKind::Owner:
        return owner;
    case TSavedKind::Lien:
        return lien;
    case TSavedKind::Insurer:
        break;
    }
    return insurer;
}

QString Table(TSavedKind kind)
{
    return QString::fromLatin1(TableOf(kind).name);
}
} // namespace

// A column the entry does not hold gives an empty string, not an error. A misspelt name in a
// table's updated list would therefore blank that column on each update.
QString TSavedEntry::Value(const QString& column) const
{
    for (const auto& [name, value] : values)
        if (name.compare(column, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

TSavedEntry TSavedEntry::Owner(const QString& lastName, const QString& firstName, const QString& middleName,
                               const QString& address1, const QString& address2, const QString& city,
                               const QString& state, const QString& zip, const QString& customerNumber,
                               const QString& ownerType)
{
    // The last name goes into Name, which FindSaved searches by. The final 0 is pickedId, meaning
    // no owner was picked from the list; a caller that knows the picked row sets it afterwards.
    return {TSavedKind::Owner,
            {{QStringLiteral("Name"), lastName},
             {QStringLiteral("Owner2Name"), firstName},
             {QStringLiteral("Owner3Name"), middleName},
             {QStringLiteral("ResAddress1"), address1},
             {QStringLiteral("ResAddress2"), address2},
             {QStringLiteral("ResCity"), city},
             {QStringLiteral("ResState"), state},
             {QStringLiteral("ResZIP"), zip},
             {QStringLiteral("OwnerIdNo"), customerNumber},
             {QStringLiteral("OwnerType"), ownerType}},
            0};
}

TSavedEntry TSavedEntry::Lien(const QString& name, const QString& address1, const QString& address2,
                              const QString& city, const QString& state, const QString& zip, const QString& fin)
{
    return {TSavedKind::Lien,
            {{QStringLiteral("Name"), name},
             {QStringLiteral("Address1"), address1},
             {QStringLiteral("Address2"), address2},
             {QStringLiteral("City"), city},
             {QStringLiteral("State"), state},
             {QStringLiteral("ZIP"), zip},
             {QStringLiteral("LienCode"), fin}},
            0};
}

TSavedEntry TSavedEntry::Insurer(const QString& name, const QString& code)
{
    return {TSavedKind::Insurer, {{QStringLiteral("Name"), name}, {QStringLiteral("Code"), code}}, 0};
}

// A row that does not exist is inserted whether or not anything was typed; typed matters only for
// deciding if an existing row is updated.
TStoreStep StoreStep(bool typed, bool found)
{
    if (!found)
        return TStoreStep::Insert;
    return typed ? TStoreStep::Update : TStoreStep::None;
}

TStoreStatement InsertStatement(const TSavedEntry& entry)
{
    QStringList columns;
    QStringList marks;
    TStoreStatement s;
    // Columns, marks and parameters grow in the same pass, which keeps each value at the position
    // of its column.
    for (const auto& [column, value] : entry.values) {
        columns << column;
        marks << QStringLiteral("?");
        s.params << value;
    }
    const QString table = Table(entry.kind);
    // The Id is the table's highest plus one, read by the insert itself under its own write lock.
    s.sql = QStringLiteral("INSERT INTO %1 (%2, Id, Migration) SELECT %3, COALESCE(MAX(Id), 0) + 1, 'Y' FROM %1")
                .arg(table, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    return s;
}

TStoreStatement UpdateStatement(const TSavedEntry& entry, qint64 id)
{
    QStringList sets;
    TStoreStatement s;
    for (const QString& column : TableOf(entry.kind).updated) {
        sets << column + QStringLiteral(" = ?");
        s.params << entry.Value(column);
    }
    s.sql = QStringLiteral("UPDATE %1 SET %2, Migration = 'Y' WHERE Id = ?")
                .arg(Table(entry.kind), sets.join(QStringLiteral(", ")));
    // The id goes last because its mark stands in the WHERE clause, after those of the SET list.
    // For an insurer the parameters are the name, then the id.
    s.params << id;
    return s;
}

QString SaveQuestion(TSavedKind kind)
{
    switch (kind) {
    case TSavedKind::Owner:
        return QStringLiteral("Save owner information for future use?");
    case TSavedKind::Lien:
        return QStringLiteral("Save lien information for future use?");
    case TSavedKind::Insurer:
        break;
    }
    return QStringLiteral("Save insurance information for future use?");
}

std::optional<qint64> FindSaved(Session& session, const TSavedEntry& entry)
{
    const QString table = Table(entry.kind);
    // Ordering by Id makes the choice among duplicate rows repeatable, with the lowest Id first.
    const auto first = [&](const QString& where, const QList<QVariant>& params) -> std::optional<qint64> {
        const QVariant id = session.SelectValue(
            QStringLiteral("SELECT Id FROM %1 WHERE %2 ORDER BY Id").arg(table, where), params, Session::dbData);
        return id.isNull() ? std::nullopt : std::optional<qint64>(id.toLongLong());
    };
    switch (entry.kind) {
    case TSavedKind::Owner: {
        const QString name = entry.Value(QStringLiteral("Name"));
        // The owner picked from the list is the one meant while the deal still carries its name.
        if (entry.pickedId > 0) {
            // The name is checked along with the Id so that a pick that no longer fits is dropped:
            // if SMITH was picked and the deal now says JONES, the search goes on by name instead
            // of updating the row of SMITH.
            if (auto id = first(QStringLiteral("Id = ? AND Name = ?"), {entry.pickedId, name}))
                return id;
        }
        // Else the owner of that name and type, or of that name.
        const QVariant id = session.SelectValue(
            QStringLiteral("SELECT Id FROM %1 WHERE Name = ? ORDER BY CASE WHEN OwnerType = ? THEN 0 ELSE 1 END, Id")
                .arg(table),
            {name, entry.Value(QStringLiteral("OwnerType"))}, Session::dbData);
        return id.isNull() ? std::nullopt : std::optional<qint64>(id.toLongLong());
    }
    case TSavedKind::Lien:
        return first(QStringLiteral("LienCode = ?"), {entry.Value(QStringLiteral("LienCode"))});
    case TSavedKind::Insurer:
        break;
    }
    const QString code = entry.Value(QStringLiteral("Code"));
    // The code decides alone when there is one; the name is not compared, so a changed name
    // updates the row of that code.
    if (!code.isEmpty())
        return first(QStringLiteral("Code = ?"), {code});
    // An insurer kept without a code is known by its name.
    return first(QStringLiteral("COALESCE(Code, '') = '' AND Name = ?"), {entry.Value(QStringLiteral("Name"))});
}

TStoreStep StoreSaved(Session& session, const TSavedEntry& entry, bool typed,
                      const std::function<bool(const QString&)>& ask)
{
    const std::optional<qint64> id = FindSaved(session, entry);
    const TStoreStep step = StoreStep(typed, id.has_value());
    // The user is asked only when there is something to write, and without an ask callback nothing
    // is stored. The question comes before the transaction is opened, so none is held while
    // waiting for the answer.
    if (step == TStoreStep::None || !ask || !ask(SaveQuestion(entry.kind)))
        return TStoreStep::None;
    // Dereferencing id relies on StoreStep, which gives Update only when a row was found.
    const TStoreStatement s = step == TStoreStep::Insert ? InsertStatement(entry) : UpdateStatement(entry, *id);
    kyx::db::Transaction tx(session, Table(entry.kind));
    // Only an insert draws a new Id from the table's highest, so only it takes the lock, and it
    // must do so before the statement runs.
    if (step == TStoreStep::Insert)
        kyx::db::LockDraw(session, Session::dbData, Table(entry.kind));
    session.ExecSQL(s.sql, s.params, Session::dbData);
    tx.Commit();
    return step;
}

QString InsurerNameOfCode(Session& session, const QString& code)
{
    const QVariant name = session.SelectValue(QStringLiteral("SELECT Name FROM InsCo.db WHERE Code = ? ORDER BY Id"),
                                              {code}, Session::dbData);
    // An unknown code is returned unchanged, so the caller gets the code itself in place of a
    // name.
    return name.isNull() ? code : name.toString();
}
