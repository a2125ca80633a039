// The recovery queue over Recover.txt (its file road: processing/records/RecoveryListFile.h).
#include "processing/recovery/uRecover.h"

#include "processing/records/RecoveryListFile.h"
#include "processing/records/udmProcess.h"

using namespace kyx;

namespace
{

// Cuts at the first equals sign, as the status readers do with section 1 onward, so a failure text
// that itself holds one stays whole: "123=Failed!a=b" gives 123 here and "Failed!a=b" there.
QString numberOf(const QString& entry)
{
    return entry.section(u'=', 0, 0);
}

// The databases of the process module, whose engine may share the list's lock among the workstations.
db::Session* sessionOf(const TdmProcess* process)
{
    return process != nullptr ? process->SessionPtr() : nullptr;
}

} // namespace

using recoverfile::readNumbers;
using recoverfile::writeNumbers;

void LogRecoveryProblem(const TRecoveryLog& log, const QString& message)
{
    const QString caption = QStringLiteral("Recovery Process");
    if (log)
        log(message, caption);
    else
        qWarning("%s: %s", qPrintable(caption), qPrintable(message));
}

TRecover::TRecover(TdmProcess* process, QString folder) : m_process(process), m_folder(std::move(folder))
{
    getFiledControls();
}

TRecover::~TRecover()
{
    rewriteControls();
}

QString TRecover::FilePath() const
{
    return RecoverFilePath(m_folder);
}

void TRecover::getFiledControls()
{
    QStringList numbers;
    WithRecoverFileLock(
        sessionOf(m_process), m_folder,
        [&](const QString& path, QString& error) { return readNumbers(path, numbers, error); }, m_lastError);
    FslControls.clear();
    // The list now mirrors the file, so removals noted earlier no longer apply; keeping them would
    // make a later rewrite drop a number another writer has queued again.
    m_removed.clear();
    for (const QString& number : std::as_const(numbers))
        FslControls << number + u'=' + kStatusUnsent;
}

bool TRecover::rewriteControls()
{
    // The reading, the merging and the writing share one lock, so no number queued under that lock
    // can slip in between and be lost.
    return WithRecoverFileLock(
        sessionOf(m_process), m_folder,
        [this](const QString& path, QString& error) {
            QStringList onDisk;
            // Without the current contents the merge would erase other writers' numbers, so a
            // failed read leaves the file as it was.
            if (!readNumbers(path, onDisk, error))
                return false;
            QStringList numbers;
            for (const QString& entry : std::as_const(FslControls)) {
                // Failed and skipped entries are written too, but as bare numbers: the next read
                // of the file makes them Unsent again.
                if (entry.section(u'=', 1) != kStatusSuccessful)
                    numbers << numberOf(entry);
            }
            // Numbers another writer queued since this queue read the file stay queued.
            for (const QString& number : std::as_const(onDisk)) {
                // With 1, 2 and 3 on disk, 1 marked successful here and 2 deleted here, only 3
                // counts as another writer's and is kept.
                if (!numbers.contains(number) && !m_removed.contains(number) && IndexOf(number) < 0)
                    numbers << number;
            }
            return writeNumbers(path, numbers, FslControls.isEmpty(), error);
        },
        m_lastError);
}

int TRecover::IndexOf(const QString& control) const
{
    for (int i = 0; i < FslControls.size(); ++i) {
        if (numberOf(FslControls.at(i)) == control)
            return i;
    }
    return -1;
}

QString TRecover::StatusOf(const QString& control) const
{
    const int i = IndexOf(control);
    return i < 0 ? QString() : FslControls.at(i).section(u'=', 1);
}

void TRecover::SetStatus(int index, const QString& status)
{
    FslControls[index] = numberOf(FslControls.at(index)) + u'=' + status;
    // Noted at once, because the entry may leave the list before the next rewrite, which would
    // then take the number on disk for a newly queued one.
    if (status == kStatusSuccessful)
        m_removed << numberOf(FslControls.at(index));
}

void TRecover::addControl(const QString& control)
{
    const int i = IndexOf(control);
    if (i >= 0)
        SetStatus(i, kStatusUnsent);
    else
        FslControls << control + u'=' + kStatusUnsent;
    m_removed.removeAll(control);
    rewriteControls();
}

void TRecover::deleteControl(const QString& control)
{
    const int i = IndexOf(control);
    if (i >= 0)
        FslControls.removeAt(i);
    // Noted even when the list lacks the number, so that one queued only on disk is removed as
    // well.
    m_removed << control;
    rewriteControls();
}

void TRecover::DropProcessed()
{
    // Runs backwards so that a removal does not shift the entries still to be visited.
    for (int i = static_cast<int>(FslControls.size()) - 1; i >= 0; --i) {
        if (FslControls.at(i).section(u'=', 1) != kStatusUnsent) {
            m_removed << numberOf(FslControls.at(i));
            FslControls.removeAt(i);
        }
    }
    rewriteControls();
}

TTransError TRecover::SendRecord(const QString& control)
{
    FRecoveryMsgs.clear();
    try {
        if (m_sender)
            FRecoverySuccess = m_sender(control, FIsInquiry, FInteractive, FRecoveryMsgs);
        else if (m_process == nullptr)
            FRecoverySuccess = teUnknown;
        else if (FIsInquiry)
            FRecoverySuccess = processInqRecovery(*m_process, control, FInteractive, FRecoveryMsgs);
        else
            FRecoverySuccess = processRecovery(*m_process, control, FInteractive, FRecoveryMsgs, false, QString());
    } catch (const std::exception& e) {
        // An exception becomes an unknown outcome with its text as the message, so one bad number
        // does not stop the loop over the others.
        FRecoveryMsgs = QString::fromUtf8(e.what());
        FRecoverySuccess = teUnknown;
    }
    return FRecoverySuccess;
}

// Starts from the file, so statuses from an earlier run are lost. The new ones stay in memory
// until a later rewrite, at the latest the destructor's, takes the successful numbers out of the
// file.
void TRecover::processRecords()
{
    getFiledControls();
    for (int i = 0; i < FslControls.size(); ++i) {
        const TTransError result = SendRecord(numberOf(FslControls.at(i)));
        if (result == teNone)
            SetStatus(i, kStatusSuccessful);
        else if (result == teUserCancel)
            SetStatus(i, kStatusSkipped);
        else
            SetStatus(i, kStatusFailed + QString(FRecoveryMsgs).replace(QStringLiteral(";;"), QStringLiteral(" ")));
    }
}

QStringList TRecover::RecoverOnly(const QStringList& controls, QStringList& problems)
{
    QStringList recovered;
    // Each call rewrites the file, so the numbers are queued on disk before the first is sent and
    // can be picked up again if the program ends midway.
    for (const QString& control : controls)
        addControl(control);
    for (const QString& control : controls) {
        // Looked up afresh because removals shift positions; a number passed twice and recovered
        // the first time is no longer found and is passed over.
        const int i = IndexOf(control);
        if (i < 0)
            continue;
        const TTransError result = SendRecord(control);
        if (result == teNone) {
            // Must precede the removal: it records the number as taken out through its index,
            // which afterwards would point at the next entry or past the end.
            SetStatus(i, kStatusSuccessful);
            FslControls.removeAt(i);
            recovered << control;
            continue;
        }
        QString why = QString(FRecoveryMsgs).replace(QStringLiteral(";;"), QStringLiteral(" ")).simplified();
        problems << (why.isEmpty() ? control : control + QStringLiteral(": ") + why);
    }
    rewriteControls();
    return recovered;
}
