/*
 * Runs one verification from the entered values to the outcome. The request becomes a stored row,
 * proceed decides whether processInq sends it, and the status is read from the process object
 * afterwards. The row may by then sit in the inquiry table, in the archive or in neither, so the
 * cleanup goes through both.
 */
#include "processing/inquiries/udmProcessDLDVSend.h"

#include "framework/cKyxTypes.h"
#include "platform/db/Dataset.h"
#include "processing/inquiries/udmProcessInquiry.h"
#include "processing/records/udmProcess.h"

using namespace kyx;

namespace dldv
{

QString XOQString(const QString& mdy)
{
    // "03/15/1980" loses its slashes, then year, month and day are joined as "19800315";
    // "3/5/1980" leaves six characters and gives an empty string.
    QString d = mdy;
    d.remove(QLatin1Char('/'));
    d = d.trimmed();
    return d.size() < 8 ? QString() : d.mid(4) + d.left(2) + d.mid(2, 2);
}

void FillDLDVRow(db::Dataset& row, const TDldvRequest& request)
{
    // The request travels in columns named for other data. When cache and force are both set,
    // cache wins and RegClassCode gets "C".
    const std::pair<const char*, QString> values[] = {
        {"LicenseReq", XOQString(request.expires)},
        {"Power", request.idCard ? QStringLiteral("I") : QStringLiteral("D")},
        {"MakeReq", request.number.trimmed()},
        {"OwnType1", request.suffix.trimmed()},
        {"TitleReq", request.middleName.trimmed()},
        {"VINReq", request.firstName.trimmed()},
        {"NameReq", request.lastName.trimmed()},
        {"DealerReq", XOQString(request.dob)},
        {"PlateReq", request.state.trimmed()},
        {"RegClassCode", request.cache   ? QStringLiteral("C")
                         : request.force ? QStringLiteral("I")
                                         : QString()},
    };
    for (const auto& [name, value] : values)
        if (db::Field* field = row.FindField(QString::fromLatin1(name)))
            field->SetAsString(value);
}

} // namespace dldv

namespace
{

void removeFrom(db::Dataset& table, const QString& reference)
{
    if (!table.Active())
        table.Open();
    // Matching the transaction type too spares other inquiries under the same reference; the loop
    // takes duplicates.
    const QVariantList key{reference, QStringLiteral("DLDV")};
    const QString fields = InqControlFldName + QLatin1Char(';') + InqTransFldName;
    while (table.Locate(fields, key))
        table.Delete();
}

} // namespace

void RemoveDLDVRows(TdmProcess& process, const QString& reference)
{
    if (reference.isEmpty())
        return;
    removeFrom(*process.tblDLDV, reference);
    removeFrom(*process.tblInqArc, reference);
}

TDldvOutcome SendDLDV(TdmProcess& process, const TDldvRequest& request, const QString& presetReference,
                      const std::function<bool(const QString& reference)>& proceed)
{
    TDldvOutcome outcome;
    process.ForgetDLDVStatus();
    outcome.reference = presetReference.isEmpty() ? process.NextRandomInq() : presetReference;
    db::Dataset& row = *process.tblDLDV;
    if (!row.Active())
        row.Open();
    try {
        InitDLDVRecord(process, row, outcome.reference, QString());
        dldv::FillDLDVRow(row, request);
        row.Post();
        if (proceed && proceed(outcome.reference)) {
            QStringList list{outcome.reference};
            // Set before the call, whatever it returns: if no session opens, sent is still true
            // and messages holds the reason.
            outcome.sent = true;
            processInq(process, list, true, &outcome.messages);
        }
    } catch (...) {
        // A row still being inserted is cancelled first, so that the removal works on stored rows
        // only.
        if (row.State() != db::dsBrowse)
            row.Cancel();
        RemoveDLDVRows(process, outcome.reference);
        throw;
    }
    outcome.status = process.DLDVStatus();
    RemoveDLDVRows(process, outcome.reference);
    return outcome;
}
