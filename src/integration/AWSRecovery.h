#pragma once
// The recovery of typed deal numbers from the dealer's ADP web suite: one connection per run; for each deal the
// groups are tried in order until one holds the deal, then the dealer and customer records are fetched and the
// deal is written as "<deal number>.adp" into the import folder for the import road.
//
// The exchange folder keeps the last request's reply and a copy of each kind of reply for the clerk's support;
// the request itself carries the product server password, so it is deleted as soon as it has been sent.
#include "integration/AIDmsConversation.h"
#include "integration/AWSDocuments.h"

#include <QDate>
#include <QList>
#include <QString>
#include <functional>

struct TAWSDealRow {
    QString DealNumber;
    QString Status = QStringLiteral("Unsent");
};

struct TAWSRecoverySetup {
    TAWSProduct Product;
    QString Host;
    int Port = 0;
    int TimeOutSeconds = 30;
    QStringList Groups;   // AdpGroups in their order
    QString ExchangeDir;  // XML_Last_Request.xml, XML_Last_Reply.xml and the reply copies
    QString ImportDir;    // where the ".adp" files go; empty: none is written
    QString TemplatePath; // the column template
    QByteArray Key;       // the scrambling key
    QDate Today;
    // The short date format as the program's settings hold it ("m" the month).
    QString ShortDateFormat = QStringLiteral("mm/dd/yyyy");
    std::function<void(const QString&)> Log;  // a line of the error log
    std::function<void(const QString&)> Show; // an error box (nothing when unset)
};

class TAWSRecovery
{
public:
    TAWSRecovery(TAWSRecoverySetup setup, IDmsSocket& socket);

    // Recovers every row with a deal number, in order; changed(row) after each status change. False when the
    // web suite could not be reached (the rows keep their status).
    bool Send(QList<TAWSDealRow>& rows, const std::function<void(int)>& changed = {});
    // The requests sent in this run (for the clerk's support and the tests).
    int RequestCount() const { return m_requests; }

    static QString FileNameOf(const QString& dealNumber) { return dealNumber + QStringLiteral(".adp"); }

private:
    QString RecoverDeal(const QString& dealNumber);
    // Sends one request and reads its reply (empty when the request failed).
    QByteArray SendXMLDocument(const QByteArray& request);
    QByteArray Ask(const QByteArray& request, const QString& copyName);
    void ReadCustomers(const QString& group);
    QString WriteADPImportFile(const QString& dealNumber);
    void Fail(const QString& line, bool show);

    TAWSRecoverySetup m_setup;
    IDmsSocket& m_socket;
    TAITagList m_tags;
    int m_requests = 0;
};

// The statuses a row ends with.
namespace aws
{
inline const QString Recovered = QStringLiteral("Registration deal successfully recovered");
inline const QString NoGroups = QStringLiteral("ADP groups must be setup prior to recovering deals");
inline const QString NotFound = QStringLiteral("Registration deal was not found in any ADP group");
inline const QString Problem = QStringLiteral("Problem during recovery processing");
inline const QString BadNumber = QStringLiteral("Deal number may hold only letters, digits and -");
inline const QString NotWritten = QStringLiteral("Recovered, but the import file was not written");
inline const QString Recovering = QStringLiteral("Recovering registration deal");
} // namespace aws
