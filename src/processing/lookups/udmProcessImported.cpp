/*
 * Validates imported registration rows in short transactions, and fills vehicle columns from
 * decoded VINs and vendor codes. ValidateImported saves the state of the table and its validation
 * engine, walks the unfiltered rows and restores that state through a scope guard. The two code
 * lookups share TranslateCode, which opens and closes the lookup table on each call. ImpExplodeVIN
 * gets its data through the replaceable ExplodeVIN function and changes only the row's fields;
 * posting is left to the caller.
 */
#include "processing/lookups/udmProcessImported.h"

#include "Lib/ddv/uDMDDV.h"
#include "platform/db/Dataset.h"
#include "platform/db/Field.h"
#include "platform/db/Transaction.h"
#include "processing/records/udmProcess.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <optional>

using kyx::db::Dataset;
using kyx::db::Field;

namespace
{

Field* ImportedField(Dataset& d, const QString& name)
{
    return d.FieldByName(name);
}

} // namespace

TProcessImported::TProcessImported(TdmProcess& module) : m_module(module)
{
    // The shared data module is fetched once, at construction, and is kept by this function.
    // Without one the list comes back empty, and ImpExplodeVIN then leaves the row unchanged.
    ExplodeVIN = [ddv = module.SharedData()](const QString& vin, QStringList& values) {
        values.clear();
        if (ddv != nullptr)
            ddv->ExplodeVIN(nullptr, vin, values);
    };
}

namespace
{

// Every row, filter or not, read afresh; true when the progress is shown for them.
bool OpenAllImportedRows(TCDVTable& table, const TImportProgress& progress)
{
    table.SetFiltered(false);
    if (table.Active())
        table.Refresh();
    else
        table.Open();
    // The count covers all rows, not just the imported ones. It suits the progress position, which
    // also advances on rows that the validation skips.
    const int rows = table.RecordCount();
    if (rows <= 5 || !progress.Show)
        return false;
    progress.Show(QStringLiteral("Validating imported data..."), rows);
    return true;
}

// Runs the engine over each imported row. Rows are stored in short batches (durable at each commit), so other
// workstations wait little.
int ValidateImportedRows(TCDVTable& table, TCDV& engine, const TImportProgress* progress, QString& aFirstCtrl)
{
    std::optional<kyx::db::Transaction> batch;
    QElapsedTimer clock;
    int count = 0, inBatch = 0, position = 0;
    for (table.First(); !table.Eof(); table.Next()) {
        if (progress != nullptr && progress->Position)
            progress->Position(++position);
        if (ImportedField(table, RegtStatusDescFldName)->AsString() != IS_IMPORTED.TextString())
            continue;
        // The transaction starts at the first imported row, so a table without any opens none.
        if (!batch) {
            batch.emplace(table.GetSession(), QStringLiteral("Validation of imported deals"));
            clock.start();
        }
        table.Edit();
        // The control number is taken before the engine runs on the row, and only for the first
        // one, so aFirstCtrl stays untouched when nothing was imported.
        if (count == 0)
            aFirstCtrl = ImportedField(table, RegtControlFldName)->AsString();
        engine.RecordValidations(false);
        table.Post();
        ++count;
        // Whichever limit comes first ends the batch. If each row takes 60 ms, the fifth brings
        // the clock to 300 ms and commits. The test follows the post, so a slow row still
        // completes its batch; batches committed earlier stay stored if a later row throws.
        if (++inBatch >= 100 || clock.elapsed() >= 250) {
            batch->Commit();
            batch.reset();
            inBatch = 0;
        }
    }
    if (batch)
        batch->Commit();
    return count;
}

} // namespace

int TProcessImported::ValidateImported(QString& aFirstCtrl)
{
    TCDVTable& table = *m_module.tblRegT;
    TCDV& engine = m_module.ddvRegT();
    const bool filtered = table.Filtered();
    const bool wasActive = engine.Active(), validateOnActive = engine.ValidateOnActive();
    // The pass runs the engine row by row; switching it on must not validate the row the cursor is on.
    engine.SetValidateOnActive(false);
    engine.SetActive(true);
    table.DisableControls();
    bool progressShown = false;
    // The guard is in place before the table is opened, so a failing open is undone too. It sees
    // progressShown by reference and hides only a window that was shown. A pending edit is settled
    // first, before the filter changes under it.
    auto restore = qScopeGuard([&] {
        table.CheckBrowseMode();
        if (progressShown && Progress.Hide)
            Progress.Hide();
        table.SetFiltered(filtered);
        table.EnableControls();
        // Activation is restored while validation on activation is still off; in the reverse
        // order, switching the engine back on could validate the current row.
        engine.SetActive(wasActive);
        engine.SetValidateOnActive(validateOnActive);
    });
    progressShown = OpenAllImportedRows(table, Progress);
    return ValidateImportedRows(table, engine, progressShown ? &Progress : nullptr, aFirstCtrl);
}

QString TProcessImported::TranslateCode(Dataset& table, const QString& keyField, const QString& code,
                                        const QString& resultField, QString* extraValue, const QString& extraField)
{
    if (code.isEmpty())
        return {};
    table.Open();
    auto close = qScopeGuard([&] { table.Close(); });
    // An unknown code is returned as it came and extraValue is not written, which is why
    // FindPABodyCode clears ExHandle beforehand.
    if (!table.Locate(keyField, code))
        return code;
    if (extraValue != nullptr)
        *extraValue = ImportedField(table, extraField)->AsString();
    return ImportedField(table, resultField)->AsString();
}

QString TProcessImported::FindDMVMakeCode(const QString& POLKMakeCode)
{
    return TranslateCode(*m_module.tblMake, QStringLiteral("POLKMakeCode"), POLKMakeCode,
                         QStringLiteral("DMVMakeCode"), nullptr, {});
}

QString TProcessImported::FindPABodyCode(const QString& POLKBodyCode, QString& ExHandle)
{
    ExHandle.clear();
    return TranslateCode(*m_module.tblBody, QStringLiteral("POLKBodyCode"), POLKBodyCode,
                         QStringLiteral("PABodyCode"), &ExHandle, QStringLiteral("ExceptionHandling"));
}

void TProcessImported::ImpExplodeVIN(Dataset& aDataSet, bool OverWriteVINValues)
{
    QStringList lines;
    ExplodeVIN(ImportedField(aDataSet, QStringLiteral("VehVIN"))->AsString(), lines);
    // A missing name gives nullopt, while a line such as "Fuel=" gives an empty value that still
    // counts as found; with OverWriteVINValues it blanks the column. The "=" in the prefix keeps
    // "Make" from matching a longer name.
    auto value = [&](const char* name) -> std::optional<QString> {
        const QString prefix = QString::fromLatin1(name) + u'=';
        for (const QString& line : lines) {
            if (line.startsWith(prefix, Qt::CaseInsensitive))
                return line.mid(prefix.size());
        }
        return std::nullopt;
    };
    // A decoded price is not stored: RepDecal holds the owner's DLDV exception code, not an amount.
    const std::pair<const char*, const char*> columns[] = {
        {"VehMake", "Make"}, {"VehFuel", "Fuel"}, {"VehYear", "Year"}, {"VehBody", "Body"}, {"VehModel", "Model"},
    };
    for (const auto& [column, name] : columns) {
        const std::optional<QString> v = value(name);
        Field* f = ImportedField(aDataSet, QString::fromLatin1(column));
        if (v && (OverWriteVINValues || f->AsString().isEmpty()))
            f->SetAsString(*v);
    }
    // Our decoder names the type "VehicleType".
    const QString type = value("Type").value_or(value("VehicleType").value_or(QString()));
    const std::pair<QStringView, QStringView> types[] = {{u"P", u"PA"}, {u"M", u"MC"}, {u"T", u"TK"}};
    // The type is written whatever OverWriteVINValues says: "P" stores "PA". Any text other than
    // these three single capital letters leaves VehType alone.
    for (const auto& [letter, vehType] : types) {
        if (type == letter)
            ImportedField(aDataSet, QStringLiteral("VehType"))->SetAsString(vehType.toString());
    }
}
