/*
 * Stores the favourite mark over many rows in one transaction, changes the private flag of the
 * current row, and derives colours, enabled actions and salvage fields from marks, rows or the
 * company type. The bulk change cleans its keys, silences the dataset and the engine through a
 * scope object, then finds and posts the rows one by one. The remaining functions keep no state,
 * so a screen can ask them again whenever its row changes.
 */
#include "screens/maint/ufrmNameMaintenanceRules.h"

#include "Lib/validation/CDVEngine.h"
#include "platform/db/Dataset.h"
#include "platform/db/Field.h"
#include "platform/db/Transaction.h"

namespace NameMaintenance {

namespace {

const QString kId = QStringLiteral("Id");

// Puts the dataset and the engine back as they were, however the work ends.
class QuietDataset {
public:
    // The filter and engine states are read in the initialiser list, before the body changes them.
    // The engine is switched back on later only if it was active here, so one that was already off
    // stays off.
    QuietDataset(kyx::db::Dataset& dataSet, TCDV* engine)
        : m_dataSet(dataSet), m_engine(engine), m_filtered(dataSet.Filtered()),
          m_engineActive(engine != nullptr && engine->Active())
    {
        if (m_engineActive)
            m_engine->SetActive(false);
        m_dataSet.SetFiltered(false);
        m_dataSet.DisableControls();
    }
    ~QuietDataset()
    {
        // Still editing at this point means that storing did not finish. The row is cancelled
        // before the filter and the controls come back, so they meet a dataset with no half-made
        // edit.
        if (m_dataSet.State() == kyx::db::dsEdit || m_dataSet.State() == kyx::db::dsInsert)
            m_dataSet.Cancel(); // a row that could not be stored
        m_dataSet.SetFiltered(m_filtered);
        m_dataSet.EnableControls();
        if (m_engineActive)
            m_engine->SetActive(true);
    }
    QuietDataset(const QuietDataset&) = delete;
    QuietDataset& operator=(const QuietDataset&) = delete;

private:
    kyx::db::Dataset& m_dataSet;
    TCDV* m_engine;
    bool m_filtered;
    bool m_engineActive;
};

QVariant KeyValue(const QString& key)
{
    // The text "42" is looked up as the number 42, while a key such as "A7", which does not
    // convert, is looked up as text.
    bool number = false;
    const qlonglong id = key.trimmed().toLongLong(&number);
    return number ? QVariant(id) : QVariant(key);
}

bool HasRow(const kyx::db::Dataset& dataSet)
{
    return dataSet.Active() && !dataSet.IsEmpty();
}

} // namespace

QString FavoriteField()
{
    return QStringLiteral("Favorite");
}

QString FavoriteMark()
{
    return QStringLiteral("Y");
}

QStringList UniqueKeys(const QStringList& ids)
{
    QStringList keys;
    for (const QString& id : ids) {
        if (!id.isEmpty() && !keys.contains(id))
            keys << id;
    }
    return keys;
}

int ChangeFavoriteStatus(kyx::db::Dataset& dataSet, const QStringList& keys, const QString& value, TCDV* engine)
{
    if (!dataSet.Active())
        return 0;
    // This runs before the transaction is opened, so a pending edit posted here does not belong to
    // the unit of work that follows. It also happens when the key list turns out to be empty.
    dataSet.CheckBrowseMode();
    if (dataSet.FindField(FavoriteField()) == nullptr)
        return 0;
    const QStringList unique = UniqueKeys(keys);
    if (unique.isEmpty())
        return 0;
    const kyx::db::Field* id = dataSet.FindField(kId);
    // The Id is kept as a value because refreshing and locating move the dataset. It stays null
    // for an empty dataset or one without the column, and the return to the row is then skipped.
    const QVariant current = id != nullptr && !dataSet.IsEmpty() ? id->Value() : QVariant();
    int stored = 0;
    kyx::db::Transaction transaction(dataSet.GetSession(), FavoriteField());
    {
        // A row that could not be stored is given up before the unit of work is rolled back.
        QuietDataset quiet(dataSet, engine);
        dataSet.Refresh(); // rows another workstation deleted meanwhile are gone, and skipped
        for (const QString& key : unique) {
            if (!dataSet.Locate(kId, KeyValue(key)))
                continue; // deleted meanwhile by another workstation
            dataSet.Edit();
            dataSet.FieldByName(FavoriteField())->SetAsString(value);
            dataSet.Post();
            ++stored;
        }
        if (!current.isNull())
            dataSet.Locate(kId, current); // the clerk stays on the row he was on
    }
    // Reached only when no row failed. The inner block has ended by now, so filter, controls and
    // engine are already restored when the commit happens.
    transaction.Commit();
    return stored;
}

QColor FavoriteBackground()
{
    return QColor(255, 239, 213);
}

QColor LienFavoriteText()
{
    return QColor(0, 128, 0);
}

bool MarkAsBoolean(const QString& mark)
{
    // Only the first character counts: "Yes" and "true" are favourites, "N" and an empty mark are
    // not.
    return !mark.isEmpty() && QStringLiteral("TtYy").contains(mark.front());
}

std::optional<QColor> NameRowBackground(const QString& mark)
{
    // Stricter than MarkAsBoolean: a lower-case "y" gets the lienholder's text colour but no
    // background here.
    if (mark == FavoriteMark())
        return FavoriteBackground();
    return std::nullopt;
}

std::optional<QColor> LienRowText(const QString& mark, bool selected)
{
    if (!selected && MarkAsBoolean(mark))
        return LienFavoriteText();
    return std::nullopt;
}

bool IsLienFavorite(const kyx::db::Dataset& dataSet)
{
    const kyx::db::Field* favourite = dataSet.FindField(FavoriteField());
    return HasRow(dataSet) && favourite != nullptr && favourite->AsBoolean();
}

FavoriteActions LienFavoriteActions(const kyx::db::Dataset& dataSet)
{
    if (!HasRow(dataSet) || dataSet.FindField(FavoriteField()) == nullptr)
        return {};
    const bool favourite = IsLienFavorite(dataSet);
    // With a row and the column present exactly one of the two actions is enabled; the early
    // return above leaves both off.
    return {!favourite, favourite};
}

bool ChangePrivate(kyx::db::Dataset& dataSet, PrivateChange change)
{
    kyx::db::Field* flag = dataSet.FindField(QStringLiteral("Private"));
    if (!HasRow(dataSet) || flag == nullptr)
        return false;
    if (dataSet.State() != kyx::db::dsEdit && dataSet.State() != kyx::db::dsInsert)
        dataSet.Edit();
    switch (change) {
    case PrivateChange::Hide: flag->SetAsBoolean(false); break;
    case PrivateChange::Show: flag->SetAsBoolean(true); break;
    case PrivateChange::Toggle: flag->SetAsBoolean(!flag->AsBoolean()); break;
    }
    dataSet.Post();
    return true;
}

SalvageFields OwnerSalvageFields(TCompanyType companyType)
{
    // The order follows the struct, indicator first: a registration service gives false and true,
    // a salvage company true twice.
    return {companyType == ctSalvage, companyType == ctSalvage || companyType == ctRegService};
}

} // namespace NameMaintenance
