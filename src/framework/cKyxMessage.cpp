/*
 * Keeps two independent states: whether a company's agreement is accepted and recent enough, and
 * whether the message bar blinks. The agreement part reads its INI file into fields and derives
 * the prompt flag from them; an acceptance is written to the file first and then read back through
 * the same path. The bar part lets a timer toggle a bar it does not own.
 */
#include "framework/cKyxMessage.h"

#include "framework/cIniFiles.h"
#include "platform/text/Clock.h"

#include <QTimer>

namespace
{

const QString kAgreementSection = QStringLiteral("AGREEMENT");
constexpr qint64 kAgreementValidDays = 365;

} // namespace

// ---- TConfidAgreement ----

TConfidAgreement::TConfidAgreement(const QString& companyFolder, QDate today) : FCompanyFolder(companyFolder)
{
    InitializeConfidAgreeData(today);
}

void TConfidAgreement::InitializeConfidAgreeData(QDate today)
{
    // Clearing first means that without a company folder the state is that of an agreement never
    // accepted, and nothing of an earlier read remains.
    FUCAgreementAccepted = false;
    FPromptUserForAgree = false;
    FUCALastAceeptDate = DateTimeFromSerial(0);
    FConfidIniFileName.clear();
    FUCAUserId.clear();
    FUCAUserName.clear();
    if (!FCompanyFolder.isEmpty()) {
        const QString sep = FCompanyFolder.endsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/");
        FConfidIniFileName = FCompanyFolder + sep + QStringLiteral("ConfdAgree.ini");
        const TXOQIniFile ini(icConfig, FConfidIniFileName);
        FUCAgreementAccepted = ini.ReadString(QStringLiteral("UCA"), {}, kAgreementSection) == QLatin1String("SUCCESS");
        FUCALastAceeptDate = ini.ReadDateTime(QStringLiteral("LastUCADate"), FUCALastAceeptDate, kAgreementSection);
        FUCAUserId = ini.ReadString(QStringLiteral("UCAUserID"), {}, kAgreementSection);
        FUCAUserName = ini.ReadString(QStringLiteral("UCAUserName"), {}, kAgreementSection);
    }
    const qint64 days = FUCALastAceeptDate.date().daysTo(today);
    // Exactly 365 days is still valid: accepted on 03/07/2023, it holds on 03/06/2024 (365 days)
    // and has lapsed on 03/07/2024 (366, across 29 February).
    FYearLapsedForAgree = days > kAgreementValidDays;
    FPromptUserForAgree = FYearLapsedForAgree || !FUCAgreementAccepted;
}

void TConfidAgreement::RecordAcceptance(const QDateTime& when, const QString& userId, const QString& userName)
{
    if (FConfidIniFileName.isEmpty())
        return;
    TXOQIniFile ini(icConfig, FConfidIniFileName);
    ini.WriteString(QStringLiteral("UCA"), QStringLiteral("SUCCESS"), kAgreementSection);
    ini.WriteDateTime(QStringLiteral("LastUCADate"), when, kAgreementSection);
    ini.WriteString(QStringLiteral("UCAUserID"), userId, kAgreementSection);
    ini.WriteString(QStringLiteral("UCAUserName"), userName, kAgreementSection);
    InitializeConfidAgreeData(kyx::Today());
}

QString TConfidAgreement::AcceptedName(const QString& userId) const
{
    // An empty id never matches; otherwise it would equal an acceptance stored without an id and
    // return its name.
    const bool same = !userId.isEmpty() && FUCAUserId.compare(userId, Qt::CaseInsensitive) == 0;
    return same ? FUCAUserName.trimmed() : QString();
}

QString TConfidAgreement::GetLastUCAAceeptDate() const
{
    return FormatIniDate(FUCALastAceeptDate.date());
}

// ---- TKYXMessage ----

TKYXMessage::TKYXMessage() : FTimer(std::make_unique<QTimer>())
{
    FTimer->setInterval(kBlinkIntervalMs);
    // The timer is also the context object, so the connection ends with it and the lambda cannot
    // run on a destroyed controller.
    QObject::connect(FTimer.get(), &QTimer::timeout, FTimer.get(), [this] { OnMessageTimer(); });
}

TKYXMessage::~TKYXMessage()
{
    FTimer->stop();
}

void TKYXMessage::SetShowAlways(bool Value)
{
    if (Value == FShowAlways)
        return;
    FShowAlways = Value;
    // Becoming false does not start the timer; blinking begins with the next
    // SetMessagePending(true).
    if (FShowAlways)
        FTimer->stop();
}

bool TKYXMessage::GetMessagePending() const
{
    return FTimer->isActive();
}

void TKYXMessage::SetMessagePending(bool Value)
{
    if (!FShowAlways) {
        // A running timer is left alone, since start() would restart the interval and upset the
        // rhythm.
        if (Value && !FTimer->isActive())
            FTimer->start();
        else if (!Value)
            FTimer->stop();
    }
    if (FMsgBar)
        FMsgBar->SetBarVisible(Value);
}

void TKYXMessage::OnMessageTimer()
{
    if (FMsgBar)
        FMsgBar->SetBarVisible(!FMsgBar->BarVisible());
}
