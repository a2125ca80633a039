#pragma once
// The licence-verification actions of the hub: the verification window and the "&Inquiries" screen, over the
// transaction module's inquiries.
#include "framework/cServices.h"

class TCustomKYXApplication;
class TdmdHub;
class TdmProcess;

// app: the application object, whose clerk's role opens the inquiries screen for amending (nullptr: it does not).
void RegisterDldvActions(TdmdHub& hub, TCustomKYXApplication* app, const TServiceLink<TdmProcess>& process);
