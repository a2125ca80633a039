#include "integration/ImportPluginStage.h"

#include "framework/cCustomKyxApplHelpers.h"
#include "integration/ImportBuffer.h"
#include "platform/text/SafeFile.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSet>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace
{

constexpr int kLockWaitMs = 10000;

const QString kNoteName = QStringLiteral("call.txt");
const QString kBeforeName = QStringLiteral("before.txt");
const QString kReturnedMark = QStringLiteral("returned");
const QString kCommittedMark = QStringLiteral("committed");

bool takeLock(QLockFile& lock, const QString& buffer, QString& why)
{
    return TakeBufferLock(lock, kLockWaitMs, buffer, &why);
}

// Holds a working folder for the life of the returned descriptor (-1 when it cannot, or another process holds
// it). A kernel lock, not a lock file: the kernel lets it go with its process however that ends, so no kill
// can leave a folder that looks held for ever (a lock file's content is written a moment after the file is
// made, and a kill in that moment left one naming no process).
int holdFolder(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

QList<QByteArray> linesOf(const QByteArray& bytes)
{
    QList<QByteArray> lines;
    for (QByteArray line : bytes.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (!line.trimmed().isEmpty())
            lines << line;
    }
    return lines;
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The lines of after that before does not hold, in their order.
QList<QByteArray> addedLines(const QByteArray& before, const QByteArray& after)
{
    const QList<QByteArray> old = linesOf(before);
    const QSet<QByteArray> known(old.cbegin(), old.cend());
    QList<QByteArray> added;
    for (const QByteArray& line : linesOf(after)) {
        if (!known.contains(line))
            added << line;
    }
    return added;
}

// Appends the lines the buffer does not hold yet in one checked write; on a fault the file is cut back to its
// former end (and removed when there was none), so the lines arrive together or not at all.
bool appendLines(const QString& bufferPath, const QList<QByteArray>& lines, QString& why)
{
    QFile out(bufferPath);
    const bool existed = out.exists();
    if (!out.open(QIODevice::ReadWrite | QIODevice::Unbuffered)) {
        why = QStringLiteral("%1 cannot be written: %2").arg(bufferPath, out.errorString());
        return false;
    }
    const QByteArray before = out.readAll();
    const QList<QByteArray> present = linesOf(before);
    const QSet<QByteArray> known(present.cbegin(), present.cend());
    QByteArray added;
    if (!before.isEmpty() && !before.endsWith('\n'))
        added += "\r\n"; // a last line without its end must not run into the first new one
    for (const QByteArray& line : lines) {
        if (!known.contains(line))
            added += line + "\r\n";
    }
    const bool written = out.seek(before.size()) && out.write(added) == added.size() && out.flush();
    // A full disk may show only at the sync, which the file layer does not see: its error is taken at once.
    const int syncError = written && ::fsync(out.handle()) != 0 ? errno : 0;
    if (written && syncError == 0)
        return true;
    why = QStringLiteral("%1 cannot be written: %2").arg(bufferPath, kyx::WriteFailure(out, syncError));
    out.resize(before.size());
    if (!existed)
        out.remove();
    return false;
}

// The note of a call: the company folder, then each dealer file handed over, one to a line, percent-encoded,
// with the fingerprint of the content it had when it was copied (after a blank; none in notes of older calls).
struct TCallNote {
    QString company;
    QStringList files;
    QList<QByteArray> prints;
};

QByteArray noteText(const TCallNote& note)
{
    QByteArray text = note.company.toUtf8().toPercentEncoding() + '\n';
    for (qsizetype i = 0; i < note.files.size(); ++i)
        text += note.files[i].toUtf8().toPercentEncoding() + ' ' + note.prints.value(i) + '\n';
    return text;
}

// The fingerprint of a file's content; empty when it cannot be read.
QByteArray fingerprint(const QString& path)
{
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file))
        return {};
    return hash.result().toHex();
}

bool readNote(const QString& folder, TCallNote& note)
{
    QFile file(QDir(folder).filePath(kNoteName));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QList<QByteArray> lines = file.readAll().split('\n');
    if (lines.size() < 2 || !lines.last().isEmpty())
        return false; // a note cut short is no note
    lines.removeLast();
    note.company = QString::fromUtf8(QByteArray::fromPercentEncoding(lines.takeFirst()));
    for (const QByteArray& line : lines) {
        const qsizetype blank = line.indexOf(' ');
        note.files << QString::fromUtf8(QByteArray::fromPercentEncoding(line.left(blank)));
        note.prints << (blank < 0 ? QByteArray() : line.mid(blank + 1));
    }
    return true;
}

QString stagedFolder(const QString& folder, int index)
{
    return QDir(folder).filePath(QStringLiteral("files/%1").arg(index));
}

QString stagedPath(const QString& folder, int index, const QString& dealerFile)
{
    return stagedFolder(folder, index) + u'/' + QFileInfo(dealerFile).fileName();
}

// Does to a dealer file what the plug-in did to its copy: renamed it (to the one name left in the copy's
// folder) or removed it. A dealer file already treated so is left alone, so the step can be taken again; so
// is a file that is no longer the one copied (a call finished late, after the dealer's system delivered a new
// file of the same name: its deals are not in the buffer yet).
void treatLikeItsCopy(const QString& folder, int index, const QString& dealerFile, const QByteArray& print)
{
    if (QFileInfo::exists(stagedPath(folder, index, dealerFile)) || !QFileInfo::exists(dealerFile))
        return;
    if (!print.isEmpty() && fingerprint(dealerFile) != print)
        return;
    const QStringList left =
        QDir(stagedFolder(folder, index)).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    if (left.isEmpty()) {
        QFile::remove(dealerFile);
        return;
    }
    const QString target = QFileInfo(dealerFile).dir().filePath(left.first());
    std::rename(QFile::encodeName(dealerFile).constData(), QFile::encodeName(target).constData());
}

// Adds the plug-in's lines to the company's buffer unless that was done; the mark that it was done is written
// under the buffer's lock, so no other workstation takes the lines out of the buffer before it is there.
bool commitLines(const QString& folder, const QString& company, QString& why)
{
    const QDir dir(folder);
    if (company.isEmpty() || QFileInfo::exists(dir.filePath(kCommittedMark)))
        return true;
    const TImportBufferFile staged(dir.filePath(QStringLiteral("company")) + u'/');
    const QList<QByteArray> lines =
        addedLines(readFile(dir.filePath(kBeforeName)), staged.Exists() ? readFile(staged.FileName()) : QByteArray());
    const TImportBufferFile buffer(company);
    QLockFile lock(QDir(company).filePath(TImportBufferFile::kLockName));
    if (!lines.isEmpty() && !(takeLock(lock, buffer.FileName(), why) && appendLines(buffer.FileName(), lines, why)))
        return false;
    if (!kyx::WriteFileSafely(dir.filePath(kCommittedMark), QByteArray()))
        qWarning("The plug-in call in %s cannot note that its lines are in the buffer", qPrintable(folder));
    return true;
}

// Finishes a call whose plug-in returned: its lines, then its dealer files.
bool finishCall(const QString& folder, QString& why)
{
    TCallNote note;
    if (!readNote(folder, note)) {
        why = QStringLiteral("the note of the call in %1 cannot be read").arg(folder);
        return false;
    }
    if (!commitLines(folder, note.company, why))
        return false;
    for (int i = 0; i < note.files.size(); ++i)
        treatLikeItsCopy(folder, i, note.files[i], note.prints.value(i));
    return true;
}

QString madePluginCallsFolder(const QString& folder)
{
    QDir().mkpath(folder);
    return folder;
}

// Settles one working folder that no running process holds (one without its note was cut short while it was
// being set up: nothing left it); false when it must stay for the next start.
bool settle(const QString& folder)
{
    const QDir dir(folder);
    QString why;
    if (QFileInfo::exists(dir.filePath(kReturnedMark)) && !finishCall(folder, why)) {
        qWarning("An interrupted plug-in call cannot be finished yet: %s", qPrintable(why));
        return false;
    }
    return true;
}

} // namespace

TPluginStage::TPluginStage(const QString& dataRoot)
    : m_callsFolder(PluginCallsFolder(dataRoot)),
      m_dir(madePluginCallsFolder(m_callsFolder) + QStringLiteral("/kyx-plugin-call-XXXXXX"))
{
    if (m_dir.isValid())
        m_hold = holdFolder(m_dir.path());
}

TPluginStage::~TPluginStage()
{
    // Removed while still held, so that no start finds it half-removed and free.
    m_dir.remove();
    if (m_hold >= 0)
        ::close(m_hold);
}

bool TPluginStage::stageDealerFiles(QString& why) const
{
    for (int i = 0; i < m_files.size(); ++i) {
        if (!QDir().mkpath(stagedFolder(m_dir.path(), i)) ||
            (QFileInfo(m_files[i]).isFile() && !QFile::copy(m_files[i], stagedFile(i)))) {
            why = QStringLiteral("%1 cannot be copied to the working folder").arg(m_files[i]);
            return false;
        }
    }
    return true;
}

bool TPluginStage::stageCompanyBuffer(QByteArray& before, QString& why) const
{
    const TImportBufferFile buffer(m_company);
    QLockFile lock(QDir(m_company).filePath(TImportBufferFile::kLockName));
    if (!takeLock(lock, buffer.FileName(), why))
        return false;
    if (!buffer.Exists())
        return true;
    QFile source(buffer.FileName());
    if (!source.open(QIODevice::ReadOnly)) {
        why = QStringLiteral("%1 cannot be read: %2").arg(source.fileName(), source.errorString());
        return false;
    }
    before = source.readAll();
    if (!kyx::WriteFileSafely(CompanyFolder() + TImportBufferFile::kFileName, before)) {
        why = QStringLiteral("%1 cannot be copied to the working folder").arg(source.fileName());
        return false;
    }
    return true;
}

bool TPluginStage::Prepare(const QString& companyFolder, const QStringList& files, QString& why)
{
    m_company = companyFolder;
    m_files = files;
    if (!m_dir.isValid() || m_hold < 0 || !QDir().mkpath(CompanyFolder())) {
        why = QStringLiteral("no working folder can be made in %1: %2").arg(m_callsFolder, m_dir.errorString());
        return false;
    }
    if (!stageDealerFiles(why))
        return false;
    QByteArray before;
    if (!m_company.isEmpty() && !stageCompanyBuffer(before, why))
        return false;
    if (!kyx::WriteFileSafely(m_dir.filePath(kBeforeName), before) ||
        !kyx::WriteFileSafely(m_dir.filePath(kNoteName), noteText({m_company, m_files, prints()}))) {
        why = QStringLiteral("the note of the call cannot be written in %1").arg(m_dir.path());
        return false;
    }
    return true;
}

QList<QByteArray> TPluginStage::prints() const
{
    QList<QByteArray> prints;
    for (int i = 0; i < m_files.size(); ++i)
        prints << (QFileInfo(stagedFile(i)).isFile() ? fingerprint(stagedFile(i)) : QByteArray());
    return prints;
}

QString TPluginStage::CompanyFolder() const
{
    return m_dir.filePath(QStringLiteral("company")) + QStringLiteral("/");
}

QString TPluginStage::stagedFile(int index) const
{
    return stagedPath(m_dir.path(), index, m_files[index]);
}

QStringList TPluginStage::StagedFiles() const
{
    QStringList staged;
    for (int i = 0; i < m_files.size(); ++i)
        staged << stagedFile(i);
    return staged;
}

QString TPluginStage::WithDealerPaths(QString text) const
{
    for (int i = 0; i < m_files.size(); ++i)
        text.replace(stagedFile(i), m_files[i]);
    return text.replace(CompanyFolder(), m_company);
}

bool TPluginStage::Commit(QString& why) const
{
    // From this mark on, a start that finds the call cut short finishes it instead of dropping it.
    if (!kyx::WriteFileSafely(m_dir.filePath(kReturnedMark), QByteArray())) {
        why = QStringLiteral("the working folder %1 cannot be written").arg(m_dir.path());
        return false;
    }
    const bool finished = finishCall(m_dir.path(), why);
    // Finished or not, nothing is left to take up: the folder may go, in any order, even if cut short.
    QFile::remove(m_dir.filePath(kReturnedMark));
    return finished;
}

QStringList TPluginStage::ConsumedFiles() const
{
    QStringList consumed;
    for (int i = 0; i < m_files.size(); ++i) {
        if (QFileInfo::exists(m_files[i]) && !QFileInfo::exists(stagedFile(i)))
            consumed << m_files[i];
    }
    return consumed;
}

QString PluginCallsFolder(const QString& root)
{
    // Without a data root (a tool, a test) every user has a folder of his own: another user's calls are neither
    // his to settle nor a folder he may write in.
    if (root.isEmpty())
        return QDir::tempPath() + QStringLiteral("/kyx-plugin-calls-") + QString::number(::getuid());
    return QDir(root).filePath(QStringLiteral("PluginCalls"));
}

int TakeUpInterruptedPluginCalls(const QString& dataRoot)
{
    const QDir calls(PluginCallsFolder(dataRoot));
    int settled = 0;
    for (const QString& name : calls.entryList({QStringLiteral("kyx-plugin-call-*")}, QDir::Dirs | QDir::Hidden)) {
        const QString folder = calls.filePath(name);
        const int hold = holdFolder(folder);
        if (hold < 0)
            continue; // its call is running
        if (settle(folder) && QDir(folder).removeRecursively())
            ++settled;
        ::close(hold);
    }
    return settled;
}
