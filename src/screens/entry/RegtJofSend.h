#pragma once
// The registration screen's "&Send to JOF": the current in-transit deal goes to the Jof deal service (rules in
// processing/webservice/JofDeal.h); the deal page it answers opens in the browser, otherwise its messages show.
namespace kyx::db
{
class Dataset;
}
class TCustomKYXApplication;
class TWebServiceGateway;

// app: the workstation's settings, which name the output queues and the dealer systems (nullptr: none);
// webServices: the gateway the deal is sent through.
void SendRegtDealToJof(const kyx::db::Dataset& row, TCustomKYXApplication* app, TWebServiceGateway& webServices);
