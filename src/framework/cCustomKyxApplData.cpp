// The database helpers of the application unit.
#include "framework/cCustomKyxAppl.h"
#include "framework/cDataModule.h"
#include "platform/db/Dataset.h"
#include "platform/db/Session.h"

#include <exception>

// Opens a named database on a session and, separately, closes the datasets of the data modules and
// later reopens those that were open. The caller's list carries the state between the two calls:
// an empty one is filled while closing, a filled one drives the reopening.
void SetPdxDatabasePath(kyx::db::Session* session, const QString& databaseName, const QString& path)
{
    if (session != nullptr)
        session->OpenDatabase(databaseName, path);
}

namespace
{

// Runs step on the dataset; on failure notes the dataset's name and logs why.
bool Try(kyx::db::Dataset* dataset, const char* what, const std::function<void()>& step, QStringList* failed,
         const TOpenDataErrorLog& logError)
{
    try {
        step();
        return true;
    } catch (const std::exception& e) {
        const QString name = dataset->Name();
        if (failed != nullptr)
            failed->append(name);
        if (logError)
            logError(QStringLiteral("%1 %2: %3").arg(QLatin1String(what), name, QString::fromLocal8Bit(e.what())),
                     QStringLiteral("OpenAllData"));
        return false;
    }
}

} // namespace

bool OpenAllData(TOpenDataList& list, QStringList* failed, const TOpenDataErrorLog& logError)
{
    bool ok = true;
    if (list.isEmpty()) {
        for (TDataModule* module : TDataModule::All())
            for (kyx::db::Dataset* dataset : module->Datasets()) {
                // Active is read before Close, which would otherwise wipe out what the reopening
                // needs; the entry stays even when the close fails.
                list.append({dataset, dataset->Active()});
                // Try stands left of && so that it runs even when ok is already false: if the
                // first of three closes fails, the other two are still tried and the result is
                // false.
                ok = Try(
                         dataset, "Unable to close", [dataset] { dataset->Close(); }, failed, logError) &&
                     ok;
            }
        return ok;
    }
    // The entries stay in the list afterwards, so closing again takes an emptied one.
    for (const TOpenDataEntry& entry : list)
        if (entry.wasOpen && entry.dataset != nullptr)
            ok = Try(
                     entry.dataset, "Unable to open", [&entry] { entry.dataset->Open(); }, failed, logError) &&
                 ok;
    return ok;
}
