// The host library's smaller calls: the held password, messages, remote files, password reset, its windows and
// its communications log.
#include "platform/vantrel/Vantrel.h"

#include "platform/text/SafeFile.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

namespace kyx
{
namespace
{
constexpr int MaxLogLines = 500;
const QString HandlePrefix = QStringLiteral("vantrel-held:");
} // namespace

// Length is counted in QString's 16-bit units and the limit itself passes: 255 units are accepted,
// 256 are refused. The check stops at the first value that is too long, and callers run it before
// they build a request.
bool Vantrel::valuesFit(std::initializer_list<const QString*> values)
{
    for (const QString* value : values)
        if (value->size() > VantrelMaxText) {
            m_lastError = QStringLiteral("A value longer than %1 characters was refused; nothing was sent to the host.")
                              .arg(VantrelMaxText);
            return false;
        }
    return true;
}

QString Vantrel::passwordFor(const QString& passwordOrHandle) const
{
    // An empty handle means that no password is held, so an empty argument must not match it; it
    // falls through and is returned as the literal text.
    if (!m_passwordHandle.isEmpty() && passwordOrHandle == m_passwordHandle)
        return m_account.password;
    return passwordOrHandle;
}

void Vantrel::holdPassword(const QString& password)
{
    // Holding the same password again keeps the handle, so copies that callers have cached still
    // compare equal. A missing handle goes on, so that one is made.
    if (password == m_account.password && !m_passwordHandle.isEmpty())
        return;
    m_account.password = password;
    if (password.isEmpty()) {
        m_passwordHandle.clear();
        return;
    }
    // The handle is random and not computed from the password, so it reveals nothing about it. The
    // hex numbers are not padded, so its length varies up to 45 characters (13 of prefix and twice
    // 16), well under VantrelMaxText.
    QRandomGenerator* random = QRandomGenerator::system();
    m_passwordHandle = HandlePrefix + QString::number(random->generate64(), 16) + QString::number(random->generate64(), 16);
}

void Vantrel::note(const QString& what, bool ok)
{
    // A failure line takes its reason from m_lastError, so callers must set that before they call
    // this. The texts go into one arg call, so a "%3" inside `what` is not replaced.
    m_log.append(QStringLiteral("%1  %2: %3")
                     .arg(QDateTime::currentDateTime().toString(QStringLiteral("MM/dd/yyyy hh:mm:ss")), what,
                          ok ? QStringLiteral("done") : QStringLiteral("failed ") + m_lastError));
    // One line was just appended, so dropping the oldest one is enough: 501 lines become 500.
    if (m_log.size() > MaxLogLines)
        m_log.removeFirst();
}

void Vantrel::VantrelEnableMessage(const QString& companyCode)
{
    if (!valuesFit({&companyCode}))
        return;
    // Set before the host is asked, so the company is followed even when the request fails. An
    // empty code makes messageCompany() fall back to m_companyCode.
    m_messageCompany = companyCode;
    HostMessage request(QStringLiteral("ENABLEMSG"));
    request.setField(QStringLiteral("Company"), companyCode);
    HostMessage reply;
    const bool ok = ask(request, reply, config().pollTimeoutMs, QStringLiteral("Asking the state host for messages")) &&
                    replyResult(reply, false) == vtSuccess;
    note(QStringLiteral("Messages for %1").arg(companyCode), ok);
}

int Vantrel::VantrelGetRemoteFile(const QString& cmf, const QString& remoteName, const QString& localPath)
{
    // The limit covers localPath too: a path of 256 characters returns 0 before the host is asked.
    if (!valuesFit({&cmf, &remoteName, &localPath}))
        return 0;
    HostMessage request(QStringLiteral("GETFILE"));
    request.setField(QStringLiteral("CMF"), cmf);
    request.setField(QStringLiteral("Name"), remoteName);
    HostMessage reply;
    if (!ask(request, reply, config().replyTimeoutMs, QStringLiteral("Downloading %1 from the host").arg(remoteName)) ||
        replyResult(reply, false) != vtSuccess) {
        note(QStringLiteral("Download of %1").arg(remoteName), false);
        return 0;
    }
    // A missing or non-numeric Status reads as 0, so the caller gets the same result as for a
    // failed request.
    const int status = reply.field(QStringLiteral("Status")).toInt();
    if (status != 200) {
        note(QStringLiteral("Download of %1 (status %2)").arg(remoteName).arg(status), false);
        return status;
    }
    QDir().mkpath(QFileInfo(localPath).absolutePath());
    QString why;
    if (!WriteFileSafely(localPath, reply.body(), &why)) {
        // Set before note(), which copies it into the log line.
        m_lastError = QStringLiteral("The file %1 cannot be written: %2").arg(localPath, why);
        note(QStringLiteral("Download of %1").arg(remoteName), false);
        return 0;
    }
    note(QStringLiteral("Download of %1").arg(remoteName), true);
    return 200;
}

void Vantrel::VantrelInitialize(const QString& registryKey, const QString&, const QString&)
{
    m_registryKey = registryKey;
}

void Vantrel::VantrelXoqResetPassword(const QString& kind, const QString& companyCode, const QString& userId,
                                      const QString&, const QString& text, const QString& registryKey, const QString&,
                                      const QString&, const QString&, QString* replyText)
{
    // Cleared first, so the early returns below leave the caller an empty text and not an old one.
    if (replyText != nullptr)
        replyText->clear();
    if (kind != QLatin1String("A") && kind != QLatin1String("P")) {
        m_lastError = QStringLiteral("Unknown password reset request %1.").arg(kind);
        return;
    }
    if (!valuesFit({&companyCode, &userId, &text, &registryKey}))
        return;
    HostMessage request(QStringLiteral("RESETPW"));
    request.setField(QStringLiteral("Kind"), kind);
    request.setField(QStringLiteral("CMF"), companyCode);
    request.setField(QStringLiteral("User"), userId);
    request.setField(QStringLiteral("Text"), text);
    HostMessage reply;
    const bool asked = ask(request, reply, config().replyTimeoutMs, QStringLiteral("Asking the host for a password reset"));
    const bool ok = asked && replyResult(reply, false) == vtSuccess;
    note(QStringLiteral("Password reset (%1) of %2").arg(kind, userId), ok);
    // This depends on `asked`, not `ok`: a host that refuses the reset still has its Message
    // passed on, while a failed exchange gives the library's own reason.
    if (replyText != nullptr)
        *replyText = asked ? reply.field(QStringLiteral("Message")) : m_lastError;
}

void Vantrel::VantrelConfiguration()
{
    if (!m_configurationWindow)
        return;
    const std::optional<VantrelConfig> changed = m_configurationWindow(config());
    if (!changed)
        return;
    // The new settings take effect before they are stored, and do so even when no store is set.
    configure(*changed);
    if (m_configurationStore)
        m_configurationStore(*changed);
}

void Vantrel::VantrelViewMsg()
{
    HostMessage request = messagesRequest();
    // Read back from the request, so the log line names the company that was really asked about.
    const QString company = request.field(QStringLiteral("Company"));
    request.setField(QStringLiteral("Read"), QStringLiteral("1"));
    HostMessage reply;
    const bool ok = ask(request, reply, config().replyTimeoutMs, QStringLiteral("Reading the state host's messages")) &&
                    replyResult(reply, false) == vtSuccess;
    note(QStringLiteral("Messages of %1 read").arg(company), ok);
    if (!m_textWindow)
        return;
    QString text = ok ? QString::fromLatin1(reply.body()) : m_lastError;
    // A body of blanks or line ends alone counts as no messages; a failure text is left as it is.
    if (ok && text.trimmed().isEmpty())
        text = QStringLiteral("There are no messages from the host.");
    m_textWindow(QStringLiteral("Host Messages"), text);
}

void Vantrel::VantrelViewLog()
{
    if (m_textWindow)
        m_textWindow(QStringLiteral("Communications Log"), m_log.join(QLatin1Char('\n')));
}

} // namespace kyx
