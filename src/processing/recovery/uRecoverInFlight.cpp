// Registrations on their way to the host: RecoverInFlight.txt beside Recover.txt, one entry per line
// (control, record type, UTC time, workstation, separated by tabs; CR LF), changed only under the recovery
// list's lock and always written through a synced temporary file that replaces the old one.
#include "platform/text/CaseInsensitivePath.h"
#include "processing/recovery/uRecover.h"

#include <QDateTime>
#include <QDir>
#include <QSysInfo>

using namespace kyx;

namespace
{

const QString kInFlightFile = QStringLiteral("RecoverInFlight.txt");

QString station()
{
    const QString name = QSysInfo::machineHostName().trimmed();
    return name.isEmpty() ? QStringLiteral("localhost") : name;
}

bool readEntries(const QString& path, QList<TInFlightEntry>& entries, QString& error)
{
    entries.clear();
    QStringList lines;
    if (!recoverfile::readLines(path, lines, error))
        return false;
    for (const QString& line : lines) {
        const QStringList parts = line.split(u'\t');
        if (parts.value(0).trimmed().isEmpty())
            continue;
        entries << TInFlightEntry{parts.value(0).trimmed(), parts.value(1).trimmed(), parts.value(2).trimmed(),
                                  parts.value(3).trimmed()};
    }
    return true;
}

bool writeEntries(const QString& path, const QList<TInFlightEntry>& entries, QString& error)
{
    // The same file road as the recovery list: one line per entry, no file when there is none.
    QStringList lines;
    for (const TInFlightEntry& e : entries)
        lines << QStringList{e.control, e.recordType, e.time, e.station}.join(u'\t');
    return recoverfile::writeNumbers(path, lines, true, error);
}

// Runs fn on the in-flight entries under the recovery list's lock; writes them back when fn changed them.
bool changeEntries(const QString& folder,
                   const std::function<bool(QList<TInFlightEntry>&, const QString& recoverPath, QString& error)>& fn,
                   QString& error)
{
    return WithRecoverFileLock(
        folder,
        [&](const QString& recoverPath, QString& error) {
            const QString path = InFlightFilePath(folder);
            QList<TInFlightEntry> entries;
            if (!readEntries(path, entries, error))
                return false;
            const qsizetype before = entries.size();
            const QList<TInFlightEntry> old = entries;
            if (!fn(entries, recoverPath, error))
                return false;
            if (entries.size() == before && std::equal(entries.begin(), entries.end(), old.begin(),
                                                       [](const TInFlightEntry& a, const TInFlightEntry& b) {
                                                           return a.control == b.control && a.time == b.time &&
                                                                  a.station == b.station;
                                                       }))
                return true;
            return writeEntries(path, entries, error);
        },
        error);
}

void removeOwn(QList<TInFlightEntry>& entries, const QString& control)
{
    const QString here = station();
    entries.removeIf([&](const TInFlightEntry& e) { return e.control == control && e.station == here; });
}

} // namespace

QString InFlightFilePath(const QString& folder)
{
    const QString wanted = QDir(folder).filePath(kInFlightFile);
    const QString existing = findPathIgnoringCase(wanted);
    return existing.isEmpty() ? resolvePathIgnoringCase(wanted) : existing;
}

bool MarkInFlight(const QString& folder, const QString& control, const QString& recordType, QString& error)
{
    const QString number = control.trimmed();
    return changeEntries(
        folder,
        [&](QList<TInFlightEntry>& entries, const QString&, QString&) {
            removeOwn(entries, number);
            entries << TInFlightEntry{number, recordType.trimmed(),
                                      QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ")),
                                      station()};
            return true;
        },
        error);
}

bool ClearInFlight(const QString& folder, const QString& control, QString& error)
{
    const QString number = control.trimmed();
    return changeEntries(
        folder,
        [&](QList<TInFlightEntry>& entries, const QString&, QString&) {
            removeOwn(entries, number);
            return true;
        },
        error);
}

QList<TInFlightEntry> ReadInFlight(const QString& folder, QString& error)
{
    QList<TInFlightEntry> entries;
    WithRecoverFileLock(
        folder, [&](const QString&, QString& error) { return readEntries(InFlightFilePath(folder), entries, error); },
        error);
    return entries;
}

QStringList TakeInFlight(const QString& folder, QString& error)
{
    QStringList taken;
    const bool ok = changeEntries(
        folder,
        [&](QList<TInFlightEntry>& entries, const QString& recoverPath, QString& error) {
            const QString here = station();
            for (const TInFlightEntry& e : std::as_const(entries)) {
                if (e.station == here && !taken.contains(e.control))
                    taken << e.control;
            }
            if (taken.isEmpty())
                return true;
            // Queued first: a program that ends between the two writes finds them queued and still in flight.
            QStringList queued;
            if (!recoverfile::readNumbers(recoverPath, queued, error))
                return false;
            const qsizetype before = queued.size();
            for (const QString& control : std::as_const(taken)) {
                if (!queued.contains(control))
                    queued << control;
            }
            if (queued.size() != before && !recoverfile::writeNumbers(recoverPath, queued, false, error))
                return false;
            entries.removeIf([&](const TInFlightEntry& e) { return e.station == here; });
            return true;
        },
        error);
    return ok ? taken : QStringList();
}

namespace
{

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

TInFlightRecovery RecoverInFlight(TdmProcess* process, const QString& folder, const std::function<bool()>& openSession,
                                  const std::function<void()>& closeSession, TRecover::TSender sender)
{
    TInFlightRecovery r;
    if (folder.isEmpty())
        return r;
    QString error;
    r.controls = TakeInFlight(folder, error);
    if (r.controls.isEmpty()) {
        if (!error.isEmpty())
            LogRecoveryProblem(QStringLiteral("The records in flight cannot be read: ") + error);
        return r;
    }
    QStringList problems;
    QString sessionProblem;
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
    for (const QString& control : std::as_const(r.controls)) {
        if (!r.recovered.contains(control))
            r.waiting << control;
    }
    r.message = inFlightMessage(r, problems, sessionProblem);
    LogRecoveryProblem(r.message);
    return r;
}
