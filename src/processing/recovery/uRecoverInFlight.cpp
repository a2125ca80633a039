// The registrations the program was sending when it ended, recovered at the next start.
#include "processing/records/RecoveryListFile.h"
#include "processing/records/udmProcess.h"
#include "processing/recovery/uRecover.h"

namespace
{

// Builds one text for both the caller and the log. The recovered and waiting paragraphs appear
// only when their lists have entries; problems are told only under the waiting one, so they are
// left out when every control was recovered.
QString inFlightMessage(const TInFlightRecovery& r, const QStringList& problems, const QString& sessionProblem)
{
    const bool one = r.controls.size() == 1;
    QString text = QStringLiteral("The program ended while %1 %2 %3 on %4 way to the state host.")
                       .arg(one ? QStringLiteral("control") : QStringLiteral("controls"),
                            r.controls.join(QStringLiteral(", ")), one ? QStringLiteral("was") : QStringLiteral("were"),
                            one ? QStringLiteral("its") : QStringLiteral("their"));
    if (!r.recovered.isEmpty())
        text += QStringLiteral("\n\nRecovered from the host: %1.").arg(r.recovered.join(QStringLiteral(", ")));
    if (!r.waiting.isEmpty()) {
        // Singular or plural is chosen anew from the waiting list: of three controls sent with one
        // left, the text opens with "controls" but ends "Recover it before sending it again."
        text += QStringLiteral("\n\nNot recovered, kept in the recovery list: %1. Recover %2 before sending %2 "
                               "again.")
                    .arg(r.waiting.join(QStringLiteral(", ")),
                         r.waiting.size() == 1 ? QStringLiteral("it") : QStringLiteral("them"));
        if (!sessionProblem.isEmpty())
            text += u'\n' + sessionProblem;
        for (const QString& problem : problems)
            text += u'\n' + problem;
    }
    return text;
}

} // namespace

// Takes the controls in flight, tries to recover just those in a session of its own, and reports
// the rest as waiting. An empty message in the result means there was nothing to report to the
// clerk.
TInFlightRecovery RecoverInFlight(TdmProcess* process, const QString& folder, const std::function<bool()>& openSession,
                                  const std::function<void()>& closeSession, TRecover::TSender sender)
{
    TInFlightRecovery r;
    if (folder.isEmpty())
        return r;
    const TRecoveryLog log = process != nullptr ? process->Windows.RecoveryLog : TRecoveryLog();
    QString error;
    r.controls = TakeInFlight(process != nullptr ? process->SessionPtr() : nullptr, folder, error);
    // A read error without controls goes to the log alone; the message stays empty.
    if (r.controls.isEmpty()) {
        if (!error.isEmpty())
            LogRecoveryProblem(log, QStringLiteral("The records in flight cannot be read: ") + error);
        return r;
    }
    QStringList problems;
    QString sessionProblem;
    // A missing openSession counts as an unreachable host. closeSession runs only after a
    // successful open.
    if (openSession && openSession()) {
        TRecover queue(process, folder);
        queue.SetInteractive(false);
        if (sender)
            queue.SetSender(std::move(sender));
        r.recovered = queue.RecoverOnly(r.controls, problems);
        if (closeSession)
            closeSession();
    } else {
        sessionProblem = QStringLiteral("The state host could not be reached.");
    }
    // With A, B and C in flight and B recovered, A and C wait, in that order; without a session
    // all three do.
    for (const QString& control : std::as_const(r.controls)) {
        if (!r.recovered.contains(control))
            r.waiting << control;
    }
    r.message = inFlightMessage(r, problems, sessionProblem);
    LogRecoveryProblem(log, r.message);
    return r;
}
