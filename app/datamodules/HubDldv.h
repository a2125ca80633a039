#pragma once
// The licence-verification actions of the hub: the verification window and the "&Inquiries" screen, over the
// transaction module's inquiries.
#include "framework/cServices.h"

class TdmdHub;
class TdmProcess;

void RegisterDldvActions(TdmdHub& hub, const TServiceLink<TdmProcess>& process);
