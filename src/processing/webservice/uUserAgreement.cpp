/*
 * Asks the user agreement service for a party's status, records an acceptance or lists earlier
 * ones. Each of the three first fetches the address through m_address and stops there when it is
 * empty. Status and Record get their client from Client and report failures through m_warn and
 * m_log; List fetches the address itself, because its failure text goes to the caller's message
 * and not to m_warn.
 */
#include "processing/webservice/uUserAgreement.h"

#include "platform/ini/IniFile.h"
#include "platform/pelkrin/UserAgreementContract.h"

#include <QDir>
#include <QFileInfo>

QString UserAgreementAddress(const QString& iniPath, const QString& region, QString* error)
{
    const kyx::IniFile ini(iniPath);
    // The comparison is exact, so "prod" or an empty region reads the TEST key.
    const QString key = region == QLatin1String("PROD") ? QStringLiteral("PROD") : QStringLiteral("TEST");
    QString address;
    if (QFileInfo::exists(ini.pathOnDisk()))
        address = ini.readString(u"URL", key).trimmed();
    // *error is written only on failure, so success shows in the returned address. A value of
    // blanks counts as missing.
    if (address.isEmpty() && error != nullptr)
        *error = QStringLiteral("No address is set for the user agreement service in %1 (section [URL], key %2).")
                     .arg(QDir::toNativeSeparators(iniPath), key);
    return address;
}

TUserAgreementService::TUserAgreementService(std::function<QString(QString*)> address, int timeoutMs,
                                             std::function<void(const QString&)> warn,
                                             std::function<void(const QString&)> log)
    : m_address(std::move(address)), m_timeoutMs(timeoutMs), m_warn(std::move(warn)), m_log(std::move(log))
{
}

QString TUserAgreementService::ShortDate(const QDate& date)
{
    // The pattern is fixed, not the locale's: 5 March 2024 gives "03/05/2024". List sends the
    // empty text for an unset begin or end date.
    return date.isValid() ? date.toString(QStringLiteral("MM/dd/yyyy")) : QString();
}

// m_address is asked anew each time, so a changed setting can take effect on the next call. An
// empty warning shows the clerk nothing, but the reason is still logged.
std::optional<kyx::UserAgreementSoap> TUserAgreementService::Client(const QString& warning) const
{
    QString reason;
    const QString address = m_address ? m_address(&reason) : QString();
    if (address.isEmpty()) {
        // Nothing was tried: the clerk is told which setting is missing, not to look at the connection.
        if (m_log)
            m_log(reason);
        if (m_warn && !warning.isEmpty())
            m_warn(reason.isEmpty() ? warning : reason);
        return std::nullopt;
    }
    return kyx::UserAgreementSoap({address, m_timeoutMs});
}

std::optional<QString> TUserAgreementService::Status(const TAgreementParty& p, const QString& warning) const
{
    const std::optional<kyx::UserAgreementSoap> client = Client(warning);
    if (!client)
        return std::nullopt;
    const kyx::UserAgreementText answer =
        client->Read({p.jurisdiction, p.userId, p.cmf, p.hardwareId, p.contractName, p.contractRevision});
    if (!answer.ok) {
        if (m_log)
            m_log(answer.error);
        if (m_warn && !warning.isEmpty())
            m_warn(warning);
        return std::nullopt;
    }
    return answer.text;
}

bool TUserAgreementService::Record(const TAgreementParty& p, const QDate& contractDate, const QString& warning,
                                   QString* refusal) const
{
    const std::optional<kyx::UserAgreementSoap> client = Client(warning);
    if (!client)
        return false;
    const kyx::UserAgreementText answer =
        client->CreateEx({p.jurisdiction, p.userId, p.cmf, p.hardwareId, p.contractName, p.contractRevision,
                          p.userName, p.din, ShortDate(contractDate)});
    if (!answer.ok) {
        if (m_log)
            m_log(answer.error);
        if (m_warn && !warning.isEmpty())
            m_warn(warning);
        return false;
    }
    // An answered call is not yet a recorded one: a text other than Success is a refusal. It is
    // logged and handed to the caller without m_warn, so telling the clerk is up to the caller.
    if (answer.text == kyx::uaws::Success)
        return true;
    if (m_log)
        m_log(QStringLiteral("The user agreement service did not record the acceptance: %1").arg(answer.text));
    if (refusal != nullptr)
        *refusal = answer.text;
    return false;
}

std::optional<QList<TAgreementAcceptance>> TUserAgreementService::List(const TAgreementListQuery& q,
                                                                       QString* message) const
{
    // The logged reason and the shown text are separate: a missing address shows its own reason,
    // while a service failure logs its detail and shows AGREEMENT_LIST_ERROR.
    const auto fail = [&](const QString& reason, const QString& shown) {
        if (m_log && !reason.isEmpty())
            m_log(reason);
        if (message != nullptr)
            *message = shown;
        return std::nullopt;
    };
    QString reason;
    const QString address = m_address ? m_address(&reason) : QString();
    if (address.isEmpty())
        return fail(reason, reason.isEmpty() ? AGREEMENT_LIST_ERROR : reason);
    const kyx::UserAgreementSelection answer = kyx::UserAgreementSoap({address, m_timeoutMs}).SelectEx(
        {q.jurisdiction, q.userId, q.cmf, q.hardwareId, q.contractRev, ShortDate(q.beginDate), ShortDate(q.endDate)});
    if (!answer.ok)
        return fail(answer.error, AGREEMENT_LIST_ERROR);
    if (answer.results != kyx::uaws::Success)
        return fail(QStringLiteral("The user agreement service answered %1 to the list request.").arg(answer.results),
                    AGREEMENT_LIST_ERROR);
    // No matches give an empty list, unlike the nullopt of a failure, and message stays untouched.
    QList<TAgreementAcceptance> rows;
    for (const QHash<QString, QString>& item : answer.items) {
        // A field absent from the answer becomes empty text, and the row is kept.
        const auto v = [&item](const char* name) { return item.value(QString::fromLatin1(name)); };
        rows.append({v("UserId"), v("UserName"), v("Jurisdiction"), v("HardwareId"), v("CMF"), v("DIN"),
                     v("ContractName"), v("ContractRevision"), v("ContractDate")});
    }
    return rows;
}

std::optional<QList<TAgreementAcceptance>> TUserAgreementService::confidAgreementList(const TAgreementListQuery& query,
                                                                                     QString* message)
{
    // Both lists run the same request, so what sets them apart must come from the query.
    return List(query, message);
}

std::optional<QList<TAgreementAcceptance>> TUserAgreementService::nmvtisAgreementList(const TAgreementListQuery& query,
                                                                                     QString* message)
{
    return List(query, message);
}

bool ProcessUserConfidAgreement(const TUserAgreementService& service, TAgreementParty party, const QDate& today,
                                const std::function<std::optional<QString>()>& showForm)
{
    const std::optional<QString> name = showForm ? showForm() : std::nullopt;
    // Blanks alone count as no name and nothing is sent. Otherwise the name is recorded as typed,
    // outer spaces included.
    if (!name || name->trimmed().isEmpty())
        return false;
    party.userName = *name;
    // No refusal text is asked for, so its wording reaches only the log; the caller sees false.
    return service.Record(party, today, CONFID_AGREEMENT_WARNING);
}
