#pragma once
// The title preloads of the registration screen: a temporary inquiry row asks the host for a title record by
// title number or VIN, the answer is copied into the deal, and the temporary row goes again. The row goes on
// every road out, also when the inquiry could not be made or the host exchange failed, so that no stray
// inquiry shows in the inquiry list.
#include <QString>

class TdmProcess;

struct TTitlePreloadRequest {
    QString Control;     // the deal's control number: the inquiry's requestor
    QString TitleNumber; // used when there is no VIN
    QString VIN;
    QString CheckDigits; // the duplicate title's check digits (MakeReq), when given
    bool PlateRequest = false; // "P" in PlateReq: the duplicate-title road
};

// Nothing is sent when both title number and VIN are empty (false). Errors of the inquiry or the exchange
// pass to the caller after the temporary row was removed.
bool RunTitlePreload(TdmProcess& process, const TTitlePreloadRequest& request);
