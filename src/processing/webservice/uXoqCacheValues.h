#pragma once
// The host credentials of the process: dealer account code (CMF), user id, password, product version,
// jurisdiction, application root key, and the session token and web-service ticket from the host library.
// The login fills it; every web-service call reads it and writes back what it learned. Values live in memory
// only and are never written or logged anywhere.
#include "processing/webservice/HostCredentials.h"

#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>

enum TcvElement {
    tcvAll, tcvAppRootKey, tcvCMF, tcvVantrelToken, tcvVantrelTicket, tcvJurisdiction, tcvPassword,
    tcvPreviousPassword, tcvUserId, tcvVersion
};
using TcvElements = QSet<TcvElement>;

// The token's time-out: a one-shot timer that calls back once its time is up. The program's runs on the event
// loop of the thread that made it; a test ticks its own.
class ITokenTimer
{
public:
    virtual ~ITokenTimer() = default;
    // Starts (or starts anew) and calls timedOut once, when the time is up.
    virtual void Start(int milliseconds, std::function<void()> timedOut) = 0;
    virtual void Stop() = 0;
    virtual bool IsActive() const = 0;
};

class TCacheValues : public QObject
{
public:
    // library: the host library to re-read values from, which outlives the cache; timer: the token's time-out
    // (default: one on the event loop).
    explicit TCacheValues(IHostCredentials& library, std::unique_ptr<ITokenTimer> timer = nullptr);
    TCacheValues(const QString& thisVersion, const QString& thisUserId, const QString& thisJurisdiction,
                 const QString& thisCMF, const QString& thisVantrelToken, int thisTimeOutValue,
                 const QString& thisVantrelTicket, const QString& thisPassword, const QString& thisAppRootKey,
                 IHostCredentials& library);
    ~TCacheValues() override;

    const QString& AppRootKey() const { return FAppRootKey; }
    const QString& CMF() const { return FCMF; }
    const QString& VantrelToken() const { return FVantrelToken; }
    const QString& VantrelTicket() const { return FVantrelTicket; }
    const QString& Jurisdiction() const { return FJurisdiction; }
    const QString& Password() const { return FPassword; }
    const QString& PreviousPassword() const { return FPreviousPassword; }
    const QString& UserId() const { return FUserId; }
    const QString& Version() const { return FVersion; }
    int TimeOutValue() const { return FTimeOutValue; }
    bool DoPreAuthenticate() const { return FDoPreAuthenticate; }
    bool TimerActive() const { return FTimer->IsActive(); }

    // An identity value that changes empties the token and the ticket.
    void SetCMF(const QString& value);
    void SetJurisdiction(const QString& value);
    void SetUserId(const QString& value);
    void SetVersion(const QString& value);
    void SetAppRootKey(const QString& value);
    void SetPassword(const QString& value);
    void SetPreviousPassword(const QString& value);
    void SetVantrelToken(const QString& value);
    void SetVantrelTicket(const QString& value);
    void SetTimeOutValue(int seconds);

    // Re-read from the library (regenerate false: empty the value); each returns the value now held.
    QString ResetCMF(bool regenerate);
    QString ResetJurisdiction(bool regenerate);
    QString ResetPassword(bool regenerate);
    QString ResetVantrelToken(bool regenerate);
    QString ResetVantrelTicket(bool regenerate);

    // Empty arguments take the cached values (the password: the previous one when there is none).
    bool PreAuthenticate(const QString& thisCMF, const QString& thisUserId, const QString& thisPassword,
                         const QString& thisVersion, const QString& thisAppRootKey);
    // True when every listed value is empty (tcvAll: all nine; an empty set: true).
    bool IsEmpty(const TcvElements& elements) const;
    // Applies the values that differ and pre-authenticates when an identity value changed.
    bool ResetValues(const QString& thisVersion, const QString& thisUserId, const QString& thisJurisdiction,
                     const QString& thisCMF, const QString& thisVantrelToken, int thisTimeOutValue,
                     const QString& thisVantrelTicket, const QString& thisPassword, const QString& thisAppRootKey);

private:
    struct ResetPlan;
    void MarkChanges(ResetPlan& plan);
    void ApplyChanges(const ResetPlan& plan);
    IHostCredentials& Library() const;
    void ApplyTimerRule();
    bool SetIdentity(QString& field, const QString& value);

    QString FAppRootKey, FCMF, FVantrelToken, FVantrelTicket, FJurisdiction, FPassword, FPreviousPassword, FUserId,
        FVersion;
    bool FDoPreAuthenticate = false;
    std::unique_ptr<ITokenTimer> FTimer;
    int FTimeOutValue = 0;
    IHostCredentials& m_library;
};
