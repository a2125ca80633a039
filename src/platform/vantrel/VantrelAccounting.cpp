// The accounting exchange of the host library: the account tables sent to and restored from the host, and the
// day's posting documents the host makes.
#include "platform/vantrel/Vantrel.h"

#include "platform/text/SafeFile.h"

#include <QDir>
#include <QFileInfo>

namespace kyx
{
namespace
{
constexpr int AcctApplicationError = 2;

// The accounting result of a reply; a reply without a number in Code is an application error.
int accountingCode(const HostMessage& reply, QString& errorText)
{
    bool ok = false;
    const int code = reply.field(QStringLiteral("Code")).toInt(&ok);
    errorText = reply.field(QStringLiteral("Message"));
    if (!ok) {
        errorText = QStringLiteral("The host's answer carries no accounting result.");
        return AcctApplicationError;
    }
    return code;
}

// ownerOnly: the file is readable by its owner alone from its first byte (it carries the DMS log-on in clear).
bool writeFile(const QString& path, const QByteArray& bytes, QString& errorText, bool ownerOnly = false)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QString why;
    if (ownerOnly ? WriteOwnerOnlyFile(path, bytes, &why) : WriteFileSafely(path, bytes, &why))
        return true;
    errorText = QStringLiteral("%1 cannot be written: %2").arg(path, why);
    return false;
}
} // namespace

int Vantrel::VantrelSendAcctTable(const QString& companyCode, const QString& tag, const QString& filePath,
                                  QString& errorText)
{
    if (!valuesFit({&companyCode, &tag})) {
        errorText = m_lastError;
        return AcctApplicationError;
    }
    QByteArray content;
    QString why;
    if (!ReadTextFileBytes(filePath, &content, &why, kMaxTextFileBytes, false)) {
        errorText = why;
        return AcctApplicationError;
    }
    HostMessage request(QStringLiteral("ACCTSEND"));
    request.setField(QStringLiteral("Company"), companyCode);
    request.setField(QStringLiteral("Tag"), tag);
    request.setBody(content);
    HostMessage reply;
    if (!ask(request, reply, config().replyTimeoutMs, QStringLiteral("Sending an accounting table to the host")) ||
        replyResult(reply, false) != vtSuccess) {
        errorText = m_lastError;
        return AcctApplicationError;
    }
    return accountingCode(reply, errorText);
}

int Vantrel::VantrelGetAcctTable(const QString& companyCode, const QString& tag, const QString& filePath,
                                 QString& errorText)
{
    if (!valuesFit({&companyCode, &tag})) {
        errorText = m_lastError;
        return AcctApplicationError;
    }
    HostMessage request(QStringLiteral("ACCTGET"));
    request.setField(QStringLiteral("Company"), companyCode);
    request.setField(QStringLiteral("Tag"), tag);
    HostMessage reply;
    if (!ask(request, reply, config().replyTimeoutMs,
             QStringLiteral("Recovering an accounting table from the host")) ||
        replyResult(reply, false) != vtSuccess) {
        errorText = m_lastError;
        return AcctApplicationError;
    }
    const int code = accountingCode(reply, errorText);
    // The interface rows recovered carry the DMS log-on in clear; a recovered table is read by this run alone.
    if (code < 1 && !writeFile(filePath, reply.body(), errorText, true))
        return AcctApplicationError;
    return code;
}

int Vantrel::VantrelGeneratePosting(const QString& companyCode, const QString& date, const QString& dms,
                                    const QStringList& requestPaths, QString& errorText)
{
    if (!valuesFit({&companyCode, &date, &dms})) {
        errorText = m_lastError;
        return AcctApplicationError;
    }
    HostMessage request(QStringLiteral("GENPOST"));
    request.setField(QStringLiteral("Company"), companyCode);
    request.setField(QStringLiteral("Date"), date);
    request.setField(QStringLiteral("DMS"), dms);
    HostMessage reply;
    if (!ask(request, reply, config().replyTimeoutMs, QStringLiteral("Asking the host for the posting documents")) ||
        replyResult(reply, false) != vtSuccess) {
        errorText = m_lastError;
        return AcctApplicationError;
    }
    const int code = accountingCode(reply, errorText);
    if (code >= 1)
        return code;
    // The documents travel one after the other; each length says where the next begins.
    const QByteArray& body = reply.body();
    qsizetype at = 0;
    for (int n = 0; n < requestPaths.size(); ++n) {
        bool ok = false;
        const qsizetype length = reply.field(QStringLiteral("Length%1").arg(n + 1)).toLongLong(&ok);
        if (!ok || length < 0 || at + length > body.size()) {
            errorText = QStringLiteral("The host's posting documents are incomplete.");
            return AcctApplicationError;
        }
        // The user validation and the header carry the dealer's DMS user and password as they must be sent.
        if (length > 0 && !writeFile(requestPaths.at(n), body.mid(at, length), errorText, true))
            return AcctApplicationError;
        at += length;
    }
    return code;
}

} // namespace kyx
