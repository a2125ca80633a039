/*
 * Recovers a list of deals one WID at a time and looks up one local deal for an amendment. Both
 * work through the process object handed in, and the look-up leaves its registration table open
 * with the cursor on the deal found.
 */
#include "processing/recovery/udmProcessSupport.h"

#include "platform/db/Dataset.h"
#include "processing/codec/DatasetFields.h"
#include "processing/records/udmProcess.h"
#include "processing/recovery/udmProcessRecovery.h"

using namespace kyx;

TWidRun RecoverWIDs(TdmProcess& process, const QStringList& wids, const QString& cmf,
                    const std::function<void(int done, int total)>& progress)
{
    TWidRun run;
    const int total = int(wids.size());
    for (int i = 0; i < total; ++i) {
        QString messages;
        // A refused WID does not stop the run: its messages are kept and the next one is tried.
        if (processRecovery(process, wids.at(i), false, messages, true, cmf) != teNone) {
            run.failed = true;
            run.messages << wids.at(i) + QStringLiteral(": ") + messages.trimmed();
        }
        if (progress)
            progress(i + 1, total);
    }
    return run;
}

std::optional<TAmendDeal> AmendDealOf(TdmProcess& process, const QString& wid)
{
    db::Dataset& reg = *process.tblRegT;
    if (!reg.Active())
        reg.Open();
    if (wid.isEmpty() || !reg.Locate(QStringLiteral("Certificate"), wid))
        return std::nullopt;
    const TDatasetFields f(reg);
    const auto t = [&f](const char* name) { return f.text(QString::fromLatin1(name)); };
    // The values fill TAmendDeal by position and all are strings, so a swapped pair would still
    // compile.
    return TAmendDeal{t("Control"),      t("VehVIN"),        t("Dealer"),
                      t("Plate"),        t("EFTAmount"),     process.GetTagCodeString(t("PlateTagCode")),
                      t("Own1LastName"), t("Own1FirstName"), t("Own1MiddleName")};
}
