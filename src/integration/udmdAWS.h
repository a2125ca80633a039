#pragma once
// The ADP web-suite tables of the current company: the one settings row (AdpWebSuite), the groups the deals are
// looked up in (AdpGroups, in the order of their codes) and the work list of the recovery window (AdpGetDeal,
// emptied whenever the window closes it). A missing table is made from the layouts below before it is used.
// The two passwords are kept enciphered with the installation's field key; their clear text exists only in the
// request sent to the web suite. Every write is bound SQL on the company database. No box is shown here.
#include "integration/AWSRecovery.h"

#include <QList>
#include <QString>

class TCDVEncBase;
namespace kyx::db
{
class Session;
}

struct TAWSSettingsRow {
    bool Enabled = false;
    QString LoginName, LoginPassword, HostDmsIpAddress;
    int TimeOut = 30;
    QString ProductName = QStringLiteral("QJW");
    QString ProductServerName;
    QString ProductServerPassword = QStringLiteral("51694ECB28");
    QString PortNumber = QStringLiteral("10224");
};

struct TAWSGroup {
    qint64 GroupCode = 0;
    QString GroupName;
};

class TdmdAWS
{
public:
    struct Environment {
        kyx::db::Session* Session = nullptr;
        QString Database;
        TCDVEncBase* Encryptor = nullptr;
        QString DefaultServerName;     // the setting "AdpProductServerName"
        QString DefaultServerPassword; // the setting "AdpProductServerPassword"
    };
    explicit TdmdAWS(Environment env);

    static const QString AdpWebSuite, AdpGroups, AdpGetDeal;

    // Makes the three tables when missing.
    void VerifyTableExists();
    // The settings table exists (the three tables are then made ready). The row's Enabled is kept as stored and
    // decides nothing: whether deals are recovered is the workstation's choice ("ADPWebSuite"), for every company.
    bool GetEnabled();
    // The settings row (a new one with its defaults when the table holds none).
    TAWSSettingsRow Settings();
    void SaveSettings(const TAWSSettingsRow& row);

    QList<TAWSGroup> Groups();
    qint64 AddGroup(const QString& name);
    void RenameGroup(qint64 code, const QString& name);
    void DeleteGroup(qint64 code);

    // The work list in entry order.
    QList<TAWSDealRow> Deals();
    // Appends one row per deal number (cleaned as typed into the grid; empty ones skipped).
    void SetRecoverList(const QStringList& dealNumbers);
    void SaveDeals(const QList<TAWSDealRow>& rows);
    void ClearDeals();

private:
    void Exec(const QString& sql, const QList<QVariant>& params = {});
    QString Clear(const QVariant& stored) const;
    QVariant Enciphered(const QString& clear) const;
    Environment m_env;
};
