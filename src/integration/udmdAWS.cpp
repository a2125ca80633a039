/*
 * Keeps three tables of the company database: one settings row, a list of groups and a list of
 * deals with their status. Most methods first make the missing tables, then read rows in a fixed
 * order or write through Exec, which binds the values and names the company database. Writes of
 * several statements run in one transaction that counts only once Commit is reached. Passwords are
 * enciphered on the way into the settings row and deciphered on the way out, so callers handle
 * clear text.
 */
#include "integration/udmdAWS.h"

#include "Lib/encryption/CDVEncBase.h"
#include "platform/db/FieldType.h"
#include "platform/db/Schema.h"
#include "platform/db/Session.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "platform/db/WorkstationLocks.h"

#include <stdexcept>

using kyx::db::FieldDef;
using kyx::db::FieldDefList;

const QString TdmdAWS::AdpWebSuite = QStringLiteral("AdpWebSuite");
const QString TdmdAWS::AdpGroups = QStringLiteral("AdpGroups");
const QString TdmdAWS::AdpGetDeal = QStringLiteral("AdpGetDeal");

namespace
{
// The layouts of the three tables, declared once.
FieldDefList Layout(const QString& table)
{
    using namespace kyx::db;
    // Both password columns are 120 wide because they hold the enciphered text, not what was
    // typed.
    if (table == TdmdAWS::AdpWebSuite)
        return {{QStringLiteral("Enabled"), ftBoolean, 0},          {QStringLiteral("LoginName"), ftString, 35},
                {QStringLiteral("LoginPassword"), ftString, 120},   {QStringLiteral("HostDmsIpAddress"), ftString, 35},
                {QStringLiteral("TimeOut"), ftInteger, 0},          {QStringLiteral("ProductName"), ftString, 15},
                {QStringLiteral("ProductServerName"), ftString, 15},
                {QStringLiteral("ProductServerPassword"), ftString, 120},
                {QStringLiteral("PortNumber"), ftString, 10}};
    if (table == TdmdAWS::AdpGroups)
        return {{QStringLiteral("GroupCode"), ftAutoInc, 0}, {QStringLiteral("GroupName"), ftString, 35}};
    // Reached for every other name, so a fourth table needs its own test above or it would get the
    // deal columns.
    return {{QStringLiteral("DealNumber"), ftString, 15}, {QStringLiteral("Status"), ftString, 50}};
}
} // namespace

TdmdAWS::TdmdAWS(Environment env) : m_env(std::move(env))
{
    // The other methods use the session without testing it, so a null one is refused here.
    if (!m_env.Session)
        throw std::invalid_argument("the web-suite tables need a database session");
}

void TdmdAWS::Exec(const QString& sql, const QList<QVariant>& params)
{
    m_env.Session->ExecSQL(sql, params, m_env.Database);
}

void TdmdAWS::VerifyTableExists()
{
    // Existing tables are left as they are, which makes this cheap to repeat before each use; a
    // changed layout does not reach a table already made.
    for (const QString& table : {AdpWebSuite, AdpGroups, AdpGetDeal})
        if (!m_env.Session->TableExists(m_env.Database, table))
            kyx::db::CreateTable(*m_env.Session, m_env.Database, table, Layout(table), {});
}

bool TdmdAWS::GetEnabled()
{
    // The presence of the settings table decides the answer; the Enabled column is not read.
    // Without that table nothing is created.
    if (!m_env.Session->TableExists(m_env.Database, AdpWebSuite))
        return false;
    VerifyTableExists();
    return true;
}

QString TdmdAWS::Clear(const QVariant& stored) const
{
    // An empty stored value, or a missing encryptor, reads as an empty password instead of raising
    // an error.
    if (stored.isNull() || stored.toString().isEmpty())
        return {};
    if (!m_env.Encryptor)
        return {};
    return m_env.Encryptor->DecryptString(stored).toString();
}

QVariant TdmdAWS::Enciphered(const QString& clear) const
{
    // An empty password is stored empty and needs no encryptor. Any other password without one
    // throws, so clear text never reaches the table.
    if (clear.isEmpty())
        return QString();
    if (!m_env.Encryptor)
        throw ECDVCipherError("a password cannot be stored: no field encryptor is set up");
    return m_env.Encryptor->EncryptString(clear);
}

TAWSSettingsRow TdmdAWS::Settings()
{
    VerifyTableExists();
    // The columns are read below by position, 0 to 8, so this list and those reads must change
    // together.
    const QString sql =
        m_env.Session
            ->Translate(QStringLiteral("select Enabled, LoginName, LoginPassword, HostDmsIpAddress, TimeOut, ProductName, "
                                       "ProductServerName, ProductServerPassword, PortNumber from AdpWebSuite order by rowid"),
                        m_env.Database)
            .Sql;
    kyx::db::Statement row(*m_env.Session, sql, AdpWebSuite);
    TAWSSettingsRow s;
    // No row has been saved yet: the server defaults come from the environment. The default
    // password is already clear text and does not pass through Clear.
    if (!row.Step()) {
        s.ProductServerName = m_env.DefaultServerName;
        if (!m_env.DefaultServerPassword.isEmpty())
            s.ProductServerPassword = m_env.DefaultServerPassword;
        return s;
    }
    s.Enabled = row.Column(0).toBool();
    s.LoginName = row.Column(1).toString();
    s.LoginPassword = Clear(row.Column(2));
    s.HostDmsIpAddress = row.Column(3).toString();
    // Only a null becomes 30; a stored 0 stays 0.
    s.TimeOut = row.ColumnIsNull(4) ? 30 : static_cast<int>(row.ColumnInt64(4));
    s.ProductName = row.Column(5).toString();
    s.ProductServerName = row.Column(6).toString();
    s.ProductServerPassword = Clear(row.Column(7));
    s.PortNumber = row.Column(8).toString();
    return s;
}

void TdmdAWS::SaveSettings(const TAWSSettingsRow& s)
{
    VerifyTableExists();
    kyx::db::Transaction work(*m_env.Session, AdpWebSuite);
    // Deleting first keeps the table at one row. Enciphering the passwords below can still throw,
    // and Commit is then not reached.
    Exec(QStringLiteral("delete from AdpWebSuite"));
    // Login name and host address are stored in upper case; the product fields and passwords keep
    // their case.
    Exec(QStringLiteral("insert into AdpWebSuite (Enabled, LoginName, LoginPassword, HostDmsIpAddress, TimeOut, "
                        "ProductName, ProductServerName, ProductServerPassword, PortNumber) values (?,?,?,?,?,?,?,?,?)"),
         {s.Enabled ? 1 : 0, s.LoginName.toUpper(), Enciphered(s.LoginPassword), s.HostDmsIpAddress.toUpper(), s.TimeOut,
          s.ProductName, s.ProductServerName, Enciphered(s.ProductServerPassword), s.PortNumber});
    work.Commit();
}

QList<TAWSGroup> TdmdAWS::Groups()
{
    VerifyTableExists();
    const QString sql = m_env.Session
                            ->Translate(QStringLiteral("select GroupCode, GroupName from AdpGroups order by GroupCode"),
                                        m_env.Database)
                            .Sql;
    kyx::db::Statement rows(*m_env.Session, sql, AdpGroups);
    QList<TAWSGroup> groups;
    while (rows.Step())
        groups << TAWSGroup{rows.ColumnInt64(0), rows.Column(1).toString()};
    return groups;
}

qint64 TdmdAWS::AddGroup(const QString& name)
{
    VerifyTableExists();
    kyx::db::Transaction work(*m_env.Session, AdpGroups);
    // Taken before the highest code is read. With codes 1, 2 and 5 the next is 6, and an empty
    // table starts at 1. If the highest group is deleted, its code is given out again.
    kyx::db::LockDraw(*m_env.Session, m_env.Database, AdpGroups);
    // The code is drawn inside the write: two workstations never get the same one.
    const qint64 code =
        m_env.Session->SelectValue(QStringLiteral("select coalesce(max(GroupCode), 0) + 1 from AdpGroups"), {}, m_env.Database)
            .toLongLong();
    Exec(QStringLiteral("insert into AdpGroups (GroupCode, GroupName) values (?, ?)"), {code, name.trimmed()});
    work.Commit();
    return code;
}

void TdmdAWS::RenameGroup(qint64 code, const QString& name)
{
    // The tables are not made here, so AdpGroups must already exist. A code that matches no row
    // changes nothing.
    Exec(QStringLiteral("update AdpGroups set GroupName = ? where GroupCode = ?"), {name.trimmed(), code});
}

void TdmdAWS::DeleteGroup(qint64 code)
{
    Exec(QStringLiteral("delete from AdpGroups where GroupCode = ?"), {code});
}

QList<TAWSDealRow> TdmdAWS::Deals()
{
    VerifyTableExists();
    const QString sql = m_env.Session
                            ->Translate(QStringLiteral("select DealNumber, Status from AdpGetDeal order by rowid"),
                                        m_env.Database)
                            .Sql;
    kyx::db::Statement rows(*m_env.Session, sql, AdpGetDeal);
    QList<TAWSDealRow> deals;
    while (rows.Step())
        deals << TAWSDealRow{rows.Column(0).toString(), rows.Column(1).toString()};
    return deals;
}

void TdmdAWS::SetRecoverList(const QStringList& dealNumbers)
{
    VerifyTableExists();
    kyx::db::Transaction work(*m_env.Session, AdpGetDeal);
    // Rows already in the table stay and these are added after them; ClearDeals empties it.
    // Entries that are empty once cleaned are skipped, and the others start with the default
    // status of TAWSDealRow.
    for (const QString& typed : dealNumbers) {
        const QString deal = CleanDealNumber(typed);
        if (!deal.isEmpty())
            Exec(QStringLiteral("insert into AdpGetDeal (DealNumber, Status) values (?, ?)"), {deal, TAWSDealRow().Status});
    }
    work.Commit();
}

void TdmdAWS::SaveDeals(const QList<TAWSDealRow>& rows)
{
    VerifyTableExists();
    kyx::db::Transaction work(*m_env.Session, AdpGetDeal);
    // The list replaces the whole table, so an empty list leaves no rows. The status is cut to the
    // 50 characters of its column; the deal number is stored as given.
    Exec(QStringLiteral("delete from AdpGetDeal"));
    for (const TAWSDealRow& row : rows)
        Exec(QStringLiteral("insert into AdpGetDeal (DealNumber, Status) values (?, ?)"),
             {row.DealNumber, row.Status.left(50)});
    work.Commit();
}

void TdmdAWS::ClearDeals()
{
    // A missing table already counts as cleared, so it is not created just to be emptied.
    if (m_env.Session->TableExists(m_env.Database, AdpGetDeal))
        Exec(QStringLiteral("delete from AdpGetDeal"));
}
