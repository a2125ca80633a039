#pragma once
// The clerk's log-on to the state host and the workstation session that follows from it: which company is
// current, which user is signed on, and which kind of workstation the host role makes this one. No widgets:
// the log-on dialog and the first-run wizard are asked through TLogonUi, and what the session changes in the
// program (company, databases, settings, open windows) through TLogonWorkstation, so the whole log-on runs in
// tests against the simulated host.
#include "framework/cKyxTypes.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace kyx
{
class Vantrel;
}

struct TLogonChoice {
    int companyId = 0;
    QString userId;
    QString password;
};

struct TLogonUi {
    // Shows the log-on dialog (with the "Setup Communication" link when showSetup); nullopt: Cancel.
    std::function<std::optional<TLogonChoice>(bool showSetup)> askLogon;
    // The first-run welcome wizard (when no company is on file).
    std::function<void()> runWelcome;
    // "You must provide a verification method ...": true for OK, false for Cancel.
    std::function<bool(const QString& text)> askVerificationMethod;
};

struct TLogonWorkstation {
    std::function<int()> companyCount;
    std::function<QString(int companyId)> companyHostCode; // Company.db "XoqCode"
    std::function<int()> currentCompanyId;
    std::function<QString()> storedUserId;
    std::function<QString()> productVersion;
    // Closes every other window; false when one refused.
    std::function<bool()> killAll;
    // Makes the company current and stores the user id; then re-reads that company's settings. False when the
    // company could not be opened (gone, or its data being restored at another workstation; the clerk was told).
    std::function<bool(int companyId, const QString& userId)> makeCurrent;
    // Checks the company tables and points the company databases at the current company's folder.
    std::function<void()> resetCompanyDatabases;
    // Re-points the transaction queries after a company change.
    std::function<void()> fixDataModules;
    // Fills the host credential cache (company host code, user id, the password the host library now holds).
    std::function<void(const QString& hostCode, const QString& userId, const QString& lastPassword)> cacheCredentials;
    std::function<void(TStationType)> setStationType;
    // The yearly confidentiality agreement (never blocks the log-on).
    std::function<void(TStationType)> checkAgreement;
    // Tells every form of the new session.
    std::function<void()> notifyForms;
};

// The kind of workstation the host's values about the user make this one (values trimmed by the caller).
TStationType StationTypeFor(const QString& role, const QString& location, const QString& code3);

class TLogonSession
{
public:
    static const QString VerificationMethodText;
    // After this many refused verification methods in one log-on, the log-on fails instead of starting again.
    static constexpr int MaxVerificationRefusals = 3;
    static constexpr int MaxTries = 3;

    TLogonSession(kyx::Vantrel& host, TLogonUi ui, TLogonWorkstation station);

    // The whole log-on; true when a user is signed on. With allowCancel a failure leaves the previous session.
    bool Login(bool allowCancel);
    // Makes sure the host library has a verification method for the user.
    bool MandateSettingAuthPref();
    bool LogonSuccessful() const { return m_logonSuccessful; }
    // Why the last log-on failed (for the error log).
    const QString& LastFailure() const { return m_lastFailure; }

private:
    enum class Outcome { Authenticated, Cancelled, Refused, NoVerificationMethod };
    Outcome LogonLoop(TLogonChoice& choice);
    bool SwitchSession(const TLogonChoice& choice);

    kyx::Vantrel& m_host;
    TLogonUi m_ui;
    TLogonWorkstation m_station;
    bool m_logonSuccessful = false;
    QString m_lastFailure;
};

// The log-on dialog's rule: "&Logon" is enabled when a company is chosen, the user id has 2 to 8 characters
// and the password 3 to 8.
bool LogonUserIdValid(const QString& userId);
bool LogonPasswordValid(const QString& password);
inline bool LogonEnabled(bool companyChosen, const QString& userId, const QString& password)
{
    return companyChosen && LogonUserIdValid(userId) && LogonPasswordValid(password);
}

// A password reset asked from the log-on dialog: kind "A" (by authorization code) or "P" (by the maker's
// support). Nothing is sent without a company code or a user id; the message is what the clerk is told (the
// refusal, or the host's answer).
struct TPasswordReset {
    bool sent = false;
    QString message;
};
inline const QString PasswordResetRegistryKey = QStringLiteral("\\Software\\XOQ\\TOVAK");
TPasswordReset RequestPasswordReset(kyx::Vantrel& host, const QString& kind, const QString& companyCode,
                                    const QString& userId, const QString& text19003);

// How the companion inventory program is started: its program, its switches and its working folder. The host
// token goes to the started program in its environment (PLOJ_TOKEN), never on the command line, where every
// user of the machine could read it from the process list.
struct TPlojLaunch {
    QString program;
    QStringList arguments;
    QString workingFolder;
    QString token;
    static constexpr const char* TokenVariable = "PLOJ_TOKEN";
};
// Nothing (nullopt) without a token. Each switch only for a value that is not empty, with its value attached:
// -c company host code, -u user id, -s workstation identification.
std::optional<TPlojLaunch> PlojLaunch(const QString& programFolder, const QString& token, const QString& companyCode,
                                      const QString& userId, const QString& workstationId);
