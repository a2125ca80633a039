#pragma once
// The support company's work on deals the host holds: recovering a list of deals by their WIDs (the applicant
// summary, whose certificates then print) and finding a recovered deal for an amendment. The caller holds an
// open host session around these calls.
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class TdmProcess;

struct TWidRun {
    bool failed = false;
    QStringList messages; // "WID: messages" per WID the host refused
};

// Recovers each WID (by WID, not interactive, for the CMF). A deal already on file is replaced only when its
// recovery succeeds: a refused or lost recovery leaves the local deal as it was. progress(done, total) after
// each WID.
TWidRun RecoverWIDs(TdmProcess& process, const QStringList& wids, const QString& cmf,
                    const std::function<void(int done, int total)>& progress = {});

// The values the amend page shows of the local deal whose certificate is the WID.
struct TAmendDeal {
    QString control, vin, din, plate, eftAmount, transactionType, lastName, firstName, middleName;
};
std::optional<TAmendDeal> AmendDealOf(TdmProcess& process, const QString& wid);
