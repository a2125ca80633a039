#pragma once
// The registration screen's "&Send to JOF": the current in-transit deal goes to the Jof deal service (rules in
// processing/webservice/JofDeal.h); the deal page it answers opens in the browser, otherwise its messages show.
namespace kyx::db
{
class Dataset;
}

void SendRegtDealToJof(const kyx::db::Dataset& row);
