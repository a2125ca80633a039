#pragma once
// The direct road's staging: the gateway's deal lines into RegtImport rows by the field map (DUQImport.h), with
// the rules of the "QEL" dealer system and the before-post step of every staged row.
#include "integration/DUQImport.h"
#include "integration/StagedImport.h"

#include <QString>
#include <QStringList>
#include <functional>

class TWebServiceGateway;

namespace kyx::db
{
class Dataset;
class Session;
class Table;
} // namespace kyx::db

// The request and its destination.
// The deal exception lines of a direct import ("<deal or stock number>|<the dealer system's text>") in the clerk's
// words: one line per deal that did not come, its number and the reason the dealer system gave. A line of
// another form is shown as it came.
QString DealExceptionsText(const QStringList& lines);

struct TDealImportParams {
    QString stateCode = QStringLiteral("38"); // "DUQStateCode"
    QString customerType = QStringLiteral("XOQ");
    QString dealIdType; // "StockNumber" or "DealNumber"
    QString dealIds;    // joined by ","
    QString cmf, enterpriseId, storeId, importDms;
};

class TDUQDirectImport
{
public:
    TDUQDirectImport(kyx::db::Table& staging, kyx::db::Session& session, TDealImportParams params,
                     const kyx::import::TDUQImportParser& parser, kyx::import::TDUQCompanyFlags flags,
                     bool odometerStatus);

    std::function<void(int n, int total)> OnUpdateImportProgress;
    std::function<int()> NextReg;                 // the staged row's id
    std::function<void(const QString&)> Log;      // lines for the error log
    std::function<void(const QString&)> Inform;   // the deal exception lines, shown to the clerk
    TWebServiceGateway* WebServices = nullptr;    // the gateway called (none: the call fails)

    // Calls the gateway and stages its deal lines; false when the call failed (then nothing is staged).
    bool PerformDUQImport();
    // Stages the lines; the controls staged are added to StagedControls.
    void BindDUQDealData(const QStringList& lines);
    void DUQImportBeforePost(kyx::db::Dataset& row);

    // The key of the import run, written into every row staged (a new one unless the caller gives its run's).
    QString ImportRun = NewImportRun();
    QStringList StagedControls;
    QString Failure; // why the gateway call failed

private:
    void SetColumn(kyx::db::Dataset& row, const QString& column, const QString& value);
    void SetQelColumn(kyx::db::Dataset& row, const QString& column, const QString& value);
    bool StageLine(const QString& line, int n, int total);
    void DropStagedByThisRequest(const QString& control);
    void SetStagedColumns(const kyx::import::TPairs& kv, int n);

    kyx::db::Table& m_staging;
    kyx::db::Session& m_session;
    TDealImportParams m_params;
    const kyx::import::TDUQImportParser& m_parser;
    kyx::import::TDUQCompanyFlags m_flags;
    bool m_odometerStatus;
};
