// The recovery list's files in the company folder: Recover.txt (the control numbers waiting to be recovered
// from the state host) with its lock, and RecoverInFlight.txt (the registrations on their way to the host). The
// transmit step writes both; the recovery reads and works them.
#include "processing/records/RecoveryListFile.h"

#include "platform/db/Engine.h"
#include "platform/db/Session.h"
#include "platform/db/WorkstationLocks.h"
#include "platform/text/CaseInsensitivePath.h"
#include "platform/text/Cp1252.h"
#include "platform/text/SafeFile.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSysInfo>
#include <QThread>
#include <optional>

using namespace kyx;

namespace
{

const QString kRecoverFile = QStringLiteral("Recover.txt");
constexpr int kLockWaitMs = 5000;

QString recoverPath(const QString& folder)
{
    const QString wanted = QDir(folder).filePath(kRecoverFile);
    const QString existing = findPathIgnoringCase(wanted);
    return existing.isEmpty() ? resolvePathIgnoringCase(wanted) : existing;
}

// On the server the workstations share no company folder: the list's lock is then also the installation's named
// lock of the company's list, waited on for the same bounded time.
bool TakeSharedRecoverLock(db::Session* session, std::optional<db::WorkstationLock>& shared, const QString& folder,
                           QString& error)
{
    if (session == nullptr || !session->GetEngine().HasNamedLocks())
        return true;
    shared.emplace(*session, QStringLiteral("recovery ") + QFileInfo(QDir::cleanPath(folder)).fileName().toLower());
    const QDeadlineTimer deadline(kLockWaitMs);
    try {
        while (!shared->TryAcquire()) {
            if (deadline.hasExpired()) {
                error = QStringLiteral("The recovery list of %1 is in use at %2.").arg(folder, shared->Holder());
                return false;
            }
            QThread::msleep(50);
        }
    } catch (const std::exception& e) {
        error = QStringLiteral("The recovery list's lock could not be taken: %1").arg(QString::fromUtf8(e.what()));
        return false;
    }
    return true;
}

} // namespace

QString RecoverFilePath(const QString& folder)
{
    return recoverPath(folder);
}

namespace recoverfile
{

bool readLines(const QString& path, QStringList& lines, QString& error)
{
    lines.clear();
    if (!QFile::exists(path))
        return true;
    QByteArray bytes;
    if (!ReadTextFileBytes(path, &bytes, &error))
        return false;
    for (const QByteArray& line : bytes.split('\n')) {
        const QString text = fromCp1252(line).trimmed();
        if (!text.isEmpty())
            lines << text;
    }
    return true;
}

// The numbers in the file, in order, once each; an absent file has none.
bool readNumbers(const QString& path, QStringList& numbers, QString& error)
{
    if (!readLines(path, numbers, error))
        return false;
    numbers.removeDuplicates();
    return true;
}

// A queue without entries has no file; a queue whose entries all succeeded keeps an empty one.
bool writeNumbers(const QString& path, const QStringList& numbers, bool queueEmpty, QString& error)
{
    if (numbers.isEmpty() && queueEmpty) {
        if (QFile::exists(path) && !QFile::remove(path)) {
            error = QStringLiteral("%1 cannot be deleted.").arg(path);
            return false;
        }
        return true;
    }
    QByteArray content;
    for (const QString& number : numbers)
        content += toCp1252(number) + "\r\n";
    return WriteFileSafely(path, content, &error);
}

} // namespace recoverfile

bool WithRecoverFileLock(db::Session* session, const QString& folder,
                         const std::function<bool(const QString& path, QString& error)>& fn, QString& error)
{
    if (folder.isEmpty()) {
        error = QStringLiteral("There is no company folder for the recovery list.");
        return false;
    }
    const QString path = recoverPath(folder);
    QLockFile lock(path + QStringLiteral(".lck"));
    lock.setStaleLockTime(30000);
    if (!lock.tryLock(kLockWaitMs)) {
        error = QStringLiteral("The recovery list %1 is in use by another workstation.").arg(path);
        return false;
    }
    std::optional<db::WorkstationLock> shared;
    if (!TakeSharedRecoverLock(session, shared, folder, error))
        return false;
    return fn(path, error);
}

bool QueueForRecovery(db::Session* session, const QString& companyFolder, const QString& control, QString& error)
{
    const QString number = control.trimmed();
    if (companyFolder.isEmpty() || number.isEmpty()) {
        error = QStringLiteral("There is no company folder or no number to queue.");
        return false;
    }
    // Under the list's lock: the recovery dialog of another workstation may be rewriting it.
    return WithRecoverFileLock(
        session, companyFolder,
        [&number](const QString& path, QString& why) {
            // The same reading and writing as the recovery dialog's: a damaged list is refused, not rewritten.
            QStringList numbers;
            if (!recoverfile::readNumbers(path, numbers, why))
                return false;
            if (numbers.contains(number))
                return true;
            numbers.append(number);
            return recoverfile::writeNumbers(path, numbers, false, why);
        },
        error);
}

// ---- registrations on their way to the host: RecoverInFlight.txt beside Recover.txt, one entry per line
// (control, record type, UTC time, workstation, separated by tabs; CR LF), changed only under the recovery
// list's lock and always written through a synced temporary file that replaces the old one.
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
bool changeEntries(db::Session* session, const QString& folder,
                   const std::function<bool(QList<TInFlightEntry>&, const QString& recoverPath, QString& error)>& fn,
                   QString& error)
{
    return WithRecoverFileLock(
        session, folder,
        [&](const QString& recoverPath, QString& why) {
            const QString path = InFlightFilePath(folder);
            QList<TInFlightEntry> entries;
            if (!readEntries(path, entries, why))
                return false;
            const qsizetype before = entries.size();
            const QList<TInFlightEntry> old = entries;
            if (!fn(entries, recoverPath, why))
                return false;
            if (entries.size() == before && std::equal(entries.begin(), entries.end(), old.begin(),
                                                       [](const TInFlightEntry& a, const TInFlightEntry& b) {
                                                           return a.control == b.control && a.time == b.time &&
                                                                  a.station == b.station;
                                                       }))
                return true;
            return writeEntries(path, entries, why);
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

bool MarkInFlight(db::Session* session, const QString& folder, const QString& control, const QString& recordType,
                  QString& error)
{
    const QString number = control.trimmed();
    return changeEntries(
        session, folder,
        [&](QList<TInFlightEntry>& entries, const QString&, QString&) {
            removeOwn(entries, number);
            entries << TInFlightEntry{number, recordType.trimmed(),
                                      QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ")),
                                      station()};
            return true;
        },
        error);
}

bool ClearInFlight(db::Session* session, const QString& folder, const QString& control, QString& error)
{
    const QString number = control.trimmed();
    return changeEntries(
        session, folder,
        [&](QList<TInFlightEntry>& entries, const QString&, QString&) {
            removeOwn(entries, number);
            return true;
        },
        error);
}

QList<TInFlightEntry> ReadInFlight(db::Session* session, const QString& folder, QString& error)
{
    QList<TInFlightEntry> entries;
    WithRecoverFileLock(
        session, folder,
        [&](const QString&, QString& why) { return readEntries(InFlightFilePath(folder), entries, why); }, error);
    return entries;
}

QStringList TakeInFlight(db::Session* session, const QString& folder, QString& error)
{
    QStringList taken;
    const bool ok = changeEntries(
        session, folder,
        [&](QList<TInFlightEntry>& entries, const QString& recoverPath, QString& why) {
            const QString here = station();
            for (const TInFlightEntry& e : std::as_const(entries)) {
                if (e.station == here && !taken.contains(e.control))
                    taken << e.control;
            }
            if (taken.isEmpty())
                return true;
            // Queued first: a program that ends between the two writes finds them queued and still in flight.
            QStringList queued;
            if (!recoverfile::readNumbers(recoverPath, queued, why))
                return false;
            const qsizetype before = queued.size();
            for (const QString& control : std::as_const(taken)) {
                if (!queued.contains(control))
                    queued << control;
            }
            if (queued.size() != before && !recoverfile::writeNumbers(recoverPath, queued, false, why))
                return false;
            entries.removeIf([&](const TInFlightEntry& e) { return e.station == here; });
            return true;
        },
        error);
    return ok ? taken : QStringList();
}

