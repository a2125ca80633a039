/*
 * Drives a log-on from the dialog to a switched workstation session, and holds the helpers that
 * check input, reset a password and describe a program start. Login runs LogonLoop until it ends
 * in something other than a missing verification method, then hands the accepted choice to
 * SwitchSession, which changes the workstation. Both leave their reason in m_lastFailure.
 * m_logonSuccessful keeps its earlier value until the switch is nearly done, because several steps
 * depend on whether a session existed before.
 */
#include "admin/session/uLogon.h"

#include "platform/vantrel/Vantrel.h"

const QString TLogonSession::VerificationMethodText =
    QStringLiteral("You must provide a verification method for security purposes.");

TStationType StationTypeFor(const QString& role, const QString& location, const QString& code3)
{
    const QString dldv = QStringLiteral("DLDV");
    // These values win over the role: a "FANDI" user at location "DLDV" gets stDLDV. The
    // comparison is case-sensitive, unlike the one for "SUPPORT".
    if (role == dldv || location == dldv || code3 == dldv || code3 == QLatin1String("OOSDLDV"))
        return stDLDV;
    if (code3.toUpper() == QLatin1String("SUPPORT"))
        return stSupport;
    if (role == QLatin1String("TITLECLERK"))
        return stTitleClerk;
    if (role == QLatin1String("REMOTETITLECLERK"))
        return stRemoteTC;
    if (role == QLatin1String("FANDI"))
        return stFnI;
    return stSingle;
}

TLogonSession::TLogonSession(kyx::Vantrel& host, TLogonUi ui, TLogonWorkstation station)
    : m_host(host), m_ui(std::move(ui)), m_station(std::move(station))
{
}

bool TLogonSession::MandateSettingAuthPref()
{
    for (;;) {
        // The host library is asked again after its own request, since only the second answer
        // shows whether a method now exists. The loop has no limit of its own; it ends with a
        // method or with the clerk's Cancel.
        if (!m_host.VantrelIsAuthPrefExist())
            m_host.VantrelXoqAuthPref();
        if (m_host.VantrelIsAuthPrefExist())
            return true;
        if (!m_ui.askVerificationMethod || !m_ui.askVerificationMethod(VerificationMethodText))
            return false;
    }
}

TLogonSession::Outcome TLogonSession::LogonLoop(TLogonChoice& choice)
{
    bool showSetup = false;
    // Only host refusals use up tries; Cancel and a missing verification method leave at once. The
    // setup link appears from the second dialog on.
    for (int tries = 0; tries < MaxTries; ++tries) {
        const std::optional<TLogonChoice> asked = m_ui.askLogon(showSetup);
        if (!asked)
            return Outcome::Cancelled;
        choice = *asked;
        const QString hostCode = m_station.companyHostCode(choice.companyId);
        const bool accepted = m_host.VantrelPreAuthenticate(hostCode, choice.userId, choice.password,
                                                            m_station.productVersion(), {}, {}, {}, {});
        showSetup = true;
        if (!accepted) {
            m_lastFailure = m_host.lastError();
            continue;
        }
        if (!MandateSettingAuthPref())
            return Outcome::NoVerificationMethod;
        // The library may hold another password than the typed one (an expired one changed on the way).
        m_station.cacheCredentials(hostCode, choice.userId, m_host.VantrelGetLastPassword());
        return Outcome::Authenticated;
    }
    return Outcome::Refused;
}

bool TLogonSession::Login(bool allowCancel)
{
    // Cleared once per log-on, so a Cancel after a refused password still leaves the host's error
    // text here.
    m_lastFailure.clear();
    if (m_station.companyCount() == 0 && m_ui.runWelcome)
        m_ui.runWelcome();
    // Counted again because the wizard may have added a company.
    if (m_station.companyCount() == 0)
        return false;
    TLogonChoice choice;
    Outcome outcome = Outcome::NoVerificationMethod;
    // A refused verification method starts the log-on again, but not without end.
    for (int refusals = 0; refusals < MaxVerificationRefusals; ++refusals) {
        outcome = LogonLoop(choice);
        if (outcome != Outcome::NoVerificationMethod)
            break;
        m_lastFailure = QStringLiteral("No verification method was provided.");
    }
    const bool ok = outcome == Outcome::Authenticated && SwitchSession(choice);
    if (!ok && !allowCancel && m_logonSuccessful)
        m_host.VantrelClearToken();
    return ok;
}

bool TLogonSession::SwitchSession(const TLogonChoice& choice)
{
    // Must be worked out before makeCurrent, which stores the new user id; afterwards both
    // comparisons would find no change.
    const bool changed =
        choice.companyId != m_station.currentCompanyId() || choice.userId != m_station.storedUserId();
    if (changed) {
        // Nothing of the previous session may stay open under the new company: a window that refused to
        // close keeps the previous session as it was.
        if (!m_station.killAll()) {
            m_lastFailure = QStringLiteral("A window refused to close; the company was not changed.");
            return false;
        }
        if (m_logonSuccessful)
            m_host.VantrelClearToken();
        // A host session of the previous company must not carry on under the new one.
        m_host.VantrelXoqHostClose();
    }
    // Nothing of the session goes on over a company whose data could not be opened.
    if (!m_station.makeCurrent(choice.companyId, choice.userId)) {
        m_lastFailure = QStringLiteral("The company chosen at the log-on could not be opened.");
        return false;
    }
    // The first log-on of a run may name the stored company and user, so nothing has changed, yet
    // messages and databases still need setting up.
    if (changed || !m_logonSuccessful) {
        // The host's messages followed are the new company's from now on.
        m_host.VantrelEnableMessage(m_station.companyHostCode(choice.companyId));
        m_station.resetCompanyDatabases();
        // Tests the value from before this log-on, so the first one skips this step; setting the
        // flag earlier would run it then too.
        if (m_logonSuccessful)
            m_station.fixDataModules();
    }
    m_logonSuccessful = true;
    // The station type must be known before the agreement check, which takes it, and the forms are
    // told last, when the session is complete.
    const TStationType type = StationTypeFor(m_host.VantrelGetRole().trimmed(), m_host.VantrelGetLocation().trimmed(),
                                             m_host.VantrelGetCode3().trimmed());
    m_station.setStationType(type);
    if (m_station.checkAgreement)
        m_station.checkAgreement(type);
    m_station.notifyForms();
    return true;
}

bool LogonUserIdValid(const QString& userId)
{
    return userId.size() >= 2 && userId.size() <= 8;
}

bool LogonPasswordValid(const QString& password)
{
    return password.size() >= 3 && password.size() <= 8;
}

std::optional<TPlojLaunch> PlojLaunch(const QString& programFolder, const QString& token, const QString& companyCode,
                                      const QString& userId, const QString& workstationId)
{
    if (token.isEmpty())
        return std::nullopt;
    TPlojLaunch launch;
    // Both "C:/App" and "C:/App/" give "C:/App/PLOJ/PLOJ.EXE".
    const QString folder = programFolder.endsWith(QLatin1Char('/')) ? programFolder : programFolder + QLatin1Char('/');
    launch.program = folder + QStringLiteral("PLOJ/PLOJ.EXE");
    launch.workingFolder = folder + QStringLiteral("PLOJ");
    launch.token = token;
    // Switch and value form one argument: company code "AB1" becomes "-cAB1". The array holds
    // pointers to the parameters, which outlive it.
    const std::pair<const char*, const QString*> switches[] = {{"-c", &companyCode}, {"-u", &userId},
                                                               {"-s", &workstationId}};
    for (const auto& [name, value] : switches)
        if (!value->isEmpty())
            launch.arguments.append(QLatin1String(name) + *value);
    return launch;
}

TPasswordReset RequestPasswordReset(kyx::Vantrel& host, const QString& kind, const QString& companyCode,
                                    const QString& userId, const QString& text19003)
{
    // The company is checked first, so with both values blank the clerk reads about the company.
    if (companyCode.trimmed().isEmpty())
        return {false, QStringLiteral("Must set active company first.")};
    if (userId.trimmed().isEmpty())
        return {false, QStringLiteral("Must set user id first.")};
    host.VantrelInitialize(PasswordResetRegistryKey);
    QString reply;
    host.VantrelXoqResetPassword(kind, companyCode, userId, {}, text19003, PasswordResetRegistryKey, {}, {}, {}, &reply);
    // The flag says only that the request was made; whether the host granted it stands in the
    // reply text.
    return {true, reply};
}
