// The log-on windows of the host library: an expired password and the user's verification method.
#include "platform/vantrel/Vantrel.h"

#include <QSysInfo>

namespace kyx
{

// Asks for a new password up to three times, has the host store it, then logs on with it at once.
// The result is that logon's own. It returns false when no prompt is set, the clerk cancels or the
// third try is refused.
bool Vantrel::renewExpiredPassword(const QString& cmf, const QString& userId, const QString& password,
                                   const QString& productVersion, const QString& appRootKey)
{
    // The first prompt shows why the logon failed, so the text is saved before later calls can
    // change m_lastError.
    QString reason = m_lastError;
    // The clerk may mistype the new one; each refusal is shown with the next request until the clerk gives up.
    for (int attempt = 0; attempt < 3 && m_newPasswordPrompt; ++attempt) {
        const QString newPassword = m_newPasswordPrompt(reason);
        if (newPassword.isEmpty())
            break;
        if (VantrelXoqHostUpdatePw(cmf, productVersion, userId, password, newPassword) != vtSuccess) {
            reason = m_lastError.isEmpty() ? QStringLiteral("The host refused the new password.") : m_lastError;
            continue;
        }
        // Nothing reads this flag afterwards, so one renewal never leads to another from here.
        bool expired = false;
        return preAuthenticateOnce(cmf, userId, newPassword, productVersion, appRootKey, expired);
    }
    // Leaves the latest refusal, or the original logon error if nothing was tried, for the caller
    // to show.
    m_lastError = reason;
    return false;
}

QString Vantrel::VantrelPCID() const
{
    const QByteArray id = QSysInfo::machineUniqueId();
    return id.isEmpty() ? QSysInfo::machineHostName() : QString::fromLatin1(id);
}

// False covers three cases alike: no reply, a refusal, and a reply whose Exists field is not "1".
bool Vantrel::VantrelIsAuthPrefExist()
{
    HostMessage request(QStringLiteral("AUTHPREF"));
    request.setField(QStringLiteral("CMF"), m_account.cmf);
    request.setField(QStringLiteral("User"), m_userId);
    request.setField(QStringLiteral("Proof"), m_account.proof);
    HostMessage reply;
    if (!ask(request, reply, config().replyTimeoutMs, QStringLiteral("Asking the host for the verification method")) ||
        replyResult(reply, false) != vtSuccess)
        return false;
    return reply.field(QStringLiteral("Exists")) == QLatin1String("1");
}

void Vantrel::VantrelXoqAuthPref()
{
    const QString method = m_authPrefPrompt ? m_authPrefPrompt() : QString();
    if (method.isEmpty())
        return;
    // The same request kind as the query above; here it also carries the Method field.
    HostMessage request(QStringLiteral("AUTHPREF"));
    request.setField(QStringLiteral("CMF"), m_account.cmf);
    request.setField(QStringLiteral("User"), m_userId);
    request.setField(QStringLiteral("Method"), method);
    request.setField(QStringLiteral("Proof"), m_account.proof);
    HostMessage reply;
    if (ask(request, reply, config().replyTimeoutMs, QStringLiteral("Storing the verification method at the host")))
        replyResult(reply, false);
}

} // namespace kyx
