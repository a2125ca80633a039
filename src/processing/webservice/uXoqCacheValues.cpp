/*
 * Holds the trimmed login values and ties the token and ticket to them: the identity setters go
 * through SetIdentity, which empties both on a change, and ApplyTimerRule starts or stops the
 * time-out to match. The single-value Reset methods read from the host library and pass the result
 * to the setter, taking an exception as no value. ResetValues compares a whole set first, applies
 * the differences and then pre-authenticates if needed. The timer's callback changes the same
 * values without a lock, so use belongs on the thread whose event loop runs it.
 */
#include "processing/webservice/uXoqCacheValues.h"

#include <QTimer>

#include <exception>

namespace
{

// A single-shot QTimer, a child of the cache it serves.
class EventLoopTokenTimer final : public ITokenTimer
{
public:
    explicit EventLoopTokenTimer(QObject* owner) : m_timer(new QTimer(owner))
    {
        m_timer->setSingleShot(true);
        QObject::connect(m_timer, &QTimer::timeout, m_timer, [this] {
            if (m_timedOut)
                m_timedOut();
        });
    }
    // The QTimer also has the cache as QObject parent. This wrapper is a member of the cache and
    // goes before the QObject base deletes its children, so the timer is deleted only once.
    ~EventLoopTokenTimer() override { delete m_timer; }
    EventLoopTokenTimer(const EventLoopTokenTimer&) = delete;
    EventLoopTokenTimer& operator=(const EventLoopTokenTimer&) = delete;

    void Start(int milliseconds, std::function<void()> timedOut) override
    {
        m_timedOut = std::move(timedOut);
        m_timer->start(milliseconds);
    }
    void Stop() override { m_timer->stop(); }
    bool IsActive() const override { return m_timer->isActive(); }

private:
    QTimer* m_timer;
    std::function<void()> m_timedOut;
};

} // namespace

TCacheValues::TCacheValues(IHostCredentials& library, std::unique_ptr<ITokenTimer> timer)
    : FTimer(timer ? std::move(timer) : std::make_unique<EventLoopTokenTimer>(this)), m_library(library)
{
}

TCacheValues::TCacheValues(const QString& thisVersion, const QString& thisUserId, const QString& thisJurisdiction,
                           const QString& thisCMF, const QString& thisVantrelToken, int thisTimeOutValue,
                           const QString& thisVantrelTicket, const QString& thisPassword, const QString& thisAppRootKey,
                           IHostCredentials& library)
    : TCacheValues(library)
{
    SetTimeOutValue(thisTimeOutValue);
    FPreviousPassword.clear();
    SetVersion(thisVersion);
    SetUserId(thisUserId);
    SetJurisdiction(thisJurisdiction);
    SetCMF(thisCMF);
    SetVantrelToken(thisVantrelToken);
    SetVantrelTicket(thisVantrelTicket);
    SetPassword(thisPassword);
    SetAppRootKey(thisAppRootKey);
}

TCacheValues::~TCacheValues()
{
    // The pending callback holds this, so it is stopped before the values go.
    FTimer->Stop();
    for (QString* s : {&FAppRootKey, &FCMF, &FVantrelToken, &FVantrelTicket, &FJurisdiction, &FPassword,
                       &FPreviousPassword, &FUserId, &FVersion})
        s->clear();
}

IHostCredentials& TCacheValues::Library() const
{
    return m_library;
}

bool TCacheValues::SetIdentity(QString& field, const QString& value)
{
    // Trimming comes before the comparison: with "12345" cached, " 12345 " changes nothing and the
    // token survives.
    const QString trimmed = value.trimmed();
    if (trimmed == field)
        return false;
    field = trimmed;
    // Token and ticket belong to the old identity. ApplyTimerRule must follow, or the old time-out
    // would run on and cut the next token short.
    FVantrelToken.clear();
    FVantrelTicket.clear();
    ApplyTimerRule();
    return true;
}

void TCacheValues::SetCMF(const QString& value)
{
    SetIdentity(FCMF, value);
}

void TCacheValues::SetJurisdiction(const QString& value)
{
    SetIdentity(FJurisdiction, value);
}

void TCacheValues::SetUserId(const QString& value)
{
    SetIdentity(FUserId, value);
}

void TCacheValues::SetVersion(const QString& value)
{
    SetIdentity(FVersion, value);
}

void TCacheValues::SetAppRootKey(const QString& value)
{
    SetIdentity(FAppRootKey, value);
}

void TCacheValues::SetPassword(const QString& value)
{
    const QString trimmed = value.trimmed();
    SetIdentity(FPassword, trimmed);
    // SetPreviousPassword ignores empty text, so after "abc" and then "", FPassword is empty while
    // FPreviousPassword still holds "abc". PreAuthenticate and ResetPassword fall back on it.
    if (trimmed != FPreviousPassword)
        SetPreviousPassword(trimmed);
}

void TCacheValues::SetPreviousPassword(const QString& value)
{
    const QString trimmed = value.trimmed();
    if (!trimmed.isEmpty() && trimmed != FPreviousPassword)
        FPreviousPassword = trimmed;
}

void TCacheValues::SetVantrelToken(const QString& value)
{
    const QString trimmed = value.trimmed();
    if (trimmed != FVantrelToken)
        FVantrelToken = trimmed;
    // With a time-out of 60, a token set at second 0 and replaced at second 50 leaves the new one
    // to be emptied at second 60.
    ApplyTimerRule();
}

void TCacheValues::SetVantrelTicket(const QString& value)
{
    // The ticket has no time-out of its own: the timer empties the token alone.
    FVantrelTicket = value.trimmed();
}

void TCacheValues::SetTimeOutValue(int seconds)
{
    if (seconds != FTimeOutValue) {
        // ApplyTimerRule leaves a running timer alone, so it is stopped first to let the new
        // duration count from now. Zero or a negative value leaves a token without a time-out.
        FTimer->Stop();
        FTimeOutValue = seconds;
    }
    ApplyTimerRule();
}

// The timer runs exactly while a token is held under a time-out; a token replacing another while it runs does
// not restart it.
void TCacheValues::ApplyTimerRule()
{
    const bool run = !FVantrelToken.isEmpty() && FTimeOutValue > 0;
    // Seconds become milliseconds in int arithmetic: 900 gives 900000, and 2147483 is the largest
    // that fits in 32 bits. On expiry the callback empties the token and comes back here to Stop,
    // not Start, so the stored callback is not replaced while it runs.
    if (!run)
        FTimer->Stop();
    else if (!FTimer->IsActive())
        FTimer->Start(FTimeOutValue * 1000, [this] { SetVantrelToken(QString()); });
}

// A failed read leaves value empty, so a cached CMF is lost, and the token and ticket with it.
QString TCacheValues::ResetCMF(bool regenerate)
{
    QString value;
    if (regenerate) {
        try {
            value = Library().GetCMF().trimmed();
        } catch (const std::exception&) {
        }
    }
    SetCMF(value);
    return FCMF;
}

QString TCacheValues::ResetJurisdiction(bool regenerate)
{
    QString value;
    if (regenerate) {
        try {
            value = Library().GetJurisdiction().trimmed();
        } catch (const std::exception&) {
        }
    }
    SetJurisdiction(value);
    return FJurisdiction;
}

QString TCacheValues::ResetPassword(bool regenerate)
{
    QString value;
    if (regenerate) {
        try {
            value = Library().GetLastPassword().trimmed();
        } catch (const std::exception&) {
        }
        // A failed or empty read falls back on the previous password. With regenerate false this
        // is skipped: FPassword is emptied and FPreviousPassword stays.
        if (value.isEmpty())
            value = FPreviousPassword;
    }
    SetPassword(value);
    return FPassword;
}

QString TCacheValues::ResetVantrelToken(bool regenerate)
{
    QString value;
    if (regenerate) {
        try {
            // The request uses the cached CMF, version and user id, so these must be current
            // first. A failure empties the token and so stops the timer.
            value = Library().GetToken(FCMF, FVersion, FUserId).trimmed();
        } catch (const std::exception&) {
        }
    }
    SetVantrelToken(value);
    return FVantrelToken;
}

QString TCacheValues::ResetVantrelTicket(bool regenerate)
{
    QString value;
    if (regenerate) {
        try {
            value = Library().GetTicket(QStringLiteral("POLK")).trimmed();
        } catch (const std::exception&) {
        }
    }
    SetVantrelTicket(value);
    return FVantrelTicket;
}

bool TCacheValues::PreAuthenticate(const QString& thisCMF, const QString& thisUserId, const QString& thisPassword,
                                   const QString& thisVersion, const QString& thisAppRootKey)
{
    const auto orCached = [](const QString& given, const QString& cached) {
        const QString t = given.trimmed();
        return t.isEmpty() ? cached : t;
    };
    const QString password = orCached(thisPassword, FPassword.isEmpty() ? FPreviousPassword : FPassword);
    const bool accepted = Library().PreAuthenticate(orCached(thisCMF, FCMF), orCached(thisUserId, FUserId), password,
                                                    orCached(thisVersion, FVersion), orCached(thisAppRootKey, FAppRootKey));
    // The arguments are used for this call and not cached. If the library throws, this line is not
    // reached and the flag keeps its value, which ResetValues has set to true beforehand.
    FDoPreAuthenticate = !accepted;
    return accepted;
}

bool TCacheValues::IsEmpty(const TcvElements& elements) const
{
    const auto empty = [this](TcvElement e) {
        switch (e) {
        case tcvAll:
            // The previous password counts too: once a password has been set and emptied again,
            // tcvPassword is empty but tcvAll is not.
            return FAppRootKey.isEmpty() && FCMF.isEmpty() && FVantrelToken.isEmpty() && FVantrelTicket.isEmpty() &&
                   FJurisdiction.isEmpty() && FPassword.isEmpty() && FPreviousPassword.isEmpty() &&
                   FUserId.isEmpty() && FVersion.isEmpty();
        case tcvAppRootKey:
            return FAppRootKey.isEmpty();
        case tcvCMF:
            return FCMF.isEmpty();
        case tcvVantrelToken:
            return FVantrelToken.isEmpty();
        case tcvVantrelTicket:
            return FVantrelTicket.isEmpty();
        case tcvJurisdiction:
            return FJurisdiction.isEmpty();
        case tcvPassword:
            return FPassword.isEmpty();
        case tcvPreviousPassword:
            return FPreviousPassword.isEmpty();
        case tcvUserId:
            return FUserId.isEmpty();
        case tcvVersion:
            return FVersion.isEmpty();
        }
        return true;
    };
    for (TcvElement e : elements)
        if (!empty(e))
            return false;
    return true;
}

// The values a reset brings, trimmed, and which of them differ from the cached ones.
struct TCacheValues::ResetPlan {
    // ResetValues fills these by position; all are QString, so a changed order would compile and
    // mix up the values.
    QString version, userId, jurisdiction, cmf, token, ticket, password, appRootKey;
    bool newVersion = false, newUser = false, newJurisdiction = false, newCMF = false, newToken = false,
         newTicket = false, newPassword = false, newRoot = false;
};

bool TCacheValues::ResetValues(const QString& thisVersion, const QString& thisUserId, const QString& thisJurisdiction,
                               const QString& thisCMF, const QString& thisVantrelToken, int thisTimeOutValue,
                               const QString& thisVantrelTicket, const QString& thisPassword,
                               const QString& thisAppRootKey)
{
    // Stays false when the library throws. A throw in MarkChanges comes before the cache is
    // touched, one in PreAuthenticate after the new values are in place.
    bool result = false;
    try {
        ResetPlan plan{thisVersion.trimmed(),  thisUserId.trimmed(),       thisJurisdiction.trimmed(),
                       thisCMF.trimmed(),      thisVantrelToken.trimmed(), thisVantrelTicket.trimmed(),
                       thisPassword.trimmed(), thisAppRootKey.trimmed()};
        // What is new is decided before anything is applied: applying a value may empty the token or ticket.
        MarkChanges(plan);
        if (thisTimeOutValue != FTimeOutValue)
            SetTimeOutValue(thisTimeOutValue);
        ApplyChanges(plan);
        // A new jurisdiction, token, ticket or time-out alone asks for no pre-authentication, and
        // the result is then true.
        FDoPreAuthenticate = plan.newRoot || plan.newCMF || plan.newPassword || plan.newUser || plan.newVersion;
        result = FDoPreAuthenticate ? PreAuthenticate({}, {}, {}, {}, {}) : true;
    } catch (const std::exception&) {
    }
    return result;
}

// An empty password keeps the last one the library knows, else the cached one.
void TCacheValues::MarkChanges(ResetPlan& plan)
{
    const QString oldPassword = FPassword.isEmpty() ? FPreviousPassword : FPassword;
    plan.newPassword = plan.password != oldPassword;
    // The library is asked only when an empty password would replace a cached one. With "abc"
    // cached, an answer of "xyz" is taken as new, while an empty answer brings back "abc" and
    // clears the flag.
    if (plan.newPassword && plan.password.isEmpty()) {
        plan.password = Library().GetLastPassword().trimmed();
        if (plan.password.isEmpty())
            plan.password = oldPassword;
        plan.newPassword = plan.password != oldPassword;
    }
    plan.newVersion = plan.version != FVersion;
    plan.newUser = plan.userId != FUserId;
    plan.newCMF = plan.cmf != FCMF;
    plan.newRoot = plan.appRootKey != FAppRootKey;
    plan.newJurisdiction = plan.jurisdiction != FJurisdiction;
    plan.newToken = plan.token != FVantrelToken;
    plan.newTicket = plan.ticket != FVantrelTicket;
}

void TCacheValues::ApplyChanges(const ResetPlan& plan)
{
    if (plan.newVersion)
        SetVersion(plan.version);
    if (plan.newUser)
        SetUserId(plan.userId);
    if (plan.newJurisdiction)
        SetJurisdiction(plan.jurisdiction);
    if (plan.newCMF)
        SetCMF(plan.cmf);
    if (plan.newToken)
        SetVantrelToken(plan.token);
    if (plan.newTicket)
        SetVantrelTicket(plan.ticket);
    // The password cannot be empty here, since MarkChanges has replaced an empty one or cleared
    // the flag. SetPassword therefore stores it as the previous password too.
    if (plan.newPassword)
        SetPassword(plan.password);
    if (plan.newRoot)
        SetAppRootKey(plan.appRootKey);
}
