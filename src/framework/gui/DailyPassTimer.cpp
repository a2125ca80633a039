/*
 * Decides at each timer tick whether to poll messages, close windows or run the daily pass. The
 * interval doubles as the state: ClosePassWindows sets the short one, and the next Turn takes that
 * as the order to run the pass. The class owns no timer, so its owner has to apply Interval()
 * after a tick.
 */
#include "DailyPassTimer.h"

#include "framework/cServices.h"
#include "platform/ui/DialogService.h"

#include <QApplication>

TDailyPassTimer::TStep TDailyPassTimer::Tick()
{
    if (m_inTick || QuestionOpen())
        return TStep::Waiting;
    m_inTick = true;
    // Clears the flag on every way out of Turn, exceptions included; a flag left set would turn
    // all later ticks into Waiting.
    struct Leave {
        bool& inTick;
        ~Leave() { inTick = false; }
    } leave{m_inTick};
    return Turn();
}

bool TDailyPassTimer::QuestionOpen() const
{
    if (m_questionOpen)
        return m_questionOpen();
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr &&
           QApplication::activeModalWidget() != nullptr;
}

TDailyPassTimer::TStep TDailyPassTimer::Turn()
{
    // The host library is busy with an exchange: neither the message poll nor the pass may start now.
    if (m_hooks.exchangeOpen && m_hooks.exchangeOpen())
        return TStep::SkippedExchange;
    if (m_hooks.pollMessages)
        m_hooks.pollMessages();
    ISessionAdmin* admin = m_hooks.admin ? m_hooks.admin() : nullptr;
    if (admin == nullptr)
        return TStep::Polled;
    if (admin->isDoingOvernight())
        return TStep::PassRunning;
    const bool due = m_interval == kStartIntervalMs ||
                     (m_hooks.now && m_hooks.nextDailyTime && m_hooks.nextDailyTime() < m_hooks.now());
    // A pass already prepared also falls back to the idle interval here, so its windows are closed
    // anew once it can go ahead.
    if (due && m_hooks.serverGivenUp && m_hooks.serverGivenUp()) {
        m_interval = kIdleIntervalMs;
        return TStep::SkippedServer;
    }
    if (m_interval == kStartIntervalMs)
        return RunPass(*admin);
    if (due)
        return ClosePassWindows(*admin);
    return TStep::Polled;
}

TDailyPassTimer::TStep TDailyPassTimer::RunPass(ISessionAdmin& admin)
{
    // Reset before the pass starts, so that neither a failure nor a success leaves the order to
    // run it standing.
    m_interval = kIdleIntervalMs;
    if (!admin.overnight()) {
        // The program ends next: the clerk is told why before the window goes.
        const QString failure = QStringLiteral("Failure in overnight processing");
        if (m_hooks.log)
            m_hooks.log(failure);
        MessageDlg(failure, mtError, mbOK);
        return TStep::Failed;
    }
    if (m_hooks.defaultCall)
        m_hooks.defaultCall();
    return TStep::Ran;
}

TDailyPassTimer::TStep TDailyPassTimer::ClosePassWindows(ISessionAdmin& admin)
{
    if (!admin.killAll(nullptr)) {
        if (m_hooks.log)
            m_hooks.log(QStringLiteral("The daily processing waits: a window refused to close."));
        return TStep::Refused;
    }
    m_interval = kStartIntervalMs;
    return TStep::Prepared;
}
