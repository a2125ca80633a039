#pragma once
// The licence-verification actions of the hub: the verification window and the "&Inquiries" screen.
class TdmdHub;

void RegisterDldvActions(TdmdHub& hub);
