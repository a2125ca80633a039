#pragma once
// The saved owners, lienholders and insurance companies of the data folder (Owner.db, Lien.db, InsCo.db) as the
// registration screen keeps them: which group of the deal a typed column belongs to, which group is stored
// first before an action, and the store itself - the saved row the group stands for is found by its key (a
// lienholder by its FIN#, an insurer by its code, an owner by the row picked or else by name), then added when
// there is none or updated when the clerk typed into the group, after the clerk says Yes. Every value is bound;
// a new row's Id is drawn inside its own insert, so two workstations never hand out one Id.
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>

namespace kyx::db
{
class Session;
}

// ---- the groups of typed changes

enum class TSavedGroup { None, Insurance, Owner, Lien1, Lien2 };

// The deal columns whose typed changes are tracked, in group order (insurance, owner, lien 1, lien 2).
const QStringList& SavedInfoColumns();
// The group of a deal column (None when it is not tracked).
TSavedGroup SavedGroupOf(const QString& column);

// Typed and entered flags of the four groups.
class TSavedFlags
{
public:
    bool Typed(TSavedGroup g) const { return m_typed[int(g)]; }
    bool Entered(TSavedGroup g) const { return m_entered[int(g)]; }
    void SetTyped(TSavedGroup g, bool on) { m_typed[int(g)] = on; }
    // Entering a group clears its typed flag and sets its entered flag (setEntered false: only the clearing).
    void Enter(TSavedGroup g, bool setEntered = true);
    // After the group's store: both flags off.
    void Clear(TSavedGroup g);
    // The typed group stored before an action: insurance, owner, lien 1, lien 2, the first one typed.
    TSavedGroup Pending() const;

private:
    bool m_typed[5] = {};
    bool m_entered[5] = {};
};

// ---- copying a picked row into the deal

// Copies by "source=target" lines: a source the picked row lacks or a target the deal lacks skips the line
// and tells "One of field is missing: FromField:<source> ToField: <target>". source(column) gives the picked
// row's value (nullopt: no such column); put(column, value) writes the deal column (false: no such column).
void ApplyCopyMap(const QStringList& map, const std::function<std::optional<QVariant>(const QString&)>& source,
                  const std::function<bool(const QString&, const QVariant&)>& put,
                  const std::function<void(const QString&)>& tell);

// ---- storing a group

enum class TSavedKind { Owner, Lien, Insurer };
enum class TStoreStep { None, Insert, Update };

// What a group offers to keep: the saved table's columns with the screen's texts, in the table's insert order
// (Id and Migration are added by the store).
struct TSavedEntry {
    TSavedKind kind = TSavedKind::Owner;
    QList<QPair<QString, QString>> values;
    qint64 pickedId = 0; // an owner picked from the list (0: none)

    QString Value(const QString& column) const;
    // Owner: the last name and the owner type; lienholder: the FIN# and the name; insurer: the code and name.
    static TSavedEntry Owner(const QString& lastName, const QString& firstName, const QString& middleName,
                             const QString& address1, const QString& address2, const QString& city,
                             const QString& state, const QString& zip, const QString& customerNumber,
                             const QString& ownerType);
    static TSavedEntry Lien(const QString& name, const QString& address1, const QString& address2, const QString& city,
                            const QString& state, const QString& zip, const QString& fin);
    static TSavedEntry Insurer(const QString& name, const QString& code);
};

struct TStoreStatement {
    QString sql;
    QList<QVariant> params;
};

// INSERT when the row is not found, else UPDATE when the clerk typed, else nothing.
TStoreStep StoreStep(bool typed, bool found);
TStoreStatement InsertStatement(const TSavedEntry& entry);
TStoreStatement UpdateStatement(const TSavedEntry& entry, qint64 id);
QString SaveQuestion(TSavedKind kind);

// The Id of the saved row the entry stands for, nullopt when there is none.
std::optional<qint64> FindSaved(kyx::db::Session& session, const TSavedEntry& entry);

// The whole store: find, decide, ask (ask(question) true for Yes), run. The step that ran (None: nothing ran,
// also when the clerk said No). Database errors propagate.
TStoreStep StoreSaved(kyx::db::Session& session, const TSavedEntry& entry, bool typed,
                      const std::function<bool(const QString&)>& ask);

// The saved insurer's name of a code, the code itself when none is saved.
QString InsurerNameOfCode(kyx::db::Session& session, const QString& code);
