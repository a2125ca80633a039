#pragma once
// Sending the clerk's marked registrations to the state host in one session: the preliminary record with the
// clerk's inventory confirmation, the pending or completing record, the certificates on acceptance, the
// restore and the inventory return on refusal. Dialogs and printing are reached through the hooks below, so
// the run needs no window.
#include "framework/cServices.h"
#include "processing/records/udmProcessCertificates.h"

#include <QStringList>
#include <functional>
#include <optional>

class TdmProcess;
namespace kyx::db
{
class Dataset;
}

struct TRegtRunHooks {
    // The "Commit/Abandon" confirmation of the items the host reserved: 1 when the clerk kept them (the row
    // holds the chosen items), anything else when abandoned. Without it the reserved items are kept.
    // The row before the send (name=value) may be changed: names the clerk took from the state survive the
    // restore. ConfirmUser of udmProcessInventory.h is the one the program binds.
    std::function<int(kyx::db::Dataset& row, QStringList& preBuf)> ConfirmUser;
    // The report module that prints the certificates (none: nothing prints and the clerk is told).
    IReportService* Reports = nullptr;
    // How many of which papers print; none: the workstation's settings, read from the transaction module's
    // application object when the certificates print.
    std::optional<TCertificateSettings> Certificates;
    // The entry screen's temporary duplicate-title address: cleared before the send (show false), shown again
    // after a restore (show true). Without an open screen nothing happens.
    std::function<void(kyx::db::Dataset& row, bool show)> UpdateDuplicateTitleUI;
};

// Returns the given items of the deal to the host's inventory with one "INVA" record. False without sending
// when there is nothing to return, and when the host did not confirm the return (the reason is logged).
bool processINVA(TdmProcess& process, kyx::db::Dataset& aDataSet, const QString& sControl, const QString& sPlateType,
                 const QString& sPlate, const QString& sSticker, const QString& sWSticker, QStringList& EList);

// Processes the listed controls; on return aControlList holds those now complete. The collected messages are
// shown to the clerk (and returned in messages). True when none was collected. An error that ends the run
// early (database, dialog, printing) is thrown on to the caller after the messages collected until then were
// shown and returned.
bool processRegt(TdmProcess& process, QStringList& aControlList, const TRegtRunHooks& hooks,
                 QStringList* messages = nullptr);
