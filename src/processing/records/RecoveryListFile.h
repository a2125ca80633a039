#pragma once
// The recovery list's files in a company folder, as every workstation sharing the folder reads and writes them:
// Recover.txt, the control numbers (or inquiry references) waiting to be recovered from the state host (one
// number per line, CR LF, no header, no statuses), and RecoverInFlight.txt, the registrations on their way to
// the host. The transmit step notes a send and queues a control of unknown outcome; the recovery area's queue
// and start-up recovery work the same files. Every read-change-write runs under the list's lock.
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace kyx::db
{
class Session;
}

// Each function below takes the session of the workstation's databases: on an engine with named locks (the
// database server, where the workstations share no company folder) the list's lock is also taken there. nullptr:
// the lock file alone.

// The path of the folder's Recover.txt (an existing file of any case, else the name to create).
QString RecoverFilePath(const QString& folder);

// Adds a control number to the recovery list (Recover.txt: one number per line, CR LF, no number twice) of
// the company folder. False with error set when the list cannot be read or written; the old list stays. The
// program hands it to the host module (TdmHost::SetRecoveryQueue) for the records the host accepted but whose
// answer could not be stored.
bool QueueForRecovery(kyx::db::Session* session, const QString& companyFolder, const QString& control, QString& error);

// Runs fn while holding the lock file of the folder's Recover.txt (waits a bounded time for another holder).
// False with error set when the lock could not be taken or fn failed.
bool WithRecoverFileLock(kyx::db::Session* session, const QString& folder,
                         const std::function<bool(const QString& path, QString& error)>& fn, QString& error);

// The numbers of a recovery list file, in order, once each (an absent file has none); and writing them (a queue
// without entries deletes the file). readLines: the file's non-empty lines as they stand, trimmed (the in-flight
// notes share the file road). The caller holds the list's lock.
namespace recoverfile
{
bool readLines(const QString& path, QStringList& lines, QString& error);
bool readNumbers(const QString& path, QStringList& numbers, QString& error);
bool writeNumbers(const QString& path, const QStringList& numbers, bool queueEmpty, QString& error);
} // namespace recoverfile

// A registration record on its way to the host leaves an entry (control, record type, time, workstation) in
// RecoverInFlight.txt beside Recover.txt, written to the disk before the record goes out and removed once the
// answer is stored. An entry that is still there at the next start of the same workstation marks a send whose
// outcome the program never learnt (it ended in between): its control is recovered from the host at once.
//
// The entries are kept apart from Recover.txt on purpose: every line of Recover.txt is a control number to
// every reader of it, also to older programs on other workstations, and those must not send a recovery for a
// record that is still on its way.
struct TInFlightEntry {
    QString control;
    QString recordType;
    QString time;    // UTC, "yyyy-MM-ddTHH:mm:ssZ"
    QString station; // the workstation's host name
};

QString InFlightFilePath(const QString& folder);
// False (nothing is to be sent) when the entry could not be written and synced to the disk.
bool MarkInFlight(kyx::db::Session* session, const QString& folder, const QString& control, const QString& recordType,
                  QString& error);
bool ClearInFlight(kyx::db::Session* session, const QString& folder, const QString& control, QString& error);
QList<TInFlightEntry> ReadInFlight(kyx::db::Session* session, const QString& folder, QString& error);
// Moves this workstation's entries into the recovery queue (Recover.txt) and out of the in-flight file, and gives
// their controls; the other workstations' entries stay.
QStringList TakeInFlight(kyx::db::Session* session, const QString& folder, QString& error);
