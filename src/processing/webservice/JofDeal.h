#pragma once
// Sending an in-transit deal to the Jof deal and title service: the request (TJOFParams) is filled from the
// workstation, the deal's dealer system and the registration row, and the deal travels as one JSON object
// (each key once) built from the columns that hold each key's meaning, enciphered columns deciphered.
#include "platform/pelkrin/PelkrinParams.h"
#include "processing/webservice/JofAccountLink.h"

#include <QHash>
#include <QJsonObject>
#include <QString>
#include <functional>

// The registration row as the deal record reads it: a column's plain text (deciphered, empty when null).
using TJofColumn = std::function<QString(const QString& column)>;

// The deal record's keys and values.
QJsonObject JofDealObject(const TJofColumn& column);
// The deal record as sent: compact JSON.
QString JofDealRecord(const TJofColumn& column);

// What the request needs beyond the row.
struct TJofDealContext {
    TJofLinkContext Link;  // user, versions, region, state code, company host code, default enterprise id
    QString OutputQueueProd, OutputQueueTest;
    // The dealer-system names by the three-letter prefix an imported deal's marker carries.
    QHash<QString, QString> DMSExtensions;
    // The store and enterprise ids configured for a company host code and dealer system.
    std::function<void(const QString& cmf, const QString& dms, QString& enterpriseId, QString& storeId)> LoadDUQConfig;
};

// Fills the request fields (the gateway has filled the credentials).
void FillJofDealParams(kyx::TJOFParams& params, const TJofDealContext& context, const TJofColumn& column);

// What the clerk is shown of the answer: an address to open, or the messages (information, then error).
// What the Jof service answered: an address to open, a notice, or an error.
struct TJofAnswer {
    QString Address, Information, Error;
};
// The answer as the service gave it. Only an http or https address is taken: the address is outside input, and a
// file or program must never run.
TJofAnswer JofAnswer(const kyx::TJOFParams& params);
using TJofDealOutcome = TJofAnswer;
// As JofAnswer; a deal the service neither took nor explained is an error.
TJofDealOutcome JofDealOutcome(const kyx::TJOFParams& params);
