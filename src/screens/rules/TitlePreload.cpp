/*
 * Fetches a title record by posting a short-lived row to the inquiry table and passing its
 * reference on for the preload. The row is filled and posted step by step, while a scope guard
 * holding the same reference removes it on return or exception.
 */
#include "screens/rules/TitlePreload.h"

#include "platform/db/Dataset.h"
#include "processing/codec/DatasetFields.h"
#include "processing/records/udmProcess.h"

namespace
{
// Removes the temporary inquiry when it leaves scope: cancels it while it is still being written, else deletes
// the posted row of that reference.
class TTemporaryInquiry
{
public:
    TTemporaryInquiry(kyx::db::Dataset& table, QString reference) : m_table(table), m_reference(std::move(reference))
    {
    }
    ~TTemporaryInquiry()
    {
        // An exception must not leave a destructor, least of all while one from the inquiry is
        // already unwinding: that would end the program.
        try {
            if (m_table.State() == kyx::db::dsInsert || m_table.State() == kyx::db::dsEdit)
                m_table.Cancel();
            // Also runs after a cancel, since a row that was back in edit had been posted before
            // and still has to go.
            if (m_table.Locate(QStringLiteral("Reference"), m_reference))
                m_table.Delete();
        } catch (...) {
            // Nothing more can be done here; the row is an inquiry nobody sent.
        }
    }
    TTemporaryInquiry(const TTemporaryInquiry&) = delete;
    TTemporaryInquiry& operator=(const TTemporaryInquiry&) = delete;

private:
    kyx::db::Dataset& m_table;
    QString m_reference;
};
} // namespace

bool RunTitlePreload(TdmProcess& process, const TTitlePreloadRequest& request)
{
    const QString vin = request.VIN.trimmed();
    const QString title = request.TitleNumber.trimmed();
    // Tested after trimming, so a VIN of blanks counts as empty and the title number is used
    // instead.
    if (vin.isEmpty() && title.isEmpty())
        return false;
    kyx::db::Dataset& inquiry = *process.tblInq;
    if (!inquiry.Active())
        inquiry.Open();
    const QString reference = process.NextRandomInq();
    // Made before Append, so a failure in any later step finds the guard in place.
    TTemporaryInquiry guard(inquiry, reference);
    inquiry.Append();
    kyx::TDatasetFields f(inquiry);
    if (request.PlateRequest)
        f.setText(QStringLiteral("PlateReq"), QStringLiteral("P"));
    process.InitInqRecord(inquiry, reference, request.Control);
    if (!vin.isEmpty()) {
        f.setText(QStringLiteral("VINReq"), vin);
        f.setText(QStringLiteral("Request"), vin);
    } else {
        f.setText(QStringLiteral("TitleReq"), title);
        f.setText(QStringLiteral("Request"), title);
    }
    if (!request.CheckDigits.isEmpty())
        f.setText(QStringLiteral("MakeReq"), request.CheckDigits);
    f.setText(QStringLiteral("TransferOption"), QStringLiteral("V"));
    process.PostNewInq();
    process.PreloadInq(reference);
    return true;
}
